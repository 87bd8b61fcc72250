#include "support/TempDir.h"
#include "ui/ProgramTexts.h"
#include "ui/Translation.h"

#include <gtest/gtest.h>

#include <set>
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
    const std::set<std::string> SameInGerman = {"SMsgDlgOK", "SColumnName", "SPropName", "SExprSymbolColumn", "SVersion"};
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

}  // namespace
}  // namespace tavrolin
