#include "TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tavrolin::test {

TTempDir::TTempDir()
{
    std::string Pattern = (std::filesystem::temp_directory_path() / "tavrolin-test-XXXXXX").string();
    if (!mkdtemp(Pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    Root = Pattern;
}

TTempDir::~TTempDir()
{
    std::error_code Ignored;
    // Give back write access that a test took away, so everything can be removed.
    for (auto It = std::filesystem::recursive_directory_iterator(Root, Ignored);
         It != std::filesystem::recursive_directory_iterator(); It.increment(Ignored)) {
        if (It->is_directory(Ignored) && !It->is_symlink(Ignored))
            std::filesystem::permissions(It->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, Ignored);
    }
    std::filesystem::permissions(Root, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, Ignored);
    std::filesystem::remove_all(Root, Ignored);
}

std::filesystem::path TTempDir::WriteFile(std::string_view Name, std::string_view Contents) const
{
    std::filesystem::path Path = Root / Name;
    std::filesystem::create_directories(Path.parent_path());
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(Contents.data(), std::streamsize(Contents.size()));
    if (!Out)
        throw std::runtime_error("cannot write " + Path.string());
    return Path;
}

std::filesystem::path TTempDir::MakeDir(std::string_view Name) const
{
    std::filesystem::path Path = Root / Name;
    std::filesystem::create_directories(Path);
    return Path;
}

std::string TTempDir::ReadFile(const std::filesystem::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Contents;
    Contents << In.rdbuf();
    return Contents.str();
}

bool AnyFileMentions(const std::filesystem::path& Folder, std::string_view Text)
{
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder)) {
        if (Entry.is_regular_file() && TTempDir::ReadFile(Entry.path()).find(Text) != std::string::npos)
            return true;
    }
    return false;
}

std::filesystem::path TestDataPath(std::string_view Name)
{
    return std::filesystem::path(TAVROLIN_SOURCE_DIR) / "tests" / "data" / Name;
}

}  // namespace tavrolin::test
