#include "ui/Settings.h"

#include "platform/Registry.h"
#include "ui/SettingsIni.h"
#include "ui/SettingsRegistry.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace tavrolin;
using tavrolin::test::TTempDir;

namespace {

class ProgramSetupTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("ORVASK_REGISTRY_USER_DIR", (Temp / "user").c_str(), 1);
        setenv("ORVASK_REGISTRY_MACHINE_DIR", (Temp / "machine").c_str(), 1);
    }
    void TearDown() override
    {
        FreeProgramSetup();
        unsetenv("ORVASK_REGISTRY_USER_DIR");
        unsetenv("ORVASK_REGISTRY_MACHINE_DIR");
    }
    QString ProgramFolder() const { return QString::fromStdString((Temp / "program").string() + "/"); }

    TTempDir Temp;
};

// The main window's destroy handler writes through the global store only while it exists.
void SaveWindowSettings()
{
    if (TProgramSetup* Setup = tavrolin::ProgramSetup())
        Setup->WriteBool("IsMaximized", true);
}

}  // namespace

TEST_F(ProgramSetupTest, TheIniFileBesideTheProgramMakesItPortable)
{
    struct TCase {
        const char* Title;
        bool IniPresent;
        bool ExpectRegistry;
    };
    const TCase Cases[] = {{"ini file", true, false}, {"no ini file", false, true}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Title);
        Temp.MakeDir("program");
        if (Case.IniPresent)
            Temp.WriteFile("program/Tavrolin.ini", "Sort1=2\n");
        else
            std::filesystem::remove(Temp / "program" / "Tavrolin.ini");
        SetProgramSetup(CreateProgramSetup(ProgramFolder()));
        ASSERT_NE(tavrolin::ProgramSetup(), nullptr);
        EXPECT_EQ(ProgramSetupIsRegistry(), Case.ExpectRegistry);
        EXPECT_EQ(tavrolin::ProgramSetup()->ReadIntegerDef("Sort1", 1), Case.IniPresent ? 2 : 1);
        tavrolin::ProgramSetup()->WriteInteger("Sort1", 3);
        FreeProgramSetup();
        EXPECT_EQ(tavrolin::ProgramSetup(), nullptr);
        EXPECT_FALSE(ProgramSetupIsRegistry());
        TRegistry Registry;
        EXPECT_EQ(Registry.KeyExists("Software\\Orvask\\Tavrolin"), Case.ExpectRegistry);
        if (Case.IniPresent) {
            EXPECT_EQ(TTempDir::ReadFile(Temp / "program" / "Tavrolin.ini"), "Sort1=3\n");
        }
    }
}

TEST_F(ProgramSetupTest, CleaningTheRegistryDeletesTheKeyAndStopsLaterWrites)
{
    TRegistry Sibling;
    ASSERT_TRUE(Sibling.OpenKey("Software\\Orvask\\Quillograph", true));
    Sibling.WriteValue("QuillographPath", TRegistryValue::String("/opt/quillograph"));
    SetProgramSetup(std::make_unique<TProgramSetupRegistry>(QString::fromLatin1(ProgramSetupKey), false));
    ProgramSetup()->WriteInteger("Sort1", 2);
    TRegistry Below;
    ASSERT_TRUE(Below.OpenKey("Software\\Orvask\\Tavrolin\\Sub\\Deeper", true));
    Below.WriteValue("X", TRegistryValue::Integer32(1));

    CleanRegistrySettings();
    EXPECT_EQ(tavrolin::ProgramSetup(), nullptr);
    SaveWindowSettings();
    TRegistry Registry;
    EXPECT_FALSE(Registry.KeyExists("Software\\Orvask\\Tavrolin"));
    EXPECT_FALSE(Registry.KeyExists("Software\\Orvask\\Tavrolin\\Sub"));
    EXPECT_TRUE(Registry.KeyExists("Software\\Orvask\\Quillograph"));
}

TEST_F(ProgramSetupTest, CleaningRefusesAnIniStore)
{
    Temp.WriteFile("program/Tavrolin.ini", "Sort1=2\n");
    SetProgramSetup(CreateProgramSetup(ProgramFolder()));
    EXPECT_THROW(CleanRegistrySettings(), ESettingsError);
    ASSERT_NE(tavrolin::ProgramSetup(), nullptr);
    EXPECT_EQ(tavrolin::ProgramSetup()->ReadIntegerDef("Sort1", 0), 2);
    FreeProgramSetup();
    EXPECT_THROW(CleanRegistrySettings(), ESettingsError);
}

TEST_F(ProgramSetupTest, ReplacingTheStoreSavesThePreviousOne)
{
    Temp.WriteFile("program/Tavrolin.ini", "");
    SetProgramSetup(CreateProgramSetup(ProgramFolder()));
    SaveWindowSettings();
    SetProgramSetup(std::make_unique<TProgramSetupRegistry>("Software\\Orvask\\Other", false));
    EXPECT_EQ(TTempDir::ReadFile(Temp / "program" / "Tavrolin.ini"), "IsMaximized=1\n");
    EXPECT_TRUE(ProgramSetupIsRegistry());
}
