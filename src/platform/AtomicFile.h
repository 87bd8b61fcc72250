#pragma once
// Whole-file reads, reads of a file's first bytes, and replacements that never leave a half-written file behind, and an
// advisory lock file for read-modify-write cycles between processes.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrolin {

// The bytes of a regular file. A missing file gives false and leaves Contents empty;
// any other failure raises EFileSystem.
bool ReadWholeFile(const std::string& Path, std::string& Contents);

// The first Count bytes of a regular file (fewer when it is shorter; links followed) in
// Start. False, Start empty, for anything else (a folder, a FIFO or device, which are
// never waited on) and when the file cannot be read.
bool ReadFileStart(const std::string& Path, std::size_t Count, std::string& Start);

// Replaces Path by a file holding Contents: written to a new temporary file in the same
// folder, flushed to the disk, then renamed over Path, and the folder flushed. A Path
// that is a link is written through: the file it leads to is replaced, the link stays.
// An existing file keeps its permission bits; a new one gets NewFileMode. On failure the
// old file stays as it was and EFileSystem is raised.
void WriteFileAtomically(const std::string& Path, std::string_view Contents, unsigned NewFileMode = 0644);

// Makes the folder and its missing parents; raises EFileSystem on failure.
void CreateFolderPath(const std::string& Path, unsigned Mode = 0700);

// An exclusive lock on a lock file (created when missing), held for the object's life.
class TFileLock {
public:
    explicit TFileLock(const std::string& LockFilePath);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

private:
    int Descriptor = -1;
};

}  // namespace tavrolin
