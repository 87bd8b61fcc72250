#include "panels/PropertiesForm.h"

#include "panels/DirectoryViewUtils.h"
#include "platform/FileSystem.h"
#include "platform/TextTable.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QVBoxLayout>

namespace tavrolin {

namespace {

QString LocalText(const std::string& Text)
{
    return QString::fromLocal8Bit(Text.data(), qsizetype(Text.size()));
}

QString TimeText(const QDateTime& Time)
{
    return Time.isValid() ? QLocale().toString(Time, QLocale::LongFormat) : QStringLiteral("-");
}

QLabel* Value(const QString& Text)
{
    auto* Label = new QLabel(Text);
    Label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label->setWordWrap(true);
    return Label;
}

}  // namespace

TPropertiesForm::TPropertiesForm(QWidget* Owner, const std::string& FilePath) : TStyleForm(Owner), Path(FilePath)
{
    const TFileStatus Status = ReadFileStatus(Path);
    if (!Status.Exists())
        throw Exception(ProgramMessage("SFileNotFound", {Path}));
    Mode = Status.Mode;
    const QFileInfo Info(LocalText(Path));
    const std::string Name = ExtractFileName(RemoveTrailingDelimiter(Path));
    setWindowTitle(QStringLiteral("Properties of %1").arg(LocalText(Name)));

    auto* Form = new QFormLayout;
    Form->addRow(QStringLiteral("Name:"), Value(LocalText(Name)));
    Form->addRow(QStringLiteral("Folder:"), Value(LocalText(ExtractFileDir(RemoveTrailingDelimiter(Path)))));
    QString Type = Status.IsDirectory() ? QStringLiteral("Folder") : QMimeDatabase().mimeTypeForFile(Info).comment();
    if (Status.Type == TFileType::ftSymlink)
        Type = QStringLiteral("Link to %1").arg(LocalText(SymbolicLinkTarget(Path)));
    Form->addRow(QStringLiteral("Type:"), Value(Type));
    if (!Status.IsDirectory())
        Form->addRow(QStringLiteral("Size:"), Value(QStringLiteral("%1 bytes").arg(QLocale().toString(qulonglong(Status.Size)))));
    Form->addRow(QStringLiteral("Modified:"), Value(TimeText(Info.lastModified())));
    Form->addRow(QStringLiteral("Accessed:"), Value(TimeText(Info.lastRead())));
    Form->addRow(QStringLiteral("Changed:"), Value(TimeText(Info.metadataChangeTime())));
    Form->addRow(QStringLiteral("Owner:"), Value(Info.owner().isEmpty() ? QString::number(Info.ownerId()) : Info.owner()));
    Form->addRow(QStringLiteral("Group:"), Value(Info.group().isEmpty() ? QString::number(Info.groupId()) : Info.group()));

    auto* Permissions = new QGroupBox(QStringLiteral("Permissions"));
    auto* Grid = new QGridLayout(Permissions);
    const QString Who[] = {QStringLiteral("Owner"), QStringLiteral("Group"), QStringLiteral("Others")};
    const QString What[] = {QStringLiteral("Read"), QStringLiteral("Write"),
                            Status.IsDirectory() ? QStringLiteral("Enter") : QStringLiteral("Execute")};
    for (int Column = 0; Column < 3; ++Column)
        Grid->addWidget(new QLabel(What[Column]), 0, Column + 1, Qt::AlignCenter);
    for (int Row = 0; Row < 3; ++Row) {
        Grid->addWidget(new QLabel(Who[Row]), Row + 1, 0);
        for (int Column = 0; Column < 3; ++Column) {
            auto* Box = new QCheckBox;
            const int Bit = 8 - (Row * 3 + Column);
            Box->setChecked(Mode & (1u << Bit));
            Box->setAccessibleName(Who[Row] + u' ' + What[Column]);
            PermissionBoxes[size_t(Row * 3 + Column)] = Box;
            Grid->addWidget(Box, Row + 1, Column + 1, Qt::AlignCenter);
        }
    }
    if (Status.Type == TFileType::ftSymlink)
        Permissions->setEnabled(false);  // a link's own bits mean nothing

    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Form);
    Layout->addWidget(Permissions);
    Layout->addWidget(Buttons);
    setMinimumWidth(380);
}

std::uint32_t TPropertiesForm::ChosenMode() const
{
    std::uint32_t Chosen = Mode & ~0777u;
    for (int Index = 0; Index < 9; ++Index)
        if (PermissionBoxes[size_t(Index)]->isChecked())
            Chosen |= 1u << (8 - Index);
    return Chosen;
}

void TPropertiesForm::Apply()
{
    const std::uint32_t Chosen = ChosenMode();
    if (Chosen != Mode && PermissionBoxes[0]->isEnabled() && PermissionBoxes[0]->parentWidget()->isEnabled())
        SetPermissions(Path, Chosen);
    Mode = Chosen;
}

void ShowProperties(QWidget* Owner, const std::string& Path)
{
    TPropertiesForm Form(Owner, Path);
    if (Form.exec() == QDialog::Accepted)
        Form.Apply();
}

}  // namespace tavrolin
