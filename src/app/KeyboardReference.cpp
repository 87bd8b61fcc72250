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
    const char* Description;
};

constexpr TKeyLine SortedFixedLines[] = {
    {"Ctrl+A", "Select all"},
    {"Ctrl+I", "Invert selection"},
    {"Ctrl+J", "Add to command line"},
    {"Ctrl+K", "Add to command line with path"},
    {"Ctrl+C", "Copy to clipboard"},
    {"Ctrl+X", "Cut to clipboard"},
    {"Ctrl+V", "Paste from clipboard"},
    {"Ctrl+\\", "Go to root"},
    {"Enter", "Open file"},
    {"Shift+Enter", "Execute console command"},
    {"Ctrl+Enter", "Execute command line"},
    {"Ctrl+Space", "Count size of selected directories only"},
    {"Ctrl+Tab", "Change keyboard focus"},
    {"Alt+Enter", "File properties"},
    {"Alt+Context menu", "Open Explorer's context menu"},
};

constexpr TKeyLine AppendedLines[] = {
    {"Shift+Del", "Delete"},
    {"Space", "Select"},
    {"Ins", "Select and go to next"},
    {"BkSp", "Parent directory"},
    {"Num +", "Mask select"},
    {"Num -", "Mask deselect"},
    {"Num *", "Mask invert selection"},
    {"Num /", "Quick file search"},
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
        Sorted << Line(QString::fromUtf8(Fixed.Key), QString::fromUtf8(Fixed.Description));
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
        Lines << Line(QString::fromUtf8(Appended.Key), QString::fromUtf8(Appended.Description));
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
