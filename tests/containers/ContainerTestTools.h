#pragma once
// What the container tests share: running the real archivers, and comparing the names a
// container lists and the tree it wrote.

#include "containers/ArchiveWrapper.h"
#include "panels/FileListModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tavrolin::test {

// Runs a command line of the real tools (zip, tar, ...); it must succeed.
inline void RunShell(const std::string& Command)
{
    ASSERT_EQ(std::system(Command.c_str()), 0) << Command;
}

// The names a container lists in a folder, folders with a final "/", sorted.
inline std::vector<std::string> ListedNames(TArchiveWrapper& Archive, const std::string& Path, bool Hidden)
{
    TFileListModel Model;
    Model.IncludeHiddenFiles = Hidden;
    Archive.ListDirectory(Path, Model);
    std::vector<std::string> Names;
    for (int Row = 0; Row < Model.Count(); ++Row)
        Names.push_back(Model.Entry(Row)->Name + (Model.Entry(Row)->Kind == ekDirectory ? "/" : ""));
    std::sort(Names.begin(), Names.end());
    return Names;
}

// Every entry below Folder, relative to it and sorted: folders with a final "/", links
// (never followed) with LinkMark.
inline std::vector<std::string> TreeOf(const std::filesystem::path& Folder, const char* LinkMark = "")
{
    std::vector<std::string> Names;
    for (auto It = std::filesystem::recursive_directory_iterator(Folder);
         It != std::filesystem::recursive_directory_iterator(); ++It)
        Names.push_back(It->path().lexically_relative(Folder).string() +
                        (It->is_symlink() ? LinkMark : It->is_directory() ? "/" : ""));
    std::sort(Names.begin(), Names.end());
    return Names;
}

}  // namespace tavrolin::test
