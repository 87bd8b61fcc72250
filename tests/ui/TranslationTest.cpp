#include "platform/Exceptions.h"
#include "support/TempDir.h"
#include "ui/Translation.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tavrolin {
namespace {

using test::TTempDir;

const char* const SymbolFile =
    "/* symbols */\n"
    "#define SClipboardFile 65000\n"
    "#define SDropped 65001\n"
    "#define SHelp 65004\n"
    "STRINGTABLE\n"
    "BEGIN\n"
    "  SClipboardFile,\t\"ClipboardFile\"\n"
    "  SDropped,\t\"%d file%s dropped on \"%s\".\"\n"
    "  SHelp,\t\"Help\"\n"
    "END\n";

TEST(Translation, DecodesHashCodesAndEscapes)
{
    EXPECT_EQ(TTranslationManager::DecodeHashCodes(QStringLiteral("#065BC")), "ABC");
    EXPECT_EQ(TTranslationManager::DecodeHashCodes(QStringLiteral("a#035b#228")), QStringLiteral("a#b\u00e4"));
    EXPECT_EQ(TTranslationManager::DecodeHashCodes(QStringLiteral("#035065")), "#065");
    for (const char* Bad : {"end #5", "#", "#12x"}) {
        try {
            TTranslationManager::DecodeHashCodes(QString::fromLatin1(Bad));
            ADD_FAILURE() << Bad;
        } catch (const Exception& Error) {
            EXPECT_EQ(std::string(Error.what()).rfind(std::string("Error decoding \"") + Bad + "\"\r", 0), 0u) << Error.what();
        }
    }
    struct TCase {
        const char* In;
        const char* Out;
    };
    for (const TCase& Case : std::vector<TCase>{{"two\\nlines", "two\nlines"},
                                               {"\\r\\t", "\r\t"},
                                               {"a\\\\b", "a\\b"},
                                               {"a\\\\nb", "a\\nb"},
                                               {"\\q", "q"},
                                               {"end\\", "end\\"}})
        EXPECT_EQ(TTranslationManager::DecodeEscapes(QString::fromLatin1(Case.In)), QString::fromLatin1(Case.Out)) << Case.In;
}

TEST(Translation, ReadsSymbolsAndLanguageFileIntoOneTable)
{
    const TTempDir Folder;
    const auto Symbols = Folder.WriteFile("tavrolin.drc", SymbolFile);
    const auto Language = Folder.WriteFile(
        "0407_German.lrs.txt",
        "ClipboardFile\tZwischenablageDatei\tSClipboardFile\n"
        "\n"
        "Help\tHilfe\\nmehr\tSHelp\tTMainForm: HelpMenu.title\n"
        "Copy\t\tTMainForm: CopyButton.text\tSNotAKey\n"
        "DefaultCharset\t238\n"
        "Number\t#035 1\tTMainForm: Label.text\n");
    TTranslationManager Manager;
    Manager.ReadSymbolFile(Symbols.string());
    Manager.ReadLanguageFile(Language.string());
    Manager.DecodeTranslations();
    EXPECT_EQ(Manager.BaseId, 65000);
    EXPECT_EQ(Manager.DefaultCharset, 238);
    EXPECT_EQ(Manager.TextOfId(65000), "ZwischenablageDatei");
    EXPECT_EQ(Manager.TextOfId(65001), "%d file%s dropped on \"%s\".");
    EXPECT_EQ(Manager.TextOfId(65002), "");  // a gap in the identifiers
    EXPECT_EQ(Manager.TextOfId(65004), "Hilfe\nmehr");
    std::vector<std::pair<QString, QString>> Expected = {
        {"SClipboardFile", "ZwischenablageDatei"},
        {"SDropped", "%d file%s dropped on \"%s\"."},
        {"SHelp", "Hilfe\nmehr"},
        {"TMainForm: CopyButton.text", "Copy"},      // empty translation: the source text
        {"TMainForm: HelpMenu.title", "Hilfe\\nmehr"},  // window keys keep backslashes
        {"TMainForm: Label.text", "# 1"},
    };
    EXPECT_EQ(Manager.Table(), Expected);
}

TEST(Translation, MalformedFilesRaiseAndLeaveNothingLoaded)
{
    const TTempDir Folder;
    const auto Symbols = Folder.WriteFile("tavrolin.drc", SymbolFile);
    const auto Good = Folder.WriteFile("good.lrs.txt", "Help\tHilfe\tSHelp\n");
    LoadTranslation(Good.string(), Symbols.string());
    ASSERT_NE(Translations(), nullptr);
    EXPECT_EQ(TranslatedResourceString("SHelp", "Help"), "Hilfe");
    EXPECT_EQ(TranslatedResourceString("SUnknown", "Unknown"), "Unknown");

    const auto OneField = Folder.WriteFile("bad.lrs.txt", "Help\tHilfe\tSHelp\n\nonly one field\n");
    try {
        LoadTranslation(OneField.string(), Symbols.string());
        FAIL() << "no error";
    } catch (const Exception& Error) {
        EXPECT_EQ(std::string(Error.what()),
                  "Error reading \"" + OneField.string() + "\": Missing string ID:  (line 3)\ronly one field");
    }
    const auto BadCode = Folder.WriteFile("code.lrs.txt", "Help\tHilfe #1\tSHelp\n");
    EXPECT_THROW(LoadTranslation(BadCode.string(), Symbols.string()), Exception);
    EXPECT_EQ(TranslatedResourceString("SHelp", "Help"), "Hilfe");  // the good table stays
    FreeTranslations();
    EXPECT_EQ(TranslatedResourceString("SHelp", "Help"), "Help");
}

TEST(Translation, TranslateFormReplacesNamedControlsTexts)
{
    const TTempDir Folder;
    const auto Symbols = Folder.WriteFile("tavrolin.drc", SymbolFile);
    const auto Language = Folder.WriteFile("de.lrs.txt",
                                           "Start\tStarten\tQWidget: StartButton.text\n"
                                           "Tip\tHinweis\tQWidget: StartButton.toolTip\n"
                                           "Window\tFenster\tQWidget: Widget.windowTitle\n");
    LoadTranslation(Language.string(), Symbols.string());
    QWidget Window;
    Window.setWindowTitle(QStringLiteral("Window"));
    auto* Button = new QPushButton(QStringLiteral("Start"), &Window);
    Button->setObjectName(QStringLiteral("StartButton"));
    Button->setToolTip(QStringLiteral("Tip"));
    auto* Unnamed = new QLabel(QStringLiteral("Start"), &Window);
    TranslateForm(&Window);
    EXPECT_EQ(Button->text(), "Starten");
    EXPECT_EQ(Button->toolTip(), "Hinweis");
    EXPECT_EQ(Unnamed->text(), "Start");
    EXPECT_EQ(Window.windowTitle(), "Fenster");
    FreeTranslations();
}

}  // namespace
}  // namespace tavrolin
