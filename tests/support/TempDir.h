#pragma once
// A temporary folder for one test, removed with everything in it when the test ends.

#include <filesystem>
#include <string>
#include <string_view>

namespace tavrolin::test {

class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return Root; }
    // Path of a name inside the folder; the name may hold sub-folders.
    std::filesystem::path operator/(std::string_view Name) const { return Root / Name; }

    // Writes Contents to a file inside the folder, making parent folders as needed.
    std::filesystem::path WriteFile(std::string_view Name, std::string_view Contents) const;
    std::filesystem::path MakeDir(std::string_view Name) const;
    static std::string ReadFile(const std::filesystem::path& Path);

private:
    std::filesystem::path Root;
};

// Whether any regular file below Folder contains Text (settings written where they
// should not be, for example).
bool AnyFileMentions(const std::filesystem::path& Folder, std::string_view Text);

// Folder of test data committed under tests/data.
std::filesystem::path TestDataPath(std::string_view Name);

}  // namespace tavrolin::test
