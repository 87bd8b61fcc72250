#pragma once
// Writing below one folder by descriptor: every part of a relative path is opened with
// openat and O_NOFOLLOW, so a name from an archive or a server, or a link planted in the
// destination, can never make a write land outside it. A file is written under a
// temporary name and renamed over its final name only when complete.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrolin {

class TConfinedFile;

class TConfinedFolder {
public:
    // Opens Root (made with its missing parents when Create); raises EFileSystem.
    explicit TConfinedFolder(const std::string& Root, bool Create = true);
    ~TConfinedFolder();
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
    // Descriptor of the folder RelativePath below the root; the caller closes it.
    int OpenFolder(std::string_view RelativePath, bool Create, std::uint32_t Mode) const;

    std::string RootPath;
    int RootHandle = -1;
};

// One file being written below a TConfinedFolder. Commit renames it over its name (an
// existing file of that name is replaced, a folder is not); without Commit the partial
// file is removed.
class TConfinedFile {
public:
    // RelativePath: "dir/name"; the folders on the way are made.
    TConfinedFile(TConfinedFolder& Folder, std::string_view RelativePath, std::uint32_t Mode = 0644);
    ~TConfinedFile();
    TConfinedFile(const TConfinedFile&) = delete;
    TConfinedFile& operator=(const TConfinedFile&) = delete;

    void Write(const void* Bytes, std::size_t Count);
    std::uint64_t Written() const { return WrittenBytes; }
    // Seconds since 1970 (UTC); 0 leaves the time of writing.
    void Commit(std::int64_t ModifiedSeconds = 0);

private:
    int FolderHandle = -1;
    int Handle = -1;
    std::string FinalName;
    std::string TemporaryName;
    std::uint32_t Mode;
    std::uint64_t WrittenBytes = 0;
};

// Splits "a/b/c" into its parts; raises Exception for an empty part, ".", ".." or a NUL.
std::vector<std::string_view> ConfinedPathParts(std::string_view RelativePath);

}  // namespace tavrolin
