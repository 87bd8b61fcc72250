#include "platform/FileAssociations.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using tavrolin::test::TTempDir;

namespace tavrolin {
namespace {

// Every freedesktop folder points into the test's own folder.
class FileAssociations : public ::testing::Test {
protected:
    void SetUp() override
    {
        Saved = {Get("XDG_CONFIG_HOME"), Get("XDG_DATA_HOME"), Get("XDG_DATA_DIRS")};
        setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (Dir / "data").c_str(), 1);
        // The system MIME database stays visible; desktop entries come from the test.
        setenv("XDG_DATA_DIRS", ((Dir / "system").string() + ":/usr/share").c_str(), 1);
        Program = Dir.WriteFile("bin dir/ta$vrolin", "#!/bin/sh\n");
        fs::permissions(Program, fs::perms::owner_all);
    }
    void TearDown() override
    {
        Restore("XDG_CONFIG_HOME", Saved[0]);
        Restore("XDG_DATA_HOME", Saved[1]);
        Restore("XDG_DATA_DIRS", Saved[2]);
    }
    static std::pair<bool, std::string> Get(const char* Name)
    {
        const char* Value = std::getenv(Name);
        return {Value != nullptr, Value ? Value : ""};
    }
    static void Restore(const char* Name, const std::pair<bool, std::string>& Value)
    {
        if (Value.first)
            setenv(Name, Value.second.c_str(), 1);
        else
            unsetenv(Name);
    }
    std::string MimeApps() const { return TTempDir::ReadFile(Dir / "config/mimeapps.list"); }

    TTempDir Dir;
    fs::path Program;
    std::array<std::pair<bool, std::string>, 3> Saved;
};

TEST_F(FileAssociations, NamesAreNormalised)
{
    EXPECT_EQ(NormalizeExtension("JPG"), ".jpg");
    EXPECT_EQ(NormalizeExtension(".Png"), ".png");
    EXPECT_EQ(DesktopEntryId("Tavrolin"), "tavrolin.desktop");
    EXPECT_EQ(DesktopEntryId("My Program"), "myprogram.desktop");
}

TEST_F(FileAssociations, AssociatingPutsTheProgramFirstAndKeepsTheRest)
{
    Dir.WriteFile("config/mimeapps.list",
                  "# kept\n[Added Associations]\nimage/jpeg=viewer.desktop;\n\n"
                  "[Default Applications]\nimage/jpeg=viewer.desktop;other.desktop;\ntext/plain=editor.desktop;\n");
    EXPECT_FALSE(IsAssociatedWith(".jpg", "Tavrolin"));
    AssociateExtension("JPG", "Tavrolin", "JPEG image", 1, Program.string());
    EXPECT_TRUE(IsAssociatedWith("jpg", "Tavrolin"));
    EXPECT_EQ(MimeApps(),
              "# kept\n[Added Associations]\nimage/jpeg=tavrolin.desktop;viewer.desktop;\n\n"
              "[Default Applications]\nimage/jpeg=tavrolin.desktop;viewer.desktop;other.desktop;\n"
              "text/plain=editor.desktop;\n");

    // Taking it back leaves the others as they were.
    AssociateExtension(".jpg", {});
    EXPECT_FALSE(IsAssociatedWith(".jpg", "Tavrolin"));
    EXPECT_NE(MimeApps().find("[Default Applications]\nimage/jpeg=viewer.desktop;other.desktop;\n"),
              std::string::npos);
}

TEST_F(FileAssociations, IconFormatsAreNeverTakenBack)
{
    AssociateExtension(".ico", "Tavrolin", {}, 1, Program.string());
    ASSERT_TRUE(IsAssociatedWith(".ico", "Tavrolin"));
    AssociateExtension(".ico", {});
    EXPECT_TRUE(IsAssociatedWith(".ico", "Tavrolin"));
}

TEST_F(FileAssociations, AnUnknownExtensionGetsAMimeTypeOfItsOwn)
{
    ASSERT_EQ(MimeTypeForExtension(".tvzq"), "");
    AssociateExtension(".tvzq", "Tavrolin", "", 1, Program.string());
    EXPECT_EQ(MimeTypeForExtension(".TVZQ"), "image/x-tavrolin-tvzq");
    const std::string Definition = TTempDir::ReadFile(Dir / "data/mime/packages/tavrolin-tvzq.xml");
    EXPECT_NE(Definition.find("<comment>TVZQ file</comment>"), std::string::npos);
    EXPECT_NE(Definition.find("<glob pattern=\"*.tvzq\"/>"), std::string::npos);
    EXPECT_TRUE(IsAssociatedWith(".tvzq", "Tavrolin"));
}

TEST_F(FileAssociations, TheUsersOwnDesktopEntryStartsTheProgramQuoted)
{
    AssociateExtension(".png", "Tavrolin", {}, 1, Program.string());
    const std::string Entry = TTempDir::ReadFile(Dir / "data/applications/tavrolin.desktop");
    // Blank, "$" and the key-file escape of the backslash that guards "$".
    EXPECT_NE(Entry.find("Exec=\"" + (Dir / "bin dir").string() + "/ta\\\\$vrolin\" %f\n"), std::string::npos);
}

TEST_F(FileAssociations, AnInstalledEntryForTheProgramIsUsedAsItIs)
{
    Dir.WriteFile("system/applications/tavrolin.desktop",
                  "[Desktop Entry]\nExec=\"" + Program.string() + "\" %f\n");
    AssociateExtension(".png", "Tavrolin", {}, 1, Program.string());
    EXPECT_FALSE(fs::exists(Dir / "data/applications/tavrolin.desktop"));

    // One that starts another program is shadowed by the user's own.
    Dir.WriteFile("system/applications/tavrolin.desktop", "[Desktop Entry]\nExec=/usr/bin/true %f\n");
    AssociateExtension(".png", "Tavrolin", {}, 1, Program.string());
    EXPECT_TRUE(fs::exists(Dir / "data/applications/tavrolin.desktop"));
}

TEST_F(FileAssociations, ALinkedListIsWrittenThrough)
{
    const fs::path Real = Dir.WriteFile("dotfiles/mimeapps.list", "[Default Applications]\n");
    fs::create_directories(Dir / "config");
    fs::create_symlink(Real, Dir / "config/mimeapps.list");
    AssociateExtension(".gif", "Tavrolin", {}, 1, Program.string());
    EXPECT_TRUE(fs::is_symlink(Dir / "config/mimeapps.list"));
    EXPECT_NE(TTempDir::ReadFile(Real).find("image/gif=tavrolin.desktop;"), std::string::npos);
}

}  // namespace
}  // namespace tavrolin
