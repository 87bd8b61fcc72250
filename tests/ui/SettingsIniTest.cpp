#include "ui/SettingsIni.h"

#include "support/TempDir.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavrolin;
using tavrolin::test::TTempDir;

namespace {

QString Q(const std::filesystem::path& Path)
{
    return QString::fromStdString(Path.string());
}

struct TFloatCase {
    double Value;
    const char* Text;
};

const TFloatCase FloatCases[] = {
    {0.0, "0.00000000000000E+0000"},
    {1000.0, "1.00000000000000E+0003"},
    {0.1, "1.00000000000000E-0001"},
    {-1.5e-10, "-1.50000000000000E-0010"},
    {1.0 / 3.0, "3.33333333333333E-0001"},
    {1e300, "1.00000000000000E+0300"},
    {5e-324, "4.94065645841247E-0324"},
    {std::numeric_limits<double>::infinity(), "INF"},
    {-std::numeric_limits<double>::infinity(), "-INF"},
};

void ExpectFloatTexts()
{
    for (const TFloatCase& Case : FloatCases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(TProgramSetupIni::FloatToIniText(Case.Value), Case.Text);
        double Back = 0;
        ASSERT_TRUE(TProgramSetupIni::IniTextToFloat(Case.Text, Back));
        if (std::isinf(Case.Value))
            EXPECT_EQ(Back, Case.Value);
        else
            EXPECT_NEAR(Back, Case.Value, std::abs(Case.Value) * 1e-14);
    }
    EXPECT_EQ(TProgramSetupIni::FloatToIniText(std::nan("")), "NAN");
    double Back = 0;
    EXPECT_TRUE(TProgramSetupIni::IniTextToFloat("NAN", Back));
    EXPECT_TRUE(std::isnan(Back));
}

}  // namespace

TEST(SettingsIniText, FloatsHaveTheFixedScientificForm)
{
    ExpectFloatTexts();
}

TEST(SettingsIniText, ReadingNumbersNeedsTheWholeText)
{
    struct TCase {
        const char* Text;
        bool IsInteger;
        std::int32_t Integer;
        bool IsFloat;
        double Float;
    };
    const TCase Cases[] = {
        {"123", true, 123, true, 123},
        {"-5", true, -5, true, -5},
        {"-2147483648", true, -2147483647 - 1, true, -2147483648.0},
        {"2147483648", false, 0, true, 2147483648.0},
        {"abc", false, 0, false, 0},
        {"12a", false, 0, false, 0},
        {"", false, 0, false, 0},
        {" 1", false, 0, false, 0},
        {"1 ", false, 0, false, 0},
        {"1e3", false, 0, true, 1000},
        {"+2.5", false, 0, true, 2.5},
        {"-2.5", false, 0, true, -2.5},
        {"1,5", false, 0, false, 0},
        {"1e999", false, 0, false, 0},
        {"0x10", false, 0, false, 0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string("text \"") + Case.Text + "\"");
        std::int32_t Integer = 77;
        EXPECT_EQ(TProgramSetupIni::IniTextToInteger(Case.Text, Integer), Case.IsInteger);
        EXPECT_EQ(Integer, Case.IsInteger ? Case.Integer : 77);
        double Float = 77;
        EXPECT_EQ(TProgramSetupIni::IniTextToFloat(Case.Text, Float), Case.IsFloat);
        EXPECT_EQ(Float, Case.IsFloat ? Case.Float : 77);
    }
}

TEST(SettingsIniText, ByteBlocksEscapeControlBytesAndBackslashes)
{
    struct TCase {
        std::string Bytes;
        std::string Text;
    };
    const TCase Cases[] = {
        {std::string("\0\n\\\xC8", 4), std::string("\\A\\K\\\x9D\xC8")},
        {"plain", "plain"},
        {"", ""},
        {std::string("\x1F !", 3), "\\` !"},
        {"a=b", "a=b"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        const std::string Text = TProgramSetupIni::EncodeBytes(Case.Bytes.data(), Case.Bytes.size());
        EXPECT_EQ(Text, Case.Text);
        std::string Back(Case.Bytes.size() + 4, '?');
        Back.resize(TProgramSetupIni::DecodeBytes(Text, Back.data(), Back.size()));
        EXPECT_EQ(Back, Case.Bytes);
    }

    std::string All;
    for (int Byte = 0; Byte < 256; ++Byte)
        All += static_cast<char>(Byte);
    const std::string Text = TProgramSetupIni::EncodeBytes(All.data(), All.size());
    for (const char Character : Text)
        EXPECT_GE(static_cast<unsigned char>(Character), 32u);
    std::string Back(256, '\0');
    EXPECT_EQ(TProgramSetupIni::DecodeBytes(Text, Back.data(), Back.size()), 256u);
    EXPECT_EQ(Back, All);

    // Decoding stops at MaxSize, and a lone backslash at the end yields nothing.
    char Short[2] = {};
    EXPECT_EQ(TProgramSetupIni::DecodeBytes("\\A\\Kxyz", Short, sizeof Short), 2u);
    EXPECT_EQ(std::string(Short, 2), std::string("\0\n", 2));
    EXPECT_EQ(TProgramSetupIni::DecodeBytes("ab\\", Short, sizeof Short), 2u);
    char Three[3] = {};
    EXPECT_EQ(TProgramSetupIni::DecodeBytes("ab\\", Three, sizeof Three), 2u);
}

TEST(SettingsIniText, NumberTextsIgnoreACommaLocale)
{
    TTempDir Locales;
    const std::string Command = "localedef -i de_DE -f UTF-8 '" + (Locales / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(Command.c_str()) != 0)
        GTEST_SKIP() << "localedef could not make de_DE.UTF-8";
    setenv("LOCPATH", Locales.Path().c_str(), 1);
    const bool Switched = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    const QLocale Before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    char Probe[16];
    std::snprintf(Probe, sizeof Probe, "%.1f", 1.5);
    if (Switched) {
        EXPECT_STREQ(Probe, "1,5");  // the locale really is in force
    }
    ExpectFloatTexts();
    double Value = 0;
    EXPECT_TRUE(TProgramSetupIni::IniTextToFloat("1.5", Value));
    EXPECT_EQ(Value, 1.5);
    EXPECT_FALSE(TProgramSetupIni::IniTextToFloat("1,5", Value));
    TTempDir Folder;
    {
        TProgramSetupIni Setup(Q(Folder / "Tavrolin.ini"));
        Setup.WriteFloat("DefaultCropWidthHeightRatio", 1.5);
        Setup.WriteInteger("ThumbnailSize", -1234567);
    }
    EXPECT_EQ(TTempDir::ReadFile(Folder / "Tavrolin.ini"),
              "DefaultCropWidthHeightRatio=1.50000000000000E+0000\nThumbnailSize=-1234567\n");
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    QLocale::setDefault(Before);
    if (!Switched)
        GTEST_SKIP() << "the generated locale could not be selected";
}

TEST(SettingsIni, KeepsForeignLinesInOrderAndAppendsNewNames)
{
    TTempDir Folder;
    const auto File = Folder.WriteFile("Tavrolin.ini",
                                       "; portable settings\r\n"
                                       "Sort1=2\r"
                                       "[NotASection]\n"
                                       "Language=0407_Deutsch\n"
                                       "\n"
                                       "sort1=9\n"
                                       "Editor=kate\n"
                                       "Directory1=/data");
    {
        TProgramSetupIni Setup(Q(File));
        EXPECT_EQ(Setup.ReadIntegerDef("SORT1", 0), 2);  // the first line of a name counts
        EXPECT_EQ(Setup.ReadStringDef("language", ""), "0407_Deutsch");
        EXPECT_EQ(Setup.ReadStringDef("Directory1", ""), "/data");
        EXPECT_FALSE(Setup.Modified());
        Setup.WriteInteger("sort1", 3);
        Setup.WriteString("Editor", "");
        Setup.WriteBool("Checkboxes", false);
        Setup.WriteString("LANGUAGE", "0409_English");
        EXPECT_TRUE(Setup.DeleteValue("Directory1"));
        EXPECT_FALSE(Setup.DeleteValue("Directory1"));
        EXPECT_EQ(Setup.ReadStringDef("Editor", "none"), "none");
        EXPECT_FALSE(Setup.ValueExists("editor"));
    }
    EXPECT_EQ(TTempDir::ReadFile(File),
              "; portable settings\n"
              "sort1=3\n"
              "[NotASection]\n"
              "LANGUAGE=0409_English\n"
              "\n"
              "sort1=9\n"
              "Checkboxes=0\n");
}

TEST(SettingsIni, TypedReadsFollowTheTextRules)
{
    TTempDir Folder;
    const auto File = Folder.WriteFile("Tavrolin.ini", "Word=abc\nZero=0\nTwo=2\nEmpty=\nExp=1e3\nBlock=\\A\\K\\\x9D\xC8\n");
    TProgramSetupIni Setup(Q(File));
    EXPECT_EQ(Setup.ReadIntegerDef("Word", -1), -1);
    EXPECT_EQ(Setup.ReadFloatDef("Word", -1.0), -1.0);
    EXPECT_TRUE(Setup.ReadBoolDef("Word", false));
    EXPECT_FALSE(Setup.ReadBoolDef("Zero", true));
    EXPECT_TRUE(Setup.ReadBoolDef("Two", false));
    EXPECT_TRUE(Setup.ReadBoolDef("Empty", false));
    EXPECT_EQ(Setup.ReadStringDef("Empty", "default"), "");
    EXPECT_EQ(Setup.ReadIntegerDef("Empty", 5), 5);
    EXPECT_EQ(Setup.ReadFloatDef("Exp", 0), 1000.0);
    EXPECT_FALSE(Setup.ReadBoolDef("Missing", false));
    EXPECT_EQ(Setup.ReadBytes("Block", 16), QByteArray("\0\n\\\xC8", 4));
    EXPECT_EQ(Setup.ReadBytes("Block", 2), QByteArray("\0\n", 2));
    EXPECT_EQ(Setup.ReadBytes("Missing", 16), QByteArray());
    EXPECT_EQ(Setup.GetString("word"), "abc");
    EXPECT_EQ(Setup.GetInteger("Two"), 2);
    try {
        Setup.GetInteger("Word");
        ADD_FAILURE() << "no error";
    } catch (const ESettingsError& Error) {
        EXPECT_EQ(Error.Message(), "TProgramSetupIni: Value not found: Word");
    }
    EXPECT_THROW(Setup.GetBool("Missing"), ESettingsError);
}

TEST(SettingsIni, ValuesWrittenAreReadBackAfterReloading)
{
    TTempDir Folder;
    const QString File = Q(Folder / "Tavrolin.ini");
    const QByteArray Widths("\x40\x00\x5C\x00\x0A\x01", 6);
    {
        TProgramSetupIni Setup(File);
        Setup.WriteString("Directory1", QString::fromUtf8("/home/ann/Bücher = Books"));
        Setup.WriteInteger("TopLeft", -65536 * 3 + 20);
        Setup.WriteBool("IsMaximized", true);
        Setup.WriteFloat("DefaultCropWidthHeightRatio", 4.0 / 3.0);
        Setup.WriteBytes("Widths1", Widths);
        EXPECT_THROW(Setup.WriteString("Editor", "two\nlines"), ESettingsError);
    }
    const std::string Text = TTempDir::ReadFile(Folder / "Tavrolin.ini");
    EXPECT_NE(Text.find("\nWidths1=@\\A\\\x9D\\A\\K\\B\n"), std::string::npos);
    EXPECT_NE(Text.find("\nDefaultCropWidthHeightRatio=1.33333333333333E+0000\n"), std::string::npos);
    EXPECT_EQ(Text.find("Editor"), std::string::npos);
    TProgramSetupIni Setup(File);
    EXPECT_EQ(Setup.ReadStringDef("Directory1", ""), QString::fromUtf8("/home/ann/Bücher = Books"));
    EXPECT_EQ(Setup.ReadIntegerDef("TopLeft", 0), -65536 * 3 + 20);
    EXPECT_TRUE(Setup.ReadBoolDef("IsMaximized", false));
    EXPECT_NEAR(Setup.ReadFloatDef("DefaultCropWidthHeightRatio", 0), 4.0 / 3.0, 1e-14);
    EXPECT_EQ(Setup.ReadBytes("Widths1", 12), Widths);
}

TEST(SettingsIni, WritesTheFileOnlyWhenSomethingChanged)
{
    TTempDir Folder;
    const auto File = Folder.WriteFile("Tavrolin.ini", "Sort1=1\nShowAttr=1\n");
    struct stat Before {};
    ASSERT_EQ(::stat(File.c_str(), &Before), 0);
    {
        TProgramSetupIni Setup(Q(File));
        Setup.WriteInteger("Sort1", 1);
        Setup.WriteBool("ShowAttr", true);
        EXPECT_FALSE(Setup.DeleteValue("Missing"));
        Setup.WriteString("Missing", "");
        EXPECT_FALSE(Setup.Modified());
    }
    struct stat After {};
    ASSERT_EQ(::stat(File.c_str(), &After), 0);
    EXPECT_EQ(After.st_ino, Before.st_ino);  // a save would have renamed a new file over it

    {
        TProgramSetupIni Setup(Q(File));
        Setup.WriteInteger("Sort1", 2);
    }
    ASSERT_EQ(::stat(File.c_str(), &After), 0);
    EXPECT_NE(After.st_ino, Before.st_ino);
    EXPECT_EQ(TTempDir::ReadFile(File), "Sort1=2\nShowAttr=1\n");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path()), {}), 1);
}

TEST(SettingsIni, UnreadableOrUnwritableFilesLoseChangesQuietly)
{
    TTempDir Folder;
    Folder.MakeDir("Tavrolin.ini");  // a folder in place of the file: reading and saving fail
    {
        TProgramSetupIni Setup(Q(Folder / "Tavrolin.ini"));
        EXPECT_FALSE(Setup.ValueExists("Anything"));
        Setup.WriteInteger("Sort1", 2);
        EXPECT_THROW(Setup.Save(), Exception);
        EXPECT_TRUE(Setup.Modified());
    }
    EXPECT_TRUE(std::filesystem::is_directory(Folder / "Tavrolin.ini"));
    {
        TProgramSetupIni Setup(Q(Folder / "missing" / "Tavrolin.ini"));
        Setup.WriteInteger("Sort1", 2);
    }
    EXPECT_FALSE(std::filesystem::exists(Folder / "missing"));
}

// A settings file that exists but cannot be read is never replaced by the values of one
// run: they would take the place of everything the file held.
TEST(SettingsIni, AFileThatCouldNotBeReadIsNotWrittenOver)
{
    TTempDir Folder;
    const std::filesystem::path Target = Folder.MakeDir("elsewhere");
    // Linked to a folder: the link exists, reading it fails, and a rename would replace it.
    std::filesystem::create_directory_symlink(Target, Folder / "Tavrolin.ini");
    {
        TProgramSetupIni Setup(Q(Folder / "Tavrolin.ini"));
        Setup.WriteInteger("Sort1", 2);
        EXPECT_EQ(Setup.ReadIntegerDef("Sort1", 0), 2);
        EXPECT_THROW(Setup.Save(), ESettingsError);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(Folder / "Tavrolin.ini"));
    if (::geteuid() != 0) {
        Folder.WriteFile("Private.ini", "Sort1=3\n");
        ::chmod((Folder / "Private.ini").c_str(), 0200);
        {
            TProgramSetupIni Setup(Q(Folder / "Private.ini"));
            Setup.WriteInteger("ShowAttr", 0);
        }
        ::chmod((Folder / "Private.ini").c_str(), 0600);
        EXPECT_EQ(TTempDir::ReadFile(Folder / "Private.ini"), "Sort1=3\n");
    }
}
