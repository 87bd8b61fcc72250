// The program's windows in German: each window is built once in English and once with the
// German language file loaded, and every text a user sees must have changed, unless German
// writes it the same. Every window key of the German file must name a text of a window, so
// a misspelt control name cannot silently leave a text English.
#include "app/About.h"
#include "app/CompareDirsSetup.h"
#include "app/FTPShortcutDialog.h"
#include "app/Main.h"
#include "app/MainMenu.h"
#include "app/QuickMenuSearch.h"
#include "expr/ExpressionHelp.h"
#include "expr/ExpressionPlot.h"
#include "expr/SymbolTable.h"
#include "panels/PropertiesForm.h"
#include "search/SearchDirectoriesForm.h"
#include "ui/FormatAssociation.h"
#include "ui/InputQuery.h"
#include "ui/LanguageSelector.h"
#include "ui/ProgramTexts.h"
#include "ui/ProgressIndicator.h"
#include "ui/SettingsIni.h"
#include "ui/Translation.h"
#include "viewer/FileView.h"
#include "viewer/FindDialog.h"

#include "support/TempDir.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>

namespace tavrolin {
namespace {

struct TShownText {
    QString Where;  // class, object name and property, to tell the texts apart
    QString Text;
};

struct TWindowTexts {
    QString Class;
    std::vector<TShownText> Shown;
    std::set<QString> Keys;  // "<object>.<property>" of every named object's non-empty text
};

bool HasLetter(const QString& Text)
{
    return std::any_of(Text.begin(), Text.end(), [](QChar Character) { return Character.isLetter(); });
}

TWindowTexts CollectTexts(QWidget& Window)
{
    TWindowTexts Result;
    Result.Class = QString::fromLatin1(Window.metaObject()->className()).section(u':', -1);
    const auto Add = [&Result](QObject& Object, const char* Property, const QString& Text) {
        if (!HasLetter(Text))
            return;
        Result.Shown.push_back({QString::fromLatin1(Object.metaObject()->className()) + u' ' + Object.objectName() +
                                    u'.' + QString::fromLatin1(Property),
                                Text});
    };
    Add(Window, "windowTitle", Window.windowTitle());
    Result.Keys.insert(Result.Class.mid(1) + QStringLiteral(".windowTitle"));
    for (QObject* Child : Window.findChildren<QObject*>()) {
        for (const char* Property : {"text", "title", "toolTip", "statusTip", "placeholderText"})
            if (!Child->objectName().isEmpty() && !Child->property(Property).toString().isEmpty())
                Result.Keys.insert(Child->objectName() + u'.' + QString::fromLatin1(Property));
        // A label whose text can be selected shows data (a name, a path, a time).
        if (auto* Label = qobject_cast<QLabel*>(Child); Label && !(Label->textInteractionFlags() & Qt::TextSelectableByMouse))
            Add(*Child, "text", Label->text());
        else if (auto* Button = qobject_cast<QAbstractButton*>(Child))
            Add(*Child, "text", Button->text());
        else if (auto* Group = qobject_cast<QGroupBox*>(Child))
            Add(*Child, "title", Group->title());
        else if (auto* Menu = qobject_cast<QMenu*>(Child))
            Add(*Child, "title", Menu->title());
        else if (auto* Edit = qobject_cast<QLineEdit*>(Child))
            Add(*Child, "placeholderText", Edit->placeholderText());
        if (auto* Action = qobject_cast<QAction*>(Child); Action && !Action->isSeparator()) {
            Add(*Child, "text", Action->text());
            Add(*Child, "toolTip", Action->toolTip());
            Add(*Child, "statusTip", Action->statusTip());
        }
        if (auto* Widget = qobject_cast<QWidget*>(Child))
            Add(*Child, "toolTip", Widget->toolTip());
        if (auto* View = qobject_cast<QAbstractItemView*>(Child); View && View->model())
            for (int Column = 0; Column < View->model()->columnCount(); ++Column)
                Add(*Child, "header", View->model()->headerData(Column, Qt::Horizontal).toString());
    }
    return Result;
}

// Shows a modal window with Show and collects its texts while it is open.
TWindowTexts CollectModal(const std::function<void()>& Show)
{
    TWindowTexts Result;
    bool Collected = false;
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, [&] {
        auto* Form = qobject_cast<TStyleForm*>(QApplication::activeModalWidget());
        if (!Form || Collected)
            return;
        Collected = true;
        Result = CollectTexts(*Form);
        Form->SetModalResult(mrCancel);
    });
    Poll.start(10);
    Show();
    EXPECT_TRUE(Collected);
    return Result;
}

class WindowTexts : public testing::Test {
protected:
    void SetUp() override
    {
        const auto Runtime = Dir.MakeDir("run");
        chmod(Runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", Runtime.c_str(), 1);
        SetProgramSetup(std::make_unique<TProgramSetupIni>(QString::fromStdString((Dir / "Tavrolin.ini").string())));
        SymbolFile = Dir.WriteFile("tavrolin.drc", SymbolFileText()).string();
        Dir.WriteFile("1", "data");
    }
    void TearDown() override
    {
        FreeTranslations();
        FreeProgramSetup();
    }

    // Every window of the program that has texts of its own, as a user opens it.
    std::vector<std::pair<const char*, std::function<TWindowTexts()>>> Windows()
    {
        const auto Built = [](auto Make) {
            return [Make] {
                auto Window = Make();
                return CollectTexts(*Window);
            };
        };
        const std::string File = (Dir / "1").string();
        return {
            {"main window", Built([] {
                 auto Form = std::make_unique<TMainForm>(QStringList());
                 TranslateForm(Form.get());  // as the program's start does
                 return Form;
             })},
            {"menu search", [] {
                 TMainForm Main{QStringList()};
                 TranslateForm(&Main);
                 TQuickMenuSearchForm Form(&Main, *Main.MainMenu);
                 return CollectTexts(Form);
             }},
            {"find or compare files", Built([] { return std::make_unique<TSearchDirectoriesForm>(nullptr); })},
            {"compare directories", Built([] { return std::make_unique<TCompareViewsSetup>(nullptr); })},
            {"FTP shortcut", Built([] { return std::make_unique<TFTPShortcut>(nullptr); })},
            {"properties", Built([File] { return std::make_unique<TPropertiesForm>(nullptr, File); })},
            {"find in viewer", Built([] { return std::make_unique<TFindDialog>(nullptr); })},
            {"viewer", Built([] { return std::make_unique<TFileViewForm>(nullptr); })},
            {"language", Built([] { return std::make_unique<TLanguageSelectorForm>(nullptr); })},
            {"progress", Built([] { return std::make_unique<TProgressForm>(nullptr); })},
            {"evaluator", [] {
                 TSymbolTable Table;
                 TExpressionEvalForm Form(Table);
                 return CollectTexts(Form);
             }},
            {"plot", [] {
                 TSymbolTable Table;
                 TSymbolValue Variable(0);
                 TExpressionPlotForm Form("x", Variable, Table, 0, 1);
                 return CollectTexts(Form);
             }},
            {"associations", [] {
                 return CollectModal([] { ShowFormatAssociations("JPEG image (*.jpg)|*.jpg", {0}, true, false, false); });
             }},
            {"associations at first start", [] {
                 return CollectModal([] { ShowFormatAssociations("JPEG image (*.jpg)|*.jpg", {0}, false, true, false); });
             }},
            {"About", [] { return CollectModal([] { ShowAboutWindow(); }); }},
            {"feature description", [] {
                 TMainForm Main{QStringList()};
                 TranslateForm(&Main);
                 return CollectModal([&Main] { ShowFeatureDescription(Main.Actions()); });
             }},
            {"input prompt", [] {
                 return CollectModal([] {
                     QString Text;
                     InputQueryDialog(ProgramText("SQuickFileSearch"), ProgramText("SQuickFileSearchPrompt"), Text);
                 });
             }},
        };
    }

    test::TTempDir Dir;
    std::string SymbolFile;
};

// Texts German writes as English does, and data: paths, file format names, a sort mark.
bool SameInGerman(const QString& Text)
{
    static const QRegularExpression Same(QStringLiteral(
        "^(OK|&OK|Name|Name:|Name \\S+|Port:|Symbol|Unicode|Min=|Max=|Version [0-9. ]+|Tavrolin|.* - Tavrolin|/.*|"
        ".* \\(\\*\\..*\\))$"));
    return Same.match(Text).hasMatch();
}

TEST_F(WindowTexts, EveryShownTextIsGermanWithTheGermanFile)
{
    std::map<QString, std::set<QString>> KeysOfClass;
    for (const auto& [Name, Collect] : Windows()) {
        FreeTranslations();
        const TWindowTexts English = Collect();
        LoadTranslation(TAVROLIN_SOURCE_DIR "/data/lang/0407_German.lrs.txt", SymbolFile);
        const TWindowTexts German = Collect();
        KeysOfClass[English.Class].insert(English.Keys.begin(), English.Keys.end());
        ASSERT_EQ(English.Shown.size(), German.Shown.size()) << Name;
        for (std::size_t Index = 0; Index < English.Shown.size(); ++Index) {
            ASSERT_EQ(English.Shown[Index].Where, German.Shown[Index].Where) << Name;
            const QString& Text = English.Shown[Index].Text;
            EXPECT_TRUE(Text != German.Shown[Index].Text || SameInGerman(Text))
                << Name << ": " << English.Shown[Index].Where.toStdString() << " still \"" << Text.toStdString() << "\"";
        }
    }

    LoadTranslation(TAVROLIN_SOURCE_DIR "/data/lang/0407_German.lrs.txt", SymbolFile);
    for (const auto& [Key, Text] : Translations()->Table()) {
        const qsizetype Separator = Key.indexOf(QStringLiteral(": "));
        if (Separator < 0)
            continue;
        const QString Class = Key.left(Separator);
        ASSERT_TRUE(KeysOfClass.count(Class)) << "no window " << Class.toStdString() << " for " << Key.toStdString();
        EXPECT_TRUE(KeysOfClass[Class].count(Key.mid(Separator + 2))) << "no text of that name: " << Key.toStdString();
    }
}

// A symbol missing from the table would show its own name instead of a text.
TEST(ProgramTextSymbols, EverySymbolTheCodeNamesIsInTheTable)
{
    std::set<std::string> Known;
    for (const TProgramText& Each : ProgramTexts())
        EXPECT_TRUE(Known.insert(Each.Symbol).second) << "twice: " << Each.Symbol;
    const QRegularExpression Use(QStringLiteral("ProgramText\\(\\s*\"(\\w+)\""));
    // Symbols in tables of the code: {"key", "SSymbol"} or Item("Action", "SSymbol").
    const QRegularExpression Listed(QStringLiteral("\"(S[A-Z][a-z]\\w*)\"\\s*[})]"));
    int Uses = 0;
    QDirIterator Sources(QStringLiteral(TAVROLIN_SOURCE_DIR "/src"), {QStringLiteral("*.cpp")}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (Sources.hasNext()) {
        QFile Source(Sources.next());
        ASSERT_TRUE(Source.open(QIODevice::ReadOnly));
        const QString Code = QString::fromUtf8(Source.readAll());
        for (const QRegularExpression* Pattern : {&Use, &Listed})
            for (const QRegularExpressionMatch& Match : Pattern->globalMatch(Code)) {
                ++Uses;
                EXPECT_TRUE(Known.count(Match.captured(1).toStdString()))
                    << Source.fileName().toStdString() << ": " << Match.captured(1).toStdString();
            }
    }
    EXPECT_GT(Uses, 0);
}

}  // namespace
}  // namespace tavrolin
