#include "support/TempDir.h"
#include "ui/ProgramTexts.h"
#include "ui/Translation.h"

#include <gtest/gtest.h>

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

    LoadTranslation(TAVROLIN_SOURCE_DIR "/data/lang/0407_German.lrs.txt", Symbols.string());
    for (const TProgramText& Each : ProgramTexts()) {
        const QString Text = ProgramText(Each.Symbol);
        EXPECT_FALSE(Text.isEmpty()) << Each.Symbol;
        EXPECT_NE(Text, QString::fromUtf8(Each.English)) << Each.Symbol;
    }
    QString Title;
    EXPECT_TRUE(Translations()->Find(QStringLiteral("TMainForm: CopyAction.text"), Title));
    EXPECT_EQ(Title, "Kopieren...");
    FreeTranslations();
    EXPECT_EQ(ProgramText("SOpen"), "Open");
}

}  // namespace
}  // namespace tavrolin
