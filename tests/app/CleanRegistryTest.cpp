#include "app/Main.h"
#include "ui/Settings.h"

#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace tavrolin;
namespace fs = std::filesystem;

TEST(ExitAndCleanRegistry, DeletesTheKeyAndWritesNothingAfterwards)
{
    test::TTempDir Dir;
    const fs::path Registry = Dir.MakeDir("registry");
    const fs::path Program = Dir.MakeDir("program");
    setenv("ORVASK_REGISTRY_USER_DIR", Registry.c_str(), 1);
    SetProgramSetup(CreateProgramSetup(QString::fromStdString(Program.string() + "/")));
    ASSERT_TRUE(ProgramSetupIsRegistry());
    ProgramSetup()->WriteString("Editor", "vi");
    {
        TMainForm Form({});
        Form.show();
        QAction& Clean = Form.Actions().Get("ExitCleanRegistryItem");
        EXPECT_TRUE(Clean.isVisible());
        EXPECT_TRUE(Clean.isEnabled());
        Clean.trigger();
        EXPECT_EQ(ProgramSetup(), nullptr);
        EXPECT_FALSE(Form.isVisible());
    }
    EXPECT_FALSE(test::AnyFileMentions(Registry, "Editor"));
    EXPECT_FALSE(test::AnyFileMentions(Registry, "IsMaximized"));
    unsetenv("ORVASK_REGISTRY_USER_DIR");
}
