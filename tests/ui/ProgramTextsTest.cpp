#include "support/TempDir.h"
#include "ui/ProgramTexts.h"
#include "ui/Translation.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace tavrolin {
namespace {

TEST(ProgramTexts, SymbolFileReadsBackAndTheGermanFileTranslatesEveryText)
{
    const test::TTempDir Folder;
    const auto Symbols = Folder.WriteFile("tavrolin.drc", SymbolFileText());
    TTranslationManager English;
    English.ReadSymbolFile(Symbols.string());
    EXPECT_EQ(English.BaseId, 65000);
    int Id = 65000;
    for (const TProgramText& Each : ProgramTexts())
        EXPECT_EQ(English.TextOfId(Id++), QString::fromUtf8(Each.English)) << Each.Symbol;

    QString Title;
    LoadTranslation(TAVROLIN_SOURCE_DIR "/data/lang/0407_German.lrs.txt", Symbols.string());
    // Words German writes the same; the file still names them.
    const std::set<std::string> SameInGerman = {"SMsgDlgOK", "SColumnName", "SPropName", "SExprSymbolColumn", "SVersion",
                                                "SFnExp", "SFnFac", "SFnAbs"};
    for (const TProgramText& Each : ProgramTexts()) {
        const QString Text = ProgramText(Each.Symbol);
        EXPECT_FALSE(Text.isEmpty()) << Each.Symbol;
        if (SameInGerman.count(Each.Symbol))
            EXPECT_TRUE(Translations()->Find(QString::fromLatin1(Each.Symbol), Title)) << Each.Symbol;
        else
            EXPECT_NE(Text, QString::fromUtf8(Each.English)) << Each.Symbol;
    }
    // A translation may leave out the plural placeholder without shifting the others.
    EXPECT_EQ(ProgramText("SDroppedFiles", {"3", "s", "/home/left"}), "3 Datei(en) auf \"/home/left\" abgelegt.");
    EXPECT_EQ(ProgramText("SCopyItems", {"2", "s"}), "2 Element(e) kopieren");
    EXPECT_TRUE(Translations()->Find(QStringLiteral("TMainForm: CopyAction.text"), Title));
    EXPECT_EQ(Title, "Kopieren...");
    FreeTranslations();
    EXPECT_EQ(ProgramText("SOpen"), "Open");
    EXPECT_EQ(ProgramText("SCopyItems", {"1", ""}), "Copy 1 item");
}

// Symbols are "S" and capitalised words; every one the sources name must be in the table,
// or the text would show as its bare symbol.
TEST(ProgramTexts, EverySymbolTheSourcesNameIsInTheTable)
{
    const QRegularExpression Symbol(QStringLiteral("\"(S[A-Z][a-z][A-Za-z0-9]*)\""));
    std::set<std::string> Missing;
    int Named = 0;
    for (const auto& File : std::filesystem::recursive_directory_iterator(TAVROLIN_SOURCE_DIR "/src")) {
        const std::string Extension = File.path().extension().string();
        if (Extension != ".cpp" && Extension != ".h")
            continue;
        std::ostringstream Text;
        Text << std::ifstream(File.path()).rdbuf();
        for (const auto& Match : Symbol.globalMatch(QString::fromStdString(Text.str()))) {
            ++Named;
            if (!EnglishText(Match.captured(1).toLatin1().constData()))
                Missing.insert(File.path().filename().string() + ": " + Match.captured(1).toStdString());
        }
    }
    EXPECT_GT(Named, 0);
    EXPECT_EQ(Missing, std::set<std::string>());
    EXPECT_EQ(ProgramText("SNoSuchText"), "SNoSuchText");
}

// A translation keeps every placeholder of its English text, except a plural ending glued
// to a word ("file%2"), which German writes as "Datei(en)"; it adds none.
TEST(ProgramTexts, GermanTextsKeepThePlaceholdersOfTheirEnglish)
{
    const test::TTempDir Folder;
    LoadTranslation(TAVROLIN_SOURCE_DIR "/data/lang/0407_German.lrs.txt",
                    Folder.WriteFile("tavrolin.drc", SymbolFileText()).string());
    const QRegularExpression Placeholder(QStringLiteral("(\\w?)%([1-9])"));
    const auto PlaceholdersOf = [&Placeholder](const QString& Text) {
        std::map<QChar, bool> Found;  // number, glued to a word before it
        for (const auto& Match : Placeholder.globalMatch(Text))
            Found[Match.captured(2)[0]] = !Match.captured(1).isEmpty();
        return Found;
    };
    for (const TProgramText& Each : ProgramTexts()) {
        const auto English = PlaceholdersOf(QString::fromUtf8(Each.English));
        const auto German = PlaceholdersOf(ProgramText(Each.Symbol));
        for (const auto& [Number, Glued] : English)
            EXPECT_TRUE(German.count(Number) || Glued) << Each.Symbol << " lost %" << Number.toLatin1();
        for (const auto& [Number, Glued] : German)
            EXPECT_TRUE(English.count(Number)) << Each.Symbol << " added %" << Number.toLatin1();
    }
    FreeTranslations();
}

}  // namespace
}  // namespace tavrolin
