#include "ui/SettingsRegistry.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

using namespace tavrolin;
using tavrolin::test::TTempDir;

namespace {

class SettingsRegistry : public testing::Test {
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
    // Stores a value as another program would, straight through the registry.
    static void Store(const char* Name, const TRegistryValue& Value)
    {
        TRegistry Registry;
        ASSERT_TRUE(Registry.OpenKey("Software\\Orvask\\Test", true));
        Registry.WriteValue(Name, Value);
    }

    TTempDir Temp;
};

// What each read of the store gives for one stored registry value.
struct TReadCase {
    const char* Title;
    TRegistryValue Stored;
    std::optional<QString> String;
    std::optional<std::int32_t> Integer;
    std::optional<bool> Bool;
    std::optional<double> Float;
    std::size_t BytesWithRoomFor8;
};

std::vector<std::uint8_t> DoubleBytes(double Value)
{
    std::vector<std::uint8_t> Bytes(8);
    std::memcpy(Bytes.data(), &Value, 8);  // the test machine is little-endian, like the format
    return Bytes;
}

}  // namespace

TEST_F(SettingsRegistry, ReadsFindOnlyValuesOfTheirOwnType)
{
    const TReadCase Cases[] = {
        {"REG_SZ \"1\"", TRegistryValue::String("1"), "1", {}, {}, {}, 0},
        {"REG_SZ empty", TRegistryValue::String(""), "", {}, {}, {}, 0},
        {"REG_EXPAND_SZ", TRegistryValue::ExpandString("$HOME"), {}, {}, {}, {}, 0},
        {"REG_DWORD 5", TRegistryValue::Integer32(5), {}, 5, true, {}, 0},
        {"REG_DWORD 0", TRegistryValue::Integer32(0), {}, 0, false, {}, 0},
        {"REG_DWORD high bit", TRegistryValue::Integer32(0xFFFFFFFEu), {}, -2, true, {}, 0},
        {"REG_BINARY of a double", TRegistryValue::Binary(DoubleBytes(2.5)), {}, {}, {}, 2.5, 8},
        {"REG_BINARY of 7 bytes", TRegistryValue::Binary({1, 2, 3, 4, 5, 6, 7}), {}, {}, {}, {}, 7},
        {"REG_BINARY of 9 bytes", TRegistryValue::Binary({1, 2, 3, 4, 5, 6, 7, 8, 9}), {}, {}, {}, {}, 0},
        {"REG_BINARY empty", TRegistryValue::Binary({}), {}, {}, {}, {}, 0},
    };
    for (const TReadCase& Case : Cases)
        Store(Case.Title, Case.Stored);
    TProgramSetupRegistry Setup("Software\\Orvask\\Test", true);
    for (const TReadCase& Case : Cases) {
        SCOPED_TRACE(Case.Title);
        const QString Name = QString::fromUtf8(Case.Title);
        EXPECT_TRUE(Setup.ValueExists(Name));
        QString String;
        EXPECT_EQ(Setup.ReadString(Name, String), Case.String.has_value());
        if (Case.String) {
            EXPECT_EQ(String, *Case.String);
        }
        std::int32_t Integer = 0;
        EXPECT_EQ(Setup.ReadInteger(Name, Integer), Case.Integer.has_value());
        if (Case.Integer) {
            EXPECT_EQ(Integer, *Case.Integer);
        }
        bool Bool = false;
        EXPECT_EQ(Setup.ReadBool(Name, Bool), Case.Bool.has_value());
        if (Case.Bool) {
            EXPECT_EQ(Bool, *Case.Bool);
        }
        double Float = 0;
        EXPECT_EQ(Setup.ReadFloat(Name, Float), Case.Float.has_value());
        if (Case.Float) {
            EXPECT_EQ(Float, *Case.Float);
        }
        std::uint8_t Buffer[8];
        EXPECT_EQ(Setup.ReadBytes(Name, Buffer, sizeof Buffer), Case.BytesWithRoomFor8);
        EXPECT_EQ(Setup.ReadIntegerDef(Name, 99), Case.Integer.value_or(99));
    }
    EXPECT_FALSE(Setup.ValueExists("Missing"));
    EXPECT_EQ(Setup.ReadStringDef("Missing", "default"), "default");
}

TEST_F(SettingsRegistry, WritesStoreTheRegistryTypes)
{
    {
        TProgramSetupRegistry Setup("Software\\Orvask\\Test", false);
        Setup.WriteString("Language", "0409_English");
        Setup.WriteInteger("TopLeft", -1);
        Setup.WriteBool("Checkboxes", true);
        Setup.WriteFloat("DefaultCropWidthHeightRatio", 1.5);
        Setup.WriteBytes("Widths1", QByteArray("\x10\x00\x20\x00", 4));
        Setup.WriteString("LANGUAGE", "0407_Deutsch");
        EXPECT_TRUE(Setup.DeleteValue("Checkboxes"));
        EXPECT_FALSE(Setup.DeleteValue("Checkboxes"));
    }
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKeyReadOnly("Software\\Orvask\\Test"));
    EXPECT_EQ(Registry.ReadValue("language"), TRegistryValue::String("0407_Deutsch"));
    EXPECT_EQ(Registry.ReadValue("TopLeft"), TRegistryValue::Integer32(0xFFFFFFFFu));
    EXPECT_FALSE(Registry.ValueExists("Checkboxes"));
    // The IEEE double of 1.5 in little-endian order.
    EXPECT_EQ(Registry.ReadValue("DefaultCropWidthHeightRatio"),
              TRegistryValue::Binary({0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
    EXPECT_EQ(Registry.ReadValue("Widths1"), TRegistryValue::Binary({0x10, 0, 0x20, 0}));
}

TEST_F(SettingsRegistry, GetFollowsTheRegistrysOwnRules)
{
    Store("Word", TRegistryValue::String("abc"));
    Store("Path", TRegistryValue::ExpandString("$HOME"));
    Store("Number", TRegistryValue::Integer32(7));
    TProgramSetupRegistry Setup("Software\\Orvask\\Test", true);
    EXPECT_EQ(Setup.GetString("Missing"), "");
    EXPECT_EQ(Setup.GetString("Word"), "abc");
    EXPECT_EQ(Setup.GetString("Path"), "$HOME");
    EXPECT_EQ(Setup.GetInteger("Number"), 7);
    EXPECT_TRUE(Setup.GetBool("Number"));
    struct TCase {
        const char* Title;
        std::function<void()> Call;
        const char* Message;
    };
    const TCase Cases[] = {
        {"missing integer", [&] { Setup.GetInteger("Missing"); }, "Failed to get data for 'Missing'"},
        {"missing boolean", [&] { Setup.GetBool("Missing"); }, "Failed to get data for 'Missing'"},
        {"integer of a string", [&] { Setup.GetInteger("Word"); }, "Invalid data type for 'Word'"},
        {"string of an integer", [&] { Setup.GetString("Number"); }, "Invalid data type for 'Number'"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Title);
        try {
            Case.Call();
            ADD_FAILURE() << "no error";
        } catch (const ERegistryError& Error) {
            EXPECT_EQ(Error.Message(), Case.Message);
        }
    }
}

TEST_F(SettingsRegistry, ReadOnlyStoreOnAMissingKeyFindsNothingAndCreatesNothing)
{
    TProgramSetupRegistry Setup("Software\\Orvask\\Quillograph", true);
    EXPECT_FALSE(Setup.KeyIsOpen());
    EXPECT_FALSE(Setup.ValueExists("QuillographPath"));
    EXPECT_EQ(Setup.ReadStringDef("QuillographPath", "none"), "none");
    EXPECT_EQ(Setup.ReadBytes("QuillographPath", 4), QByteArray());
    EXPECT_THROW(Setup.WriteString("QuillographPath", "/opt"), ERegistryError);
    EXPECT_FALSE(Setup.DeleteValue("QuillographPath"));
    EXPECT_FALSE(std::filesystem::exists(Temp / "user"));
}

TEST_F(SettingsRegistry, AStoreWhoseKeyCannotBeOpenedFailsItsWrites)
{
    Temp.WriteFile("blocker", "");
    setenv("ORVASK_REGISTRY_USER_DIR", (Temp / "blocker").c_str(), 1);
    TProgramSetupRegistry Setup("Software\\Orvask\\Tavrolin", false);
    EXPECT_FALSE(Setup.KeyIsOpen());
    EXPECT_EQ(Setup.ReadIntegerDef("Sort1", 4), 4);
    try {
        Setup.WriteInteger("Sort1", 2);
        ADD_FAILURE() << "no error";
    } catch (const ERegistryError& Error) {
        EXPECT_EQ(Error.Message(), "Failed to set data for 'Sort1': " + Temp.Path().string() + "/blocker: Not a directory");
    }
}
