#pragma once
// What a copy or move does with a file whose target already exists: the "apply to all"
// answers of one operation, and the overwrite question when none applies.

#include "panels/OperationQuestions.h"
#include "panels/PerformanceTimer.h"

#include <cstdint>
#include <string>

namespace tavrolin {

enum TOverwriteMode : std::uint8_t { owAsk = 0, owOverwriteAll = 1, owSkipAll = 2, owRenameAll = 3 };

enum class TConflictDecision : std::uint8_t { cdOverwrite, cdSkip, cdRename };

// Which box the question uses.
enum class TConflictQuestion : std::uint8_t {
    cqWithRename,    // the custom box with "&Rename" (local copy, extraction)
    cqWithoutRename  // the standard box Yes, No, Yes to All, No to All, Cancel (move, put)
};

class TOverwritePolicy {
public:
    TOverwritePolicy(TOperationQuestions& Questions, TStopwatch* Stopwatch)
        : Questions(Questions), Stopwatch(Stopwatch) {}

    TOverwriteMode Mode = owAsk;

    // Decides for Target; SameFile when source and target are one file, SeveralRows when
    // the operation has more than a single file. Cancel raises EAbort. The stopwatch is
    // paused while the question waits.
    TConflictDecision Decide(const std::string& Target, bool SameFile, bool SeveralRows, TConflictQuestion Question);

private:
    TConflictDecision AskUser(const std::string& Target, bool SameFile, bool SeveralRows, TConflictQuestion Question);

    TOperationQuestions& Questions;
    TStopwatch* Stopwatch;
};

// "name (Copy n).ext" for the first n from 1 on that names no existing file; the dot is
// looked for in the file name only, never in the folder part.
std::string MakeCopyName(const std::string& Path);

}  // namespace tavrolin
