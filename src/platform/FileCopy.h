#pragma once
// Copying one file as "cp -a" does, without ever showing a cut-off file under its final
// name. The rules (also in docs/ARCHITECTURE.md, "Copy rules"):
// - the data goes to a temporary file in the target's folder: an unnamed one (O_TMPFILE)
//   where the file system makes them, else a hidden ".NAME.partial-N" created
//   exclusively. Only when the data, owner, mode, extended attributes (ACLs among them)
//   and times are in place is it given the final name: with a link or rename that never
//   replaces for a new target, with a replacing rename after a confirmed overwrite. On
//   any failure or abort the temporary file goes; a copy killed outright leaves nothing
//   (unnamed) or only the hidden temporary name, never a cut-off file under NAME;
// - holes of a sparse source stay holes (SEEK_DATA/SEEK_HOLE); the data moves by
//   copy_file_range, falling back to read and write where that is refused;
// - a target that refuses extended attributes, or an owner that cannot be given
//   (not the superuser), is no failure;
// - a link is copied as the link itself, never its target;
// - with a TLinkedCopies, a file with several names met again in the same copied tree
//   becomes another name of its first copy.

#include "platform/DirectoryWalk.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace tavrolin {

// Called after each block with the bytes of the file covered so far (holes included);
// may throw (EAbort) to stop.
using TBlockCallback = std::function<void(std::uint64_t BytesDone)>;

enum class TCopyTarget : std::uint8_t {
    ctCreateNew,  // fail with EEXIST when the target exists (then or at the final rename)
    ctReplace     // replace an existing target only once the copy is complete
};

// The copies of one tree, by source device and inode, for files with several names.
class TLinkedCopies {
public:
    TLinkedCopies() = default;
    ~TLinkedCopies();
    TLinkedCopies(const TLinkedCopies&) = delete;
    TLinkedCopies& operator=(const TLinkedCopies&) = delete;

    // Makes TargetName another name of the earlier copy of Source; false when there is
    // none (or the link cannot be made), so the caller copies the data.
    bool LinkToEarlierCopy(const TFileStatus& Source, const TDirectory& TargetFolder, const std::string& TargetName,
                           TCopyTarget Mode);
    // Notes the finished copy TargetName of Source when Source has other names.
    void Remember(const TFileStatus& Source, const TDirectory& TargetFolder, const std::string& TargetName);

private:
    struct TCopy {
        int PathFd;                   // O_PATH descriptor of the copy
        std::uint64_t NamesLeft;      // names of the source not met yet
    };
    std::map<std::pair<std::uint64_t, std::uint64_t>, TCopy> Copies;
};

struct TCopyOptions {
    TCopyTarget Mode = TCopyTarget::ctCreateNew;
    std::uint64_t BlockSize = 16 << 20;  // OnBlock granularity; 0 takes the default
    TBlockCallback OnBlock;
    TLinkedCopies* Links = nullptr;
    // Write through the hidden ".NAME.partial-N" even where an unnamed file is possible.
    bool NamedTemporary = false;
};

// Copies the entry SourceName of SourceFolder (a regular file or a link) to TargetName
// in TargetFolder. Raises EFileSystem with the system's text; anything OnBlock throws
// passes through after the clean-up.
void CopyFileAt(const TDirectory& SourceFolder, const std::string& SourceName, const TDirectory& TargetFolder,
                const std::string& TargetName, const TCopyOptions& Options);

// The same by paths: the entry point for one file (synchronisation, batch tools).
void CopyFileWithTimes(const std::string& Source, const std::string& Target, TCopyTarget Mode,
                       std::uint64_t BlockSize, const TBlockCallback& OnBlock);

// Owner and extended attributes (ACLs and default ACLs among them) of the folder
// SourceName given to the folder TargetName; its mode and times are the caller's, once
// the contents are in.
void CopyFolderAttributes(const TDirectory& SourceFolder, const std::string& SourceName,
                          const TDirectory& TargetFolder, const std::string& TargetName);

// The temporary name a copy to FileName writes first: ".FileName.partial-Number",
// shortened to fit the file system's name limit.
std::string CopyTemporaryName(const std::string& FileName, int Number);
// True for names CopyTemporaryName makes: left-overs of a copy that was killed.
bool IsCopyTemporaryName(const std::string& FileName);

}  // namespace tavrolin
