#include "ui/CommonDialogs.h"

#include "platform/TextTable.h"
#include "ui/MessageDialog.h"
#include "ui/StyleForm.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QUrl>

namespace tavrolin {

namespace {

QColor ToQColor(std::uint32_t Color)
{
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

std::uint32_t FromQColor(const QColor& Color)
{
    return std::uint32_t(Color.red()) | (std::uint32_t(Color.green()) << 8) | (std::uint32_t(Color.blue()) << 16);
}

// Click handler of link labels.
class TLinkExecute : public QObject {
public:
    explicit TLinkExecute(QLabel* Label) : QObject(Label) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() != QEvent::MouseButtonRelease ||
            static_cast<QMouseEvent*>(Event)->button() != Qt::LeftButton)
            return false;
        const QString Target = static_cast<QLabel*>(Watched)->toolTip();
        const QUrl Url = LinkLabelUrl(Target);
        if (!Url.isValid())
            MessageDialog(ProgramText("SOnlyWebAddresses", {Target}), mtError, mbOKOnly);
        else if (!QDesktopServices::openUrl(Url))
            MessageDialog(ProgramText("SCannotOpenPath", {Target}), mtError, mbOKOnly);
        return true;
    }
};

}  // namespace

QString DialogFilter(const QString& Filter)
{
    const QStringList Parts = Filter.split(u'|');
    QStringList Entries;
    for (qsizetype Index = 0; Index + 1 < Parts.size(); Index += 2) {
        QString Patterns = Parts[Index + 1];
        Patterns.replace(u';', u' ');
        Entries << QStringLiteral("%1 (%2)").arg(Parts[Index].trimmed(), Patterns);
    }
    return Entries.join(QStringLiteral(";;"));
}

QString PresetFileName(const QString& FileName)
{
    if (FileName.isEmpty() || FileName.endsWith(u'/'))
        return {};
    for (const QChar Forbidden : {u'|', u'<', u'>', u'"'}) {
        if (FileName.contains(Forbidden))
            return {};
    }
    const QString Folder = QFileInfo(FileName).path();
    if (FileName.contains(u'/') && !QFileInfo(Folder).isDir())
        return {};
    return QFileInfo(FileName).fileName();
}

bool SelectOpenFile(QString& FileName, const QString& Filter, unsigned Options)
{
    QFileDialog Dialog(ApplicationMainForm());
    Dialog.setNameFilter(DialogFilter(Filter));
    Dialog.setFileMode((Options & ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                       : (Options & ofFileMustExist)  ? QFileDialog::ExistingFile
                                                      : QFileDialog::AnyFile);
    const QString Folder = FileName.endsWith(u'/') ? FileName : QFileInfo(FileName).path();
    if (!Folder.isEmpty() && QFileInfo(Folder).isDir())
        Dialog.setDirectory(Folder);
    const QString Preset = PresetFileName(FileName);
    if (!Preset.isEmpty())
        Dialog.selectFile(Preset);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return false;
    FileName = Dialog.selectedFiles().join(u'\n');
    return true;
}

bool SelectColor(std::uint32_t& Color)
{
    const QColor Chosen = QColorDialog::getColor(Color == ColorNone ? QColor(Qt::white) : ToQColor(Color),
                                                 ApplicationMainForm());
    if (!Chosen.isValid())
        return false;
    Color = FromQColor(Chosen);
    return true;
}

QString ColorPanelText(std::uint32_t Color)
{
    if (Color == ColorNone)
        return QStringLiteral("None");
    const QColor Value = ToQColor(Color);
    return QStringLiteral("%1%2%3")
        .arg(Value.red(), 2, 16, QChar(u'0'))
        .arg(Value.green(), 2, 16, QChar(u'0'))
        .arg(Value.blue(), 2, 16, QChar(u'0'))
        .toUpper();
}

bool ColorTextIsBlack(std::uint32_t Color)
{
    if (Color == ColorNone)
        return false;
    const QColor Value = ToQColor(Color);
    return 2 * Value.red() + 3 * Value.green() + Value.blue() > 599;
}

void ShowColorOnPanel(QWidget* Panel, std::uint32_t Color)
{
    QPalette Palette = Panel->palette();
    if (Color == ColorNone) {
        Palette.setColor(QPalette::Window, Panel->style()->standardPalette().color(QPalette::Button));
        Palette.setColor(QPalette::WindowText, Panel->style()->standardPalette().color(QPalette::WindowText));
    } else {
        Palette.setColor(QPalette::Window, ToQColor(Color));
        Palette.setColor(QPalette::WindowText, ColorTextIsBlack(Color) ? Qt::black : Qt::white);
    }
    Panel->setAutoFillBackground(true);
    Panel->setPalette(Palette);
    if (auto* Label = qobject_cast<QLabel*>(Panel))
        Label->setText(ColorPanelText(Color));
}

QUrl LinkLabelUrl(const QString& Target)
{
    const QUrl Url = QUrl::fromUserInput(Target.trimmed());
    const QString Scheme = Url.scheme().toLower();
    if (!Url.isValid() || (Scheme != u"http" && Scheme != u"https" && Scheme != u"mailto"))
        return {};
    if (Scheme != u"mailto" && Url.host().isEmpty())
        return {};
    return Url;
}

void MakeLinkLabel(QLabel* Label)
{
    QPalette Palette = Label->palette();
    Palette.setColor(QPalette::WindowText, Qt::blue);
    Label->setPalette(Palette);
    QFont Font = Label->font();
    Font.setUnderline(true);
    Label->setFont(Font);
    Label->setCursor(Qt::PointingHandCursor);
    Label->installEventFilter(new TLinkExecute(Label));
}

bool BrowseForFolder(QString& Folder, const QString& DialogText, TBrowseKind)
{
    QString Start = Folder;
    while (Start.size() > 2 && !QFileInfo(Start).isDir())
        Start = QFileInfo(Start).path();
    const QString Chosen = QFileDialog::getExistingDirectory(ApplicationMainForm(), DialogText, Start);
    if (Chosen.isEmpty())
        return false;
    Folder = Chosen.size() > 1 && Chosen.endsWith(u'/') ? Chosen.chopped(1) : Chosen;
    return true;
}

}  // namespace tavrolin
