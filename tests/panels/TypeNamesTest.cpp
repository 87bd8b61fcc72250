#include "panels/TypeNames.h"

#include "panels/ColumnTexts.h"

#include <QMimeType>

#include <gtest/gtest.h>

#include <set>

namespace tavrolin {
namespace {

TFileEntry FileNamed(const std::string& Name)
{
    TFindRecord Record;
    Record.Name = Name;
    return EntryFromFindRecord(Record);
}

// What the MIME database says of the name when asked directly, as the list shows it.
QString DatabaseText(const TFileEntry& Entry)
{
    const QMimeType Type = QMimeDatabase().mimeTypeForFile(QString::fromUtf8(Entry.Name), QMimeDatabase::MatchExtension);
    return Type.isValid() && !Type.isDefault() ? Type.comment() : FallbackTypeText(Entry);
}

void ExpectDatabaseTexts(TTypeNames& Types, const std::vector<std::string>& Names)
{
    for (const std::string& Name : Names) {
        const TFileEntry Entry = FileNamed(Name);
        EXPECT_EQ(Types.Text(Types.Resolve(Entry, std::string())).toStdString(), DatabaseText(Entry).toStdString())
            << Name;
    }
}

TEST(TypeNames, TextsAreTheDatabaseAnswersByName)
{
    // Every name twice: the second answer comes from the cache.
    const std::vector<std::string> Names = {
        "photo.jpg", "PHOTO.JPG", "notes.txt", "archive.tar.gz", "plain.gz", "ARCHIVE.TAR.GZ", "x.tar.gz",
        "main.c", "main.C", "lib.cpp", "song.mp3", "data.csv", "report.pdf", "odd.ext", "odd.EXT", "trailing.",
        "Makefile", "makefile", "GNUmakefile", "Makefile.am", "README", "README.md", "readme.txt", "core", "Core",
        "CMakeLists.txt", "meson.build", "COPYING", "ChangeLog", "backup~", "notes.txt~", "libz.so.1", "page.1",
        ".bashrc", ".hidden.png", ".", "..name", "IMG_1234", "track 07", "Scan0001", "data", "no_extension_at_all",
        "a.b.c.d", "name.tar.bz2", "x.TXT", "weird.Tar.Gz", "Sconstruct", "pom.xml", "file,v", "100%",
    };
    TTypeNames Types;
    ExpectDatabaseTexts(Types, Names);
    ExpectDatabaseTexts(Types, Names);
    EXPECT_EQ(Types.Text(Types.Resolve(FileNamed("IMG_1234"), std::string())).toStdString(), "File");
    EXPECT_EQ(Types.Text(Types.Resolve(FileNamed("odd.ext"), std::string())).toStdString(), "EXT File");
}

// Names made from every pattern of the database, in several cases and with prefixes:
// whatever the table decides, the text is the database's.
TEST(TypeNames, EveryPatternOfTheDatabaseGivesTheDatabaseAnswer)
{
    std::set<std::string> Names;
    for (const QMimeType& Type : QMimeDatabase().allMimeTypes())
        for (const QString& Pattern : Type.globPatterns()) {
            std::string Name;
            const std::string Text = Pattern.toStdString();
            for (std::size_t I = 0; I < Text.size(); ++I) {
                if (Text[I] == '*')
                    Name += "ab";
                else if (Text[I] == '?')
                    Name += 'q';
                else if (Text[I] == '[') {
                    const std::size_t Close = Text.find(']', I + 2);
                    Name += Close == std::string::npos ? '[' : Text[I + 1] == '!' ? '_' : Text[I + 1];
                    I = Close == std::string::npos ? I : Close;
                } else
                    Name += Text[I];
            }
            Names.insert(Name);
            Names.insert(QString::fromStdString(Name).toUpper().toStdString());
            Names.insert("pre." + Name);
            Names.insert("x" + Name);
        }
    ASSERT_GT(Names.size(), 1000u);
    TTypeNames Types;
    ExpectDatabaseTexts(Types, std::vector<std::string>(Names.begin(), Names.end()));
}

TEST(TypeNames, GlobMatcherHandlesClassesAndStars)
{
    const struct {
        const char* Text;
        const char* Pattern;
        bool Matches;
    } Cases[] = {
        {"readme", "readme*", true},       {"readme.txt", "readme*", true}, {"areadme", "readme*", false},
        {"file~", "*~", true},             {"file", "*~", false},           {"x.anim3", "*.anim[1-9j]", true},
        {"x.animj", "*.anim[1-9j]", true}, {"x.anim0", "*.anim[1-9j]", false}, {"x.so.1", "*.so.[0-9]*", true},
        {"x.so.12.3", "*.so.[0-9]*", true}, {"x.so.", "*.so.[0-9]*", false}, {"a", "[!b]", true},
        {"b", "[!b]", false},              {"abc", "a?c", true},            {"ac", "a?c", false},
        {"a[b", "a[b", true},              {"", "*", true},                 {"aaa", "*a*a*a*", true},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(MatchesGlob(Case.Text, Case.Pattern), Case.Matches) << Case.Text << " " << Case.Pattern;
}

TEST(TypeNames, FoldersAndParentRowsKeepTheirTexts)
{
    TTypeNames Types;
    TFindRecord Folder;
    Folder.Name = "photos.jpg";
    Folder.Attributes = faDirectory;
    EXPECT_EQ(Types.Text(Types.Resolve(EntryFromFindRecord(Folder), std::string())).toStdString(), "Folder");
    EXPECT_EQ(Types.Text(Types.Resolve(ParentEntry(), std::string())).toStdString(), "..");
}

}  // namespace
}  // namespace tavrolin
