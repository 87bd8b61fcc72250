#pragma once
// Writing below one folder by descriptor: every part of a relative path is opened with
// openat and O_NOFOLLOW, so a name from an archive or a server, or a link planted in the
// destination, can never make a write land outside it. The folders opened on the way stay
// open while the TConfinedFolder lives, so consecutive files in one folder walk no path.
// A new file is written under its final name and removed again unless it is committed; a
// large one (or one of unknown size) is written as an unnamed file and linked in by Commit,
// so a killed program leaves no cut-off file behind. A file that replaces an existing one
// is written under a temporary name and renamed over the old one only when complete.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavrolin {

class TConfinedFile;

// A folder descriptor that closes itself; shared by a folder's cache and the files open in it.
struct TFolderHandle {
    explicit TFolderHandle(int Handle) : Handle(Handle) {}
    ~TFolderHandle();
    TFolderHandle(const TFolderHandle&) = delete;
    TFolderHandle& operator=(const TFolderHandle&) = delete;
    const int Handle;
};

class TConfinedFolder {
public:
    // Opens Root (made with its missing parents when Create); raises EFileSystem.
    explicit TConfinedFolder(const std::string& Root, bool Create = true);
    TConfinedFolder(const TConfinedFolder&) = delete;
    TConfinedFolder& operator=(const TConfinedFolder&) = delete;

    const std::string& Root() const { return RootPath; }
    // Makes the folder RelativePath ("a/b") with its missing parents; a part that exists
    // as anything but a real folder raises. Empty makes nothing.
    void MakeFolders(std::string_view RelativePath, std::uint32_t Mode = 0777);
    // Makes a symbolic link at RelativePath with the text Target (the caller checked that
    // it stays inside); an existing entry of that name is left and raises.
    void MakeLink(std::string_view RelativePath, const std::string& Target);
    // Whether RelativePath names something (not followed when a link).
    bool Exists(std::string_view RelativePath) const;

private:
    friend class TConfinedFile;
    // The folder RelativePath below the root (already checked by ConfinedPathParts),
    // opened part by part from the nearest folder opened before.
    std::shared_ptr<TFolderHandle> OpenFolder(std::string_view RelativePath, bool Create, std::uint32_t Mode) const;
    // The folder that holds RelativePath's last part, and that part.
    std::shared_ptr<TFolderHandle> OpenParent(std::string_view RelativePath, bool Create, std::string& Name) const;

    std::string RootPath;
    std::shared_ptr<TFolderHandle> RootHandle;
    // Folders opened so far by relative path; dropped whole when it grows past a few hundred.
    mutable std::unordered_map<std::string, std::shared_ptr<TFolderHandle>> Opened;
};

// One file being written below a TConfinedFolder. Commit gives it its final name (an
// existing file of that name is replaced, a folder is not); without Commit what was
// written is removed.
class TConfinedFile {
public:
    static constexpr std::uint64_t UnknownSize = ~std::uint64_t(0);
    // RelativePath: "dir/name"; the folders on the way are made. ExpectedSize chooses how
    // the file is made (see above); it is no limit.
    TConfinedFile(TConfinedFolder& Folder, std::string_view RelativePath, std::uint32_t Mode = 0644,
                  std::uint64_t ExpectedSize = UnknownSize);
    ~TConfinedFile();
    TConfinedFile(const TConfinedFile&) = delete;
    TConfinedFile& operator=(const TConfinedFile&) = delete;

    void Write(const void* Bytes, std::size_t Count);
    std::uint64_t Written() const { return WrittenBytes; }
    // Seconds since 1970 (UTC); 0 leaves the time of writing.
    void Commit(std::int64_t ModifiedSeconds = 0);

private:
    // Removes the name being written; the descriptor is closed already.
    void RemoveWritten();
    void LinkUnnamed();

    std::shared_ptr<TFolderHandle> Parent;
    int Handle = -1;
    std::string FinalName;
    bool Unnamed = false;       // written as an unnamed file, linked in by Commit
    std::string TemporaryName;  // empty when the file is written under its final name
    std::uint64_t WrittenBytes = 0;
};

// Splits "a/b/c" into its parts; raises Exception for an empty part, ".", ".." or a NUL.
std::vector<std::string_view> ConfinedPathParts(std::string_view RelativePath);

}  // namespace tavrolin
