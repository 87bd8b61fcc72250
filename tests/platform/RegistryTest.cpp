#include "platform/Registry.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace tavrolin;
using tavrolin::test::TTempDir;

namespace {

// Both hives moved into a temporary folder for the test's life.
class RegistryTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("ORVASK_REGISTRY_USER_DIR", (Temp / "user").c_str(), 1);
        setenv("ORVASK_REGISTRY_MACHINE_DIR", (Temp / "machine").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("ORVASK_REGISTRY_USER_DIR");
        unsetenv("ORVASK_REGISTRY_MACHINE_DIR");
    }
    static std::string HiveText(TRegistryRoot Root) { return TTempDir::ReadFile(RegistryHiveFile(Root)); }

    TTempDir Temp;
};

std::vector<std::uint8_t> Counting(std::size_t Size)
{
    std::vector<std::uint8_t> Bytes(Size);
    for (std::size_t Index = 0; Index < Size; ++Index)
        Bytes[Index] = static_cast<std::uint8_t>(Index);
    return Bytes;
}

struct TValueCase {
    const char* Title;
    std::string Name;
    TRegistryValue Value;
    std::string LineInFile;  // a line the hive file holds for it
};

}  // namespace

TEST_F(RegistryTest, TypedValuesSurviveTheFile)
{
    const TValueCase Cases[] = {
        {"plain string", "Directory1", TRegistryValue::String("/home/ann/Pictures"), "\"Directory1\"=\"/home/ann/Pictures\""},
        {"quotes and backslashes", "Quoted", TRegistryValue::String("a\"b\\c\\"), "\"Quoted\"=\"a\\\"b\\\\c\\\\\""},
        {"empty string", "Empty", TRegistryValue::String(""), "\"Empty\"=\"\""},
        {"line break", "Lines", TRegistryValue::String("a\nb"), "\"Lines\"=hex(1):61,0a,62,00"},
        {"non-ASCII", "Umlaut", TRegistryValue::String("Grüße"), "\"Umlaut\"=\"Grüße\""},
        {"expandable string", "Path", TRegistryValue::ExpandString("$HOME"), "\"Path\"=hex(2):24,48,4f,4d,45,00"},
        {"integer", "Sort1", TRegistryValue::Integer32(1), "\"Sort1\"=dword:00000001"},
        {"largest integer", "Max", TRegistryValue::Integer32(0xFFFFFFFFu), "\"Max\"=dword:ffffffff"},
        {"binary", "Widths1", TRegistryValue::Binary({0x40, 0x00, 0xFF}), "\"Widths1\"=hex:40,00,ff"},
        {"empty binary", "Nothing", TRegistryValue::Binary({}), "\"Nothing\"=hex:"},
        {"long binary over several lines", "Long", TRegistryValue::Binary(Counting(300)), "\"Long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\"},
        {"default value", "", TRegistryValue::String("default"), "@=\"default\""},
    };
    TRegistry Writer;
    ASSERT_TRUE(Writer.OpenKey("Software\\Orvask\\Test", true));
    for (const TValueCase& Case : Cases)
        Writer.WriteValue(Case.Name, Case.Value);

    const std::string Text = HiveText(TRegistryRoot::rrCurrentUser);
    EXPECT_EQ(Text.rfind("REGEDIT4\n", 0), 0u);
    EXPECT_NE(Text.find("\n[HKEY_CURRENT_USER\\Software\\Orvask\\Test]\n"), std::string::npos);
    for (std::size_t Start = 0, End; (End = Text.find('\n', Start)) != std::string::npos; Start = End + 1)
        EXPECT_LE(End - Start, 80u) << Text.substr(Start, End - Start);
    // A file written by hand in the same form (CR LF line ends) reads the same.
    std::string WithCrLf;
    for (const char Character : Text)
        WithCrLf += Character == '\n' ? std::string("\r\n") : std::string(1, Character);
    for (int Pass = 0; Pass < 2; ++Pass) {
        TRegistry Reader;
        ASSERT_TRUE(Reader.OpenKeyReadOnly("\\software\\orvask\\test"));
        for (const TValueCase& Case : Cases) {
            SCOPED_TRACE(std::string(Case.Title) + (Pass == 0 ? "" : " (CR LF)"));
            EXPECT_NE(Text.find(Case.LineInFile + "\n"), std::string::npos);
            const std::optional<TRegistryValue> Read = Reader.ReadValue(Case.Name);
            ASSERT_TRUE(Read.has_value());
            EXPECT_EQ(*Read, Case.Value);
        }
        Temp.WriteFile("user/HKEY_CURRENT_USER.reg", WithCrLf);
    }
}

TEST_F(RegistryTest, NamesMatchWithoutRegardToCaseAndKeepTheirCase)
{
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey("Software\\MixedCase\\Key", true));
    Registry.WriteValue("ShowHiddenFiles", TRegistryValue::Integer32(1));
    Registry.WriteValue("SHOWHIDDENFILES", TRegistryValue::Integer32(0));
    ASSERT_TRUE(Registry.OpenKey("SOFTWARE\\mixedcase\\KEY", false));
    EXPECT_EQ(Registry.GetValueNames(), std::vector<std::string>{"ShowHiddenFiles"});
    EXPECT_EQ(Registry.ReadValue("showhiddenfiles"), TRegistryValue::Integer32(0));
    ASSERT_TRUE(Registry.OpenKey("software", false));
    EXPECT_EQ(Registry.GetKeyNames(), std::vector<std::string>{"MixedCase"});
}

TEST_F(RegistryTest, ReadOnlyOpeningOfAMissingKeyCreatesNothing)
{
    TRegistry Registry;
    EXPECT_FALSE(Registry.OpenKeyReadOnly("Software\\Orvask\\Missing"));
    EXPECT_FALSE(Registry.OpenKey("Software\\Orvask\\Missing", false));
    EXPECT_FALSE(Registry.HasCurrentKey());
    EXPECT_FALSE(Registry.ReadValue("Anything").has_value());
    EXPECT_THROW(Registry.WriteValue("Anything", TRegistryValue::Integer32(1)), ERegistryError);
    EXPECT_FALSE(std::filesystem::exists(Temp / "user"));

    ASSERT_TRUE(Registry.OpenKey("Software\\Present", true));
    ASSERT_TRUE(Registry.OpenKeyReadOnly("Software\\Present"));
    EXPECT_THROW(Registry.WriteValue("Anything", TRegistryValue::Integer32(1)), ERegistryError);
    EXPECT_FALSE(Registry.DeleteValue("Anything"));
}

TEST_F(RegistryTest, DeleteKeyTreeRemovesTheSubtreeAndNothingElse)
{
    TRegistry Registry(TRegistryRoot::rrLocalMachine);
    for (const char* Key : {"Software\\App", "Software\\App\\A\\Deep\\Deeper", "Software\\App\\B", "Software\\App B",
                            "Software\\Apple", "Software\\Other"}) {
        ASSERT_TRUE(Registry.OpenKey(Key, true));
        Registry.WriteValue("Value", TRegistryValue::String(Key));
    }
    EXPECT_TRUE(Registry.DeleteKeyTree("\\SOFTWARE\\app"));
    for (const char* Gone : {"Software\\App", "Software\\App\\A", "Software\\App\\A\\Deep\\Deeper", "Software\\App\\B"})
        EXPECT_FALSE(Registry.KeyExists(Gone)) << Gone;
    for (const char* Kept : {"Software", "Software\\App B", "Software\\Apple", "Software\\Other"})
        EXPECT_TRUE(Registry.KeyExists(Kept)) << Kept;

    EXPECT_FALSE(Registry.DeleteKeyTree("Software\\App"));  // already gone
    EXPECT_FALSE(Registry.DeleteKeyTree("\\"));             // the whole hive: refused
    EXPECT_TRUE(Registry.KeyExists("Software\\Other"));
}

TEST_F(RegistryTest, ClassesRootLivesInTheMachineHive)
{
    TRegistry Classes(TRegistryRoot::rrClassesRoot);
    ASSERT_TRUE(Classes.OpenKey(".tavrolintest\\shell", true));
    Classes.WriteValue("", TRegistryValue::String("open"));
    TRegistry Machine(TRegistryRoot::rrLocalMachine);
    EXPECT_TRUE(Machine.KeyExists("SOFTWARE\\Classes\\.tavrolintest\\shell"));
    EXPECT_TRUE(Classes.DeleteKeyTree(".tavrolintest"));
    EXPECT_TRUE(Machine.KeyExists("SOFTWARE\\Classes"));
    EXPECT_FALSE(Classes.DeleteKeyTree(""));
}

TEST_F(RegistryTest, AKeyDeletedWhileOpenRefusesWrites)
{
    TRegistry Open;
    ASSERT_TRUE(Open.OpenKey("Software\\Doomed", true));
    TRegistry Other;
    ASSERT_TRUE(Other.DeleteKeyTree("Software\\Doomed"));
    EXPECT_FALSE(Open.ReadValue("X").has_value());
    EXPECT_THROW(Open.WriteValue("X", TRegistryValue::Integer32(1)), ERegistryError);
    EXPECT_FALSE(Other.KeyExists("Software\\Doomed"));
}

TEST_F(RegistryTest, ADamagedHiveIsReadAsFarAsItGoesAndNeverOverwritten)
{
    const std::string Damaged =
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Good]\n\"A\"=dword:00000002\n\"B\"=bogus:12\n\"C\"=\"lost\"\n";
    const auto File = Temp.WriteFile("user/HKEY_CURRENT_USER.reg", Damaged);
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKeyReadOnly("Software\\Good"));
    EXPECT_EQ(Registry.ReadValue("A"), TRegistryValue::Integer32(2));
    ASSERT_TRUE(Registry.OpenKey("Software\\Good", false));
    try {
        Registry.WriteValue("A", TRegistryValue::Integer32(3));
        ADD_FAILURE() << "a write into a damaged hive went through";
    } catch (const ERegistryError& Error) {
        EXPECT_NE(Error.Message().find("damaged at line 5"), std::string::npos) << Error.Message();
    }
    EXPECT_FALSE(Registry.OpenKey("Software\\New", true));
    EXPECT_NE(Registry.LastErrorText().find("damaged"), std::string::npos);
    EXPECT_EQ(TTempDir::ReadFile(File), Damaged);
}

TEST_F(RegistryTest, AHiveThatCannotBeSavedFailsWithTheSystemsReason)
{
    // A file where the hive folder should be: no write can succeed, whoever runs this.
    Temp.WriteFile("blocker", "");
    setenv("ORVASK_REGISTRY_USER_DIR", (Temp / "blocker" / "registry").c_str(), 1);
    TRegistry Registry;
    EXPECT_FALSE(Registry.OpenKey("Software\\Orvask\\Tavrolin", true));
    EXPECT_NE(Registry.LastErrorText().find("Not a directory"), std::string::npos) << Registry.LastErrorText();
    try {
        Registry.WriteValue("Language", TRegistryValue::String("0409_English"));
        ADD_FAILURE() << "the write went through";
    } catch (const ERegistryError& Error) {
        EXPECT_EQ(Error.Message().rfind("Failed to set data for 'Language': ", 0), 0u) << Error.Message();
    }
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing)
{
    constexpr int WriterCount = 4;
    constexpr int ValuesEach = 20;
    std::vector<std::thread> Writers;
    for (int Writer = 0; Writer < WriterCount; ++Writer) {
        Writers.emplace_back([Writer] {
            TRegistry Registry;
            if (!Registry.OpenKey("Software\\Shared\\Writer" + std::to_string(Writer), true))
                return;
            for (int Index = 0; Index < ValuesEach; ++Index)
                Registry.WriteValue("V" + std::to_string(Index), TRegistryValue::Integer32(static_cast<std::uint32_t>(Index)));
        });
    }
    for (std::thread& Writer : Writers)
        Writer.join();
    for (int Writer = 0; Writer < WriterCount; ++Writer) {
        TRegistry Registry;
        ASSERT_TRUE(Registry.OpenKeyReadOnly("Software\\Shared\\Writer" + std::to_string(Writer)));
        EXPECT_EQ(Registry.GetValueNames().size(), static_cast<std::size_t>(ValuesEach));
    }
}
