#include "support/TempDir.h"

#include "streams/ReplacingFile.h"
#include "streams/StreamClass.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tavrolin::test {
namespace {

namespace fs = std::filesystem;

// Saves Data, more than one write buffer of it, and fails halfway when asked to.
class TSavedThing : public TStreamClass {
public:
    TSavedThing(std::string Data, bool FailHalfway) : Data(std::move(Data)), FailHalfway(FailHalfway) {}
    void SaveToStream(TBaseStream& Stream) override
    {
        const int64_t Half = int64_t(Data.size() / 2);
        Stream.Write(Data.data(), Half);
        if (FailHalfway)
            throw EInOutError(WriteErrorText("No space left on device"));
        Stream.Write(Data.data() + Half, int64_t(Data.size()) - Half);
    }

private:
    std::string Data;
    bool FailHalfway;
};

TEST(ReplacingFile, SaveReplacesOnlyWhenComplete)
{
    const std::string Old = "the old contents";
    const std::string New(200000, 'n');
    const struct {
        const char* Name;
        bool OldExists;
        bool ThroughLink;
        bool Fails;
        const char* Expected;  // "old", "new" or "missing"
    } Cases[] = {
        {"new file", false, false, false, "new"},
        {"replaced file", true, false, false, "new"},
        {"failed save over a file", true, false, true, "old"},
        {"failed save of a new file", false, false, true, "missing"},
        {"replaced through a link", true, true, false, "new"},
        {"failed save through a link", true, true, true, "old"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TTempDir Folder;
        const fs::path Target = Folder / "saved.bin";
        const fs::path Named = Case.ThroughLink ? Folder / "link.bin" : Target;
        if (Case.OldExists) {
            Folder.WriteFile("saved.bin", Old);
            fs::permissions(Target, fs::perms(0640));
        }
        if (Case.ThroughLink)
            fs::create_symlink("saved.bin", Named);
        TSavedThing Thing(New, Case.Fails);
        if (Case.Fails)
            EXPECT_THROW(Thing.SaveToFile(Named.string()), EInOutError);
        else
            Thing.SaveToFile(Named.string());
        const std::string Expected = Case.Expected;
        if (Expected == "missing") {
            EXPECT_FALSE(fs::exists(Target));
        } else {
            EXPECT_EQ(TTempDir::ReadFile(Target), Expected == "old" ? Old : New);
            if (Case.OldExists) {
                EXPECT_EQ(fs::status(Target).permissions() & fs::perms::all, fs::perms(0640));
            }
        }
        if (Case.ThroughLink) {
            EXPECT_TRUE(fs::is_symlink(Named));
        }
        int Entries = 0;
        for (const auto& Entry : fs::directory_iterator(Folder.Path()))
            Entries += Entry.path().filename().string().find(".partial-") == std::string::npos ? 1 : 100;
        EXPECT_EQ(Entries, (fs::exists(Target) ? 1 : 0) + (Case.ThroughLink ? 1 : 0));
    }
}

TEST(ReplacingFile, DevicesAreWrittenInPlaceAndMissingFoldersReported)
{
    {
        TReplacingFile Null("/dev/null");
        Null.Stream().Write("x", 1);
        Null.Commit();
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    TTempDir Folder;
    const std::string Missing = (Folder / "no such folder" / "file").string();
    try {
        TReplacingFile File(Missing);
        FAIL();
    } catch (const EInOutError& Error) {
        EXPECT_EQ(std::string(Error.what()), "Error opening \"" + Missing + "\" - " + SystemErrorText(ENOENT));
    }
}

}  // namespace
}  // namespace tavrolin::test
