// The settings stores where they used to lose settings: a settings file that is a link,
// a damaged hive that silently took no changes, folder names that are not UTF-8.
#include "platform/Registry.h"
#include "ui/SettingsIni.h"
#include "ui/SettingsRegistry.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace tavrolin;
using tavrolin::test::TTempDir;
namespace fs = std::filesystem;

namespace {

// The user's hive moved into a temporary folder for the test's life.
class SettingsSafety : public testing::Test {
protected:
    void SetUp() override { setenv("ORVASK_REGISTRY_USER_DIR", (Temp / "user").c_str(), 1); }
    void TearDown() override { unsetenv("ORVASK_REGISTRY_USER_DIR"); }

    TTempDir Temp;
};

constexpr char NotUtf8Text[] = "/data/caf\xe9/\xff\xfe folder/";
const std::string NotUtf8(NotUtf8Text, sizeof NotUtf8Text - 1);

}  // namespace

TEST_F(SettingsSafety, ASettingsFileThatIsALinkIsWrittenThrough)
{
    // An absolute and a relative link to the real file, as dotfile managers make them.
    for (const bool Relative : {false, true}) {
        const fs::path Real = Temp.WriteFile("dotfiles/Tavrolin.ini", "Language=0409_English\n");
        const fs::path Ini = Temp.MakeDir("program") / "Tavrolin.ini";
        fs::create_symlink(Relative ? fs::path("../dotfiles/Tavrolin.ini") : Real, Ini);
        {
            TProgramSetupIni Store(QString::fromStdString(Ini.string()));
            Store.WriteInteger("ColorScheme", 3);
        }
        EXPECT_TRUE(fs::is_symlink(Ini)) << Relative;
        EXPECT_EQ(TTempDir::ReadFile(Real), "Language=0409_English\nColorScheme=3\n") << Relative;
        fs::remove(Ini);
    }

    // The hive likewise.
    const fs::path RealHive = Temp.WriteFile("dotfiles/HKEY_CURRENT_USER.reg", "REGEDIT4\n");
    Temp.MakeDir("user");
    const fs::path Hive = RegistryHiveFile(TRegistryRoot::rrCurrentUser);
    fs::create_symlink("../dotfiles/HKEY_CURRENT_USER.reg", Hive);
    {
        TProgramSetupRegistry Store(QStringLiteral("Software\\Orvask\\Tavrolin"), false);
        Store.WriteInteger("ColorScheme", 2);
    }
    EXPECT_TRUE(fs::is_symlink(Hive));
    EXPECT_NE(TTempDir::ReadFile(RealHive).find("\"ColorScheme\"=dword:00000002"), std::string::npos)
        << TTempDir::ReadFile(RealHive);
    TProgramSetupRegistry Again(QStringLiteral("Software\\Orvask\\Tavrolin"), true);
    EXPECT_EQ(Again.ReadIntegerDef("ColorScheme", 0), 2);
}

TEST_F(SettingsSafety, ADamagedHiveIsReportedWithItsPathAndLine)
{
    {
        TProgramSetupRegistry Sound(QStringLiteral("Software\\Orvask\\Tavrolin"), false);
        EXPECT_EQ(Sound.SaveProblem(), QString());
    }
    const std::string Damaged = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Orvask\\Tavrolin]\n\"A\"=dword:2\n\"B\"=bogus\n";
    const fs::path Hive = Temp.WriteFile("user/HKEY_CURRENT_USER.reg", Damaged);
    TProgramSetupRegistry Store(QStringLiteral("Software\\Orvask\\Tavrolin"), false);
    EXPECT_EQ(Store.SaveProblem().toStdString(), "The registry file " + Hive.string() +
                                                     " is damaged at line 5; settings changed in this session will "
                                                     "not be saved");
    // A read-only store saves nothing, so it has nothing to report.
    TProgramSetupRegistry Reader(QStringLiteral("Software\\Orvask\\Tavrolin"), true);
    EXPECT_EQ(Reader.SaveProblem(), QString());
    EXPECT_EQ(TTempDir::ReadFile(Hive), Damaged);

    // An ini file that exists but cannot be read is never written over, and says so.
    const fs::path Folder = Temp.MakeDir("Tavrolin.ini");
    TProgramSetupIni Ini(QString::fromStdString(Folder.string()));
    EXPECT_EQ(Ini.SaveProblem().toStdString(), "The settings file " + Folder.string() +
                                                   " could not be read; settings changed in this session will not "
                                                   "be saved");
}

TEST_F(SettingsSafety, FolderNamesThatAreNotUtf8KeepTheirBytes)
{
    const fs::path Ini = Temp / "Tavrolin.ini";
    {
        TProgramSetupIni Store(QString::fromStdString(Ini.string()));
        Store.WriteStringBytes("Directory1", NotUtf8);
        TProgramSetupRegistry Registry(QStringLiteral("Software\\Orvask\\Tavrolin"), false);
        Registry.WriteStringBytes("Directory1", NotUtf8);
        Registry.WriteStringBytes("Directory2", "/plain/folder/");
    }
    TProgramSetupIni Store(QString::fromStdString(Ini.string()));
    EXPECT_EQ(Store.ReadStringBytesDef("Directory1", ""), NotUtf8);
    TProgramSetupRegistry Registry(QStringLiteral("Software\\Orvask\\Tavrolin"), true);
    EXPECT_EQ(Registry.ReadStringBytesDef("Directory1", ""), NotUtf8);
    // A valid name is the same plain string it always was.
    EXPECT_EQ(Registry.ReadStringDef("Directory2", ""), QStringLiteral("/plain/folder/"));
    EXPECT_EQ(Store.ReadStringBytesDef("Missing", "default"), "default");
}
