#include "app/ShortcutsMenu.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QMenu>

#include <filesystem>

using namespace tavrolin;
using tavrolin::test::TTempDir;

namespace {

// "caption" for items, "caption>" followed by the sub-menu's items and "<" for sub-menus.
std::string Shape(const QMenu& Menu)
{
    std::string Text;
    for (const QAction* Action : Menu.actions()) {
        Text += " " + Action->text().toStdString();
        if (const QMenu* Sub = Action->menu<QMenu*>())
            Text += ">" + Shape(*Sub) + " <";
    }
    return Text;
}

}  // namespace

TEST(ShortcutsMenu, TreeOfAllKindsOrProgramsOnly)
{
    TTempDir Temp;
    Temp.WriteFile("s/Editor.shortcut", "/usr/bin/editor %1\r\n");
    Temp.WriteFile("s/Servers/Home.shortcut", "ftp://host\r\n");
    Temp.WriteFile("s/Servers/Data.shortcut", "/data/\r\n");
    Temp.WriteFile("s/Tools/Viewer.shortcut", "/usr/bin/viewer\r\n");
    Temp.WriteFile("s/script.sh", "#!/bin/sh\n");
    Temp.MakeDir("s/Empty");
    // A link back up must not make the menu endless.
    std::filesystem::create_directory_symlink(Temp / "s", Temp / "s/Tools/Loop");

    std::vector<std::string> Clicked;
    QMenu All;
    EXPECT_EQ(BuildShortcutMenu((Temp / "s").string(), All, nullptr, true,
                                [&](const std::string& Target) { Clicked.push_back(Target); }),
              4);
    EXPECT_EQ(Shape(All), " Editor Servers> Data Home < Tools> Loop Viewer < script");
    All.actions()[0]->trigger();
    EXPECT_EQ(Clicked, (std::vector<std::string>{"/usr/bin/editor %1"}));
    EXPECT_EQ(All.actions()[3]->statusTip().toStdString(), (Temp / "s/script.sh").string());

    QMenu Programs;
    BuildShortcutMenu((Temp / "s").string(), Programs, nullptr, false, [](const std::string&) {});
    EXPECT_EQ(Shape(Programs), " Editor Tools> Viewer < script");
}

// A shortcut written elsewhere may hold its password unsealed; the hint must not show it.
TEST(ShortcutsMenu, TheHintNeverShowsAStoredPassword)
{
    TTempDir Temp;
    Temp.WriteFile("s/Clear.shortcut", "ftp://joe:hunter2@host:2121P/dir\r\n");
    Temp.WriteFile("s/NoUser.shortcut", "ftp://host:21/pub\r\n");
    std::vector<std::string> Clicked;
    QMenu Menu;
    ASSERT_EQ(BuildShortcutMenu((Temp / "s").string(), Menu, nullptr, true,
                                [&](const std::string& Target) { Clicked.push_back(Target); }),
              2);
    EXPECT_EQ(Menu.actions()[0]->statusTip().toStdString(), "ftp://joe@host:2121P/dir");
    EXPECT_EQ(Menu.actions()[1]->statusTip().toStdString(), "ftp://host:21/pub");
    Menu.actions()[0]->trigger();
    EXPECT_EQ(Clicked, (std::vector<std::string>{"ftp://joe:hunter2@host:2121P/dir"}));
}
