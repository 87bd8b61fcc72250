#include "panels/PropertiesForm.h"

#include "panels/DirectoryViewUtils.h"
#include "platform/FileSystem.h"
#include "ui/ProgramTexts.h"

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
#include <QPushButton>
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
    setWindowTitle(ProgramText("SPropertiesOf", {LocalText(Name)}));

    auto* Form = new QFormLayout;
    Form->addRow(ProgramText("SPropName"), Value(LocalText(Name)));
    Form->addRow(ProgramText("SPropFolder"), Value(LocalText(ExtractFileDir(RemoveTrailingDelimiter(Path)))));
    QString Type = Status.IsDirectory() ? ProgramText("SPropFolderType") : QMimeDatabase().mimeTypeForFile(Info).comment();
    if (Status.Type == TFileType::ftSymlink)
        Type = ProgramText("SPropLinkTo", {LocalText(SymbolicLinkTarget(Path))});
    Form->addRow(ProgramText("SPropType"), Value(Type));
    if (!Status.IsDirectory())
        Form->addRow(ProgramText("SPropSize"), Value(ProgramText("SPropBytes", {QLocale().toString(qulonglong(Status.Size))})));
    Form->addRow(ProgramText("SPropModified"), Value(TimeText(Info.lastModified())));
    Form->addRow(ProgramText("SPropAccessed"), Value(TimeText(Info.lastRead())));
    Form->addRow(ProgramText("SPropChanged"), Value(TimeText(Info.metadataChangeTime())));
    Form->addRow(ProgramText("SPropOwner"), Value(Info.owner().isEmpty() ? QString::number(Info.ownerId()) : Info.owner()));
    Form->addRow(ProgramText("SPropGroup"), Value(Info.group().isEmpty() ? QString::number(Info.groupId()) : Info.group()));

    auto* Permissions = new QGroupBox(ProgramText("SPropPermissions"));
    auto* Grid = new QGridLayout(Permissions);
    const QString Who[] = {ProgramText("SPropOwnerColumn"), ProgramText("SPropGroupColumn"), ProgramText("SPropOthers")};
    const QString What[] = {ProgramText("SPropRead"), ProgramText("SPropWrite"),
                            Status.IsDirectory() ? ProgramText("SPropEnter") : ProgramText("SPropExecute")};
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
    Buttons->button(QDialogButtonBox::Ok)->setText(ProgramText("SMsgDlgOK"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(ProgramText("SCancel"));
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
