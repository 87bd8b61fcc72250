#include "app/KeyboardReference.h"

#include "app/MainActions.h"
#include "ui/DialogUnits.h"
#include "ui/ProgramTexts.h"
#include "ui/StyleForm.h"
#include "viewer/FileView.h"
#include "viewer/TextView.h"

#include <QApplication>

#include <algorithm>

namespace tavrolin {

namespace {

struct TKeyLine {
    const char* Key;
    const char* Description;  // symbol of the program's text
};

constexpr TKeyLine SortedFixedLines[] = {
    {"Ctrl+A", "SKeySelectAll"},
    {"Ctrl+I", "SKeyInvertSelection"},
    {"Ctrl+J", "SKeyAddToCommandLine"},
    {"Ctrl+K", "SKeyAddPathToCommandLine"},
    {"Ctrl+C", "SCopyToClipboard"},
    {"Ctrl+X", "SCutToClipboard"},
    {"Ctrl+V", "SPasteFromClipboard"},
    {"Ctrl+\\", "SKeyGoToRoot"},
    {"Enter", "SKeyOpenFile"},
    {"Shift+Enter", "SKeyConsoleCommand"},
    {"Ctrl+Enter", "SKeyCommandLine"},
    {"Ctrl+Space", "SKeyCountSelected"},
    {"Ctrl+Tab", "SKeyFocus"},
    {"Alt+Enter", "SKeyProperties"},
    {"Alt+Context menu", "SKeyContextMenu"},
};

constexpr TKeyLine AppendedLines[] = {
    {"Shift+Del", "SDeleteItem"},
    {"Space", "SKeySelect"},
    {"Ins", "SKeySelectNext"},
    {"BkSp", "SParentDirectory"},
    {"Num +", "SMaskSelect"},
    {"Num -", "SMaskDeselect"},
    {"Num *", "SMaskInvert"},
    {"Num /", "SQuickFileSearch"},
};

QString Line(const QString& Key, const QString& Description)
{
    return Key + u'\t' + Description;
}

}  // namespace

QStringList KeyboardReferenceLines(const TMainActions& Actions)
{
    QStringList Sorted;
    for (const TKeyLine& Fixed : SortedFixedLines)
        Sorted << Line(QString::fromUtf8(Fixed.Key), ProgramText(Fixed.Description));
    for (const QAction* Action : Actions.All()) {
        if (Action->shortcut().isEmpty())
            continue;
        const QString Description = Action->data().toInt() == 1 ? Action->statusTip() : PlainCaption(Action->text());
        Sorted << Line(Action->shortcut().toString(QKeySequence::PortableText), Description);
    }
    std::stable_sort(Sorted.begin(), Sorted.end(), [](const QString& A, const QString& B) {
        return A.compare(B, Qt::CaseInsensitive) < 0;
    });
    QStringList Lines = Sorted;
    Lines << Line(QStringLiteral("Del"), PlainCaption(Actions.Get("RecycleAction").text()));
    for (const TKeyLine& Appended : AppendedLines)
        Lines << Line(QString::fromUtf8(Appended.Key), ProgramText(Appended.Description));
    return Lines;
}

void ShowKeyboardReference(const TMainActions& Actions)
{
    TFileViewForm* Form = CreateTextWindow(ProgramText("SKeyboardShortcuts"));
    TTextBox* Text = Form->Frame->TextBox();
    // Window colours rather than the panels' colour scheme.
    Text->setPalette(QApplication::palette());
    Text->setTabStopDistance(TDialogUnits(Text->font()).X(80));
    Text->setPlainText(KeyboardReferenceLines(Actions).join(u'\n'));
    Form->resize(600 * Form->logicalDpiX() / 96, 600 * Form->logicalDpiY() / 96);
    CenterOnScreen(Form);
    Form->show();
}

}  // namespace tavrolin
