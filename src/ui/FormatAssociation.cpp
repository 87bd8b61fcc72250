#include "ui/FormatAssociation.h"

#include "platform/FileAssociations.h"
#include "ui/ProgramTexts.h"
#include "ui/StyleForm.h"
#include "ui/Translation.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace tavrolin {

namespace {

// The desktop entry is named after the program, not after the caption's folder title.
const char* const ProgramName = "Tavrolin";

bool EndsExtension(char C) { return C == ' ' || C == ')' || C == ',' || C == ';'; }

class TFormatAssociateForm : public TStyleForm {
    Q_OBJECT
public:
    TFormatAssociateForm(const std::vector<TFormatChoice>& Choices, bool AllowEditAction, bool FirstRun,
                         bool SelectAll);

protected:
    void wheelEvent(QWheelEvent* Event) override;

private:
    void SelectButtonClick(bool Checked);
    void AssociateButtonClick();

    QScrollArea* ScrollBox;
    QCheckBox* DescriptionBox;
    QRadioButton* EditActionButton;
    std::vector<std::pair<QCheckBox*, int>> Boxes;  // check box and its icon index
};

TFormatAssociateForm::TFormatAssociateForm(const std::vector<TFormatChoice>& Choices, bool AllowEditAction,
                                           bool FirstRun, bool SelectAll)
    : TStyleForm(DefaultOwnerWindow(), bcBuiltInCode)
{
    setWindowTitle(ProgramText("SAssociateFormats", {QString::fromLatin1(ProgramName)}));
    auto* Layout = new QVBoxLayout(this);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setFrameShape(QFrame::StyledPanel);
    ScrollBox->setFrameShadow(QFrame::Sunken);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setWidgetResizable(true);
    auto* List = new QWidget(ScrollBox);
    auto* ListLayout = new QVBoxLayout(List);
    ListLayout->setContentsMargins(6, 4, 6, 4);
    ListLayout->setSpacing(6);
    for (const TFormatChoice& Choice : Choices) {
        auto* Box = new QCheckBox(FormatChoiceCaption(Choice), List);
        Box->setChecked(SelectAll || IsAssociatedWith(Choice.Extension, ProgramName));
        ListLayout->addWidget(Box);
        Boxes.emplace_back(Box, Choice.IconIndex);
    }
    ListLayout->addStretch();
    ScrollBox->setWidget(List);
    ScrollBox->setMinimumSize(420, std::min(360, static_cast<int>(Boxes.size()) * 24 + 12));
    Layout->addWidget(ScrollBox, 1);

    auto* Options = new QHBoxLayout;
    auto* OpenActionButton = new QRadioButton(QStringLiteral("Open"), this);
    OpenActionButton->setObjectName(QStringLiteral("OpenActionButton"));
    EditActionButton = new QRadioButton(QStringLiteral("Edit"), this);
    EditActionButton->setObjectName(QStringLiteral("EditActionButton"));
    OpenActionButton->setChecked(!AllowEditAction);
    EditActionButton->setChecked(AllowEditAction);
    OpenActionButton->setVisible(AllowEditAction);
    EditActionButton->setVisible(AllowEditAction);
    DescriptionBox = new QCheckBox(QStringLiteral("Description"), this);
    DescriptionBox->setObjectName(QStringLiteral("DescriptionBox"));
    DescriptionBox->setChecked(true);
    DescriptionBox->setToolTip(
        QStringLiteral("Include format description in file views instead of just \"XYZ File\""));
    Options->addWidget(OpenActionButton);
    Options->addWidget(EditActionButton);
    Options->addWidget(DescriptionBox);
    Options->addStretch();
    auto* AllButton = new QPushButton(QStringLiteral("&Select all"), this);
    AllButton->setObjectName(QStringLiteral("AllButton"));
    auto* NoneButton = new QPushButton(QStringLiteral("&Deselect all"), this);
    NoneButton->setObjectName(QStringLiteral("NoneButton"));
    AllButton->setVisible(Boxes.size() > 1);
    NoneButton->setVisible(Boxes.size() > 1);
    connect(AllButton, &QPushButton::clicked, this, [this] { SelectButtonClick(true); });
    connect(NoneButton, &QPushButton::clicked, this, [this] { SelectButtonClick(false); });
    Options->addWidget(AllButton);
    Options->addWidget(NoneButton);
    Layout->addLayout(Options);

    auto* NoteLabel = new QLabel(
        QStringLiteral("Note that this action cannot be undone, and file format registrations will NOT be "
                       "restored to the previous setting if the program is uninstalled."),
        this);
    NoteLabel->setObjectName(QStringLiteral("NoteLabel"));
    NoteLabel->setWordWrap(true);
    QFont Bold = NoteLabel->font();
    Bold.setBold(true);
    NoteLabel->setFont(Bold);
    Layout->addWidget(NoteLabel);

    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    auto* AssociateButton = new QPushButton(QStringLiteral("&OK"), this);
    AssociateButton->setObjectName(QStringLiteral("AssociateButton"));
    AssociateButton->setToolTip(QStringLiteral("Associate program with selected file formats"));
    AssociateButton->setDefault(true);
    auto* CancelButton = new QPushButton(FirstRun ? QStringLiteral("Skip") : QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(FirstRun ? QStringLiteral("SkipButton") : QStringLiteral("CancelButton"));
    connect(AssociateButton, &QPushButton::clicked, this, [this] { AssociateButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    SetCancelButton(CancelButton);
    Buttons->addWidget(AssociateButton);
    Buttons->addWidget(CancelButton);
    Layout->addLayout(Buttons);
    TranslateForm(this);
}

// Half the wheel delta in pixels: 60 for one notch, upwards for a turn away from the user.
void TFormatAssociateForm::wheelEvent(QWheelEvent* Event)
{
    QScrollBar* Bar = ScrollBox->verticalScrollBar();
    Bar->setValue(Bar->value() - Event->angleDelta().y() / 2);
    Event->accept();
}

void TFormatAssociateForm::SelectButtonClick(bool Checked)
{
    for (auto& [Box, IconIndex] : Boxes)
        Box->setChecked(Checked);
}

void TFormatAssociateForm::AssociateButtonClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        for (auto& [Box, IconIndex] : Boxes) {
            const TFormatChoice Choice = FormatChoiceFromCaption(Box->text(), IconIndex);
            if (Box->isChecked())
                AssociateExtension(Choice.Extension, ProgramName,
                                   DescriptionBox->isChecked() ? Choice.Description : std::string(), IconIndex);
            else if (IsAssociatedWith(Choice.Extension, ProgramName))
                AssociateExtension(Choice.Extension, {});
        }
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    SetModalResult(mrOk);
}

}  // namespace

std::vector<TFormatChoice> ParseFormatList(const std::string& FormatList, const std::vector<int>& IconIndexes)
{
    std::vector<TFormatChoice> Choices;
    std::size_t Start = 0;
    for (std::size_t Index = 0; Start < FormatList.size(); ++Index) {
        std::size_t Bar = FormatList.find('|', Start);
        const std::string Description =
            FormatList.substr(Start, Bar == std::string::npos ? std::string::npos : Bar - Start);
        // Skip the pattern half of the pair.
        Bar = Bar == std::string::npos ? Bar : FormatList.find('|', Bar + 1);
        Start = Bar == std::string::npos ? FormatList.size() : Bar + 1;

        const std::size_t FirstPattern = Description.find("*.");
        if (FirstPattern == std::string::npos || FirstPattern == 0)
            continue;
        const int IconIndex = IconIndexes.empty()
            ? 0
            : IconIndexes[std::min(Index, IconIndexes.size() - 1)];
        const std::string Text = Description.substr(0, FirstPattern - 1);
        for (std::size_t Pattern = FirstPattern; Pattern != std::string::npos;
             Pattern = Description.find("*.", Pattern + 2)) {
            std::size_t End = Pattern + 1;
            while (End < Description.size() && !EndsExtension(Description[End]))
                ++End;
            Choices.push_back({Text, Description.substr(Pattern + 1, End - Pattern - 1), IconIndex});
        }
    }
    return Choices;
}

QString FormatChoiceCaption(const TFormatChoice& Choice)
{
    return QString::fromStdString(Choice.Description + "(*" + Choice.Extension + ")");
}

TFormatChoice FormatChoiceFromCaption(const QString& Caption, int IconIndex)
{
    const std::string Text = Caption.toStdString();
    const std::size_t Open = Text.rfind("(*");
    if (Open == std::string::npos)
        return {Text, {}, IconIndex};
    std::string Description = Text.substr(0, Open);
    if (!Description.empty() && Description.back() == ' ')
        Description.pop_back();
    std::string Extension = Text.substr(Open + 2);
    if (!Extension.empty() && Extension.back() == ')')
        Extension.pop_back();
    return {Description, Extension, IconIndex};
}

bool ShowFormatAssociations(const std::string& FormatList, const std::vector<int>& IconIndexes,
                            bool AllowEditAction, bool FirstRun, bool SelectAll)
{
    const std::vector<TFormatChoice> Choices = ParseFormatList(FormatList, IconIndexes);
    if (Choices.empty())
        return false;
    TFormatAssociateForm Form(Choices, AllowEditAction, FirstRun, SelectAll);
    Form.adjustSize();
    QWidget* Main = ApplicationMainForm();
    if (Main && Main->isVisible() && Main->width() > 0)
        Form.move(Main->frameGeometry().center() - Form.rect().center());
    else
        CenterOnScreen(&Form);
    return Form.ShowModal() == mrOk;
}

}  // namespace tavrolin

#include "FormatAssociation.moc"
