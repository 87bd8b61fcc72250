#pragma once
// The two batch commands of the name mask: "Auto rename..." renames each file in place,
// "Move to sub folders..." moves each file into a folder the mask names (made as
// needed). Nothing is ever replaced: a rename onto an existing name fails and is
// counted. What succeeded is kept so that an undo script can put the names back.
//
// No windows here: the panel command and the bench subcommand share this core.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavrolin {

enum class TBatchMode : std::uint8_t { bmAutoRename, bmMoveToSubfolders };

struct TBatchFile {
    std::string Name;            // in the folder, no "/"
    std::uint32_t FileTime = 0;  // DOS date-time, local
};

struct TBatchMove {
    std::string From;  // relative to the folder
    std::string To;
};

struct TBatchResult {
    int Failures = 0;
    std::string LastError;        // system text, old name and new name
    std::vector<bool> Done;       // per file: renamed or moved (an unchanged name counts)
    std::vector<TBatchMove> Moves;  // in the order they happened
    bool Cancelled = false;         // Step raised EAbort; the moves so far stay listed
};

// Called before each file with the progress label ("old -> new"); may raise EAbort,
// which ends the run with Cancelled set.
using TBatchStep = std::function<void(const std::string& Label)>;

// Runs the command over Files (in their order; the counter starts at 1 and counts every
// file). Directory ends with "/". Mask errors raise before anything is renamed.
TBatchResult RunBatchRename(TBatchMode Mode, const std::string& Directory, const std::vector<TBatchFile>& Files,
                            const std::string& Mask, const TBatchStep& Step = {});

// POSIX sh script that undoes Result: a comment naming the mask, a cd into the folder
// and one "mv -n -- 'new' 'old'" line per move, last move first; every name is quoted.
std::string BatchUndoScript(TBatchMode Mode, const std::string& Directory, const std::string& Mask,
                            const TBatchResult& Result);

// "%d file%s could not be renamed" (or "moved"), a line break and the last error;
// empty when nothing failed.
std::string BatchFailureMessage(TBatchMode Mode, const TBatchResult& Result);

// The help lines of the mask prompt, one per line ("symbol<tabs>text"); the ">:" line
// only for renaming.
std::vector<std::string> MaskHelpLines(TBatchMode Mode);
// Prompt of the mask query: the help, then Preview in double quotes when given.
std::string MaskPrompt(TBatchMode Mode, const std::string* Preview);
// Preview of the mask for the first file: the new name (for moving, "folder/name"), or
// "?" when the mask is invalid. Valid is set accordingly.
std::string MaskPreview(TBatchMode Mode, const std::string& Directory, const TBatchFile& First,
                        const std::string& Mask, bool& Valid);

}  // namespace tavrolin
