#include "ui/MessageDialog.h"

#include "ui/DialogUnits.h"
#include "ui/ProgramTexts.h"
#include "ui/ProgressIndicator.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <array>

namespace tavrolin {

namespace {

struct TButtonKind {
    const char* Symbol;  // of the program's text table
    int ModalResult;
};

constexpr std::array<TButtonKind, MsgDlgButtonCount> ButtonKinds{{
    {"SMsgDlgYes", mrYes}, {"SMsgDlgNo", mrNo}, {"SMsgDlgYesToAll", mrYesToAll}, {"SMsgDlgNoToAll", mrNoToAll},
    {"SMsgDlgAll", mrAll}, {"SMsgDlgOK", mrOk}, {"SMsgDlgRetry", mrRetry}, {"SMsgDlgIgnore", mrIgnore},
    {"SMsgDlgAbort", mrAbort}, {"SCancel", mrCancel}, {"SMsgDlgHelp", mrNone},
}};

QString ButtonCaption(int Button)
{
    return ProgramText(ButtonKinds[Button].Symbol);
}

QString TypeCaption(TMsgDlgType Type)
{
    switch (Type) {
    case mtWarning: return ProgramText("SMsgDlgWarning");
    case mtError: return ProgramText("SMsgDlgError");
    case mtInformation: return ProgramText("SMsgDlgInformation");
    case mtConfirmation: return ProgramText("SMsgDlgConfirm");
    case mtCustom: break;
    }
    return ApplicationTitle();
}

QIcon TypeIcon(TMsgDlgType Type)
{
    QStyle* Style = QApplication::style();
    switch (Type) {
    case mtWarning: return Style->standardIcon(QStyle::SP_MessageBoxWarning);
    case mtError: return Style->standardIcon(QStyle::SP_MessageBoxCritical);
    case mtInformation: return Style->standardIcon(QStyle::SP_MessageBoxInformation);
    case mtConfirmation: return Style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case mtCustom: break;
    }
    return {};
}

QFont MessageFont()
{
    return QApplication::font("QMessageBox");
}

// Standard caption widths are measured once per run.
int StandardCaptionWidth(int Button, const QFontMetrics& Metrics)
{
    static std::array<int, MsgDlgButtonCount> Widths = [] {
        std::array<int, MsgDlgButtonCount> Unmeasured{};
        Unmeasured.fill(-1);
        return Unmeasured;
    }();
    if (Widths[Button] < 0)
        Widths[Button] = Metrics.horizontalAdvance(PlainCaption(ButtonCaption(Button)));
    return Widths[Button];
}

// Lays out icon, message and buttons; ButtonWidth comes from the caller's rule.
void LayOut(TMessageForm& Form, const QString& Message, TMsgDlgType Type, int ButtonWidth)
{
    const TDialogUnits Units(Form.font());
    const int MarginX = Units.X(8), MarginY = Units.Y(8);
    const int IconGapX = Units.X(10), IconGapY = Units.Y(10);
    const int ButtonHeight = Units.Y(14), ButtonGap = Units.X(4);
    constexpr int IconSize = 32;

    QScreen* Screen = QGuiApplication::primaryScreen();
    const int WrapWidth = Screen ? Screen->geometry().width() / 2 : 640;
    const QRect TextRect = QFontMetrics(Form.font()).boundingRect(
        QRect(0, 0, WrapWidth, 0), Qt::TextWordWrap | Qt::TextExpandTabs, Message);

    const QIcon Icon = TypeIcon(Type);
    int BlockWidth = TextRect.width(), BlockHeight = TextRect.height();
    int TextLeft = MarginX;
    if (!Icon.isNull()) {
        auto* IconLabel = new QLabel(&Form);
        IconLabel->setPixmap(Icon.pixmap(IconSize, IconSize));
        IconLabel->setGeometry(MarginX, MarginY, IconSize, IconSize);
        BlockWidth += IconGapX + IconSize;
        BlockHeight = std::max(BlockHeight, IconSize);
        TextLeft += IconSize + IconGapX;
    }
    auto* Text = new QLabel(&Form);
    Text->setObjectName(QStringLiteral("Message"));
    Text->setTextFormat(Qt::PlainText);
    Text->setWordWrap(true);
    Text->setText(Message);
    Text->setGeometry(TextLeft, MarginY, TextRect.width() + 1, TextRect.height());

    const int Count = static_cast<int>(Form.Buttons.size());
    const int GroupWidth = Count * ButtonWidth + std::max(0, Count - 1) * ButtonGap;
    const int ClientWidth = std::max(BlockWidth, GroupWidth) + 2 * MarginX;
    const int ClientHeight = BlockHeight + ButtonHeight + IconGapY + 2 * MarginY;
    int X = (ClientWidth - GroupWidth) / 2;
    const int Y = MarginY + BlockHeight + IconGapY;
    for (QPushButton* Button : Form.Buttons) {
        Button->setGeometry(X, Y, ButtonWidth, ButtonHeight);
        X += ButtonWidth + ButtonGap;
    }
    Form.setFixedSize(ClientWidth, ClientHeight);
    Form.setWindowTitle(TypeCaption(Type));
    Form.Message = Message;
    if (Form.DefaultButton) {
        Form.DefaultButton->setDefault(true);
        Form.DefaultButton->setFocus();
    }
}

QPushButton* AddButton(TMessageForm& Form, const QString& Caption, int ModalResult)
{
    auto* Button = new QPushButton(Caption, &Form);
    Form.Buttons.push_back(Button);
    QObject::connect(Button, &QPushButton::clicked, &Form, [&Form, ModalResult] {
        if (ModalResult != mrNone)
            Form.SetModalResult(ModalResult);
    });
    return Button;
}

}  // namespace

TMessageForm::TMessageForm(QWidget* Owner) : TStyleForm(Owner)
{
    setFont(MessageFont());
    UseThemedBackground = true;
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
}

namespace {

// A question asked during an operation belongs to its progress window, which the user is
// looking at (the main window is disabled meanwhile).
QWidget* QuestionOwner()
{
    TProgressForm* Progress = TProgressForm::Running();
    if (Progress && Progress->isVisible())
        return Progress;
    return DefaultOwnerWindow();
}

// Centred over the progress window of a running operation, else on the screen.
void PlaceQuestion(QWidget* Form)
{
    TProgressForm* Progress = TProgressForm::Running();
    if (!Progress || !Progress->isVisible() || Form->parentWidget() != Progress) {
        CenterOnScreen(Form);
        return;
    }
    const QRect Over = Progress->frameGeometry();
    const QSize Size = Form->frameGeometry().size().expandedTo(Form->size());
    QPoint Corner(Over.center().x() - Size.width() / 2, Over.center().y() - Size.height() / 2);
    if (const QScreen* Screen = Progress->screen()) {
        const QRect Area = Screen->availableGeometry();
        Corner.setX(std::clamp(Corner.x(), Area.left(), std::max(Area.left(), Area.right() - Size.width())));
        Corner.setY(std::clamp(Corner.y(), Area.top(), std::max(Area.top(), Area.bottom() - Size.height())));
    }
    Form->move(Corner);
}

}  // namespace

std::unique_ptr<TMessageForm> CreateMessageForm(const QString& Message, TMsgDlgType Type, TMsgDlgButtons Buttons)
{
    auto Form = std::make_unique<TMessageForm>(QuestionOwner());
    const QFontMetrics Metrics(Form->font());
    const TDialogUnits Units(Form->font());
    int ButtonWidth = Units.X(50);
    std::array<QPushButton*, MsgDlgButtonCount> ByKind{};
    for (int Kind = 0; Kind < MsgDlgButtonCount; ++Kind) {
        if (!(Buttons & (1u << Kind)))
            continue;
        ButtonWidth = std::max(ButtonWidth, StandardCaptionWidth(Kind, Metrics) + 8);
        ByKind[Kind] = AddButton(*Form, ButtonCaption(Kind), ButtonKinds[Kind].ModalResult);
    }
    // There is no help system to show a topic in.
    if (ByKind[mbHelp])
        ByKind[mbHelp]->setEnabled(false);
    Form->DefaultButton = ByKind[mbOK] ? ByKind[mbOK] : ByKind[mbYes] ? ByKind[mbYes] : ByKind[mbRetry];
    Form->SetCancelButton(ByKind[mbCancel] ? ByKind[mbCancel] : ByKind[mbNo] ? ByKind[mbNo] : ByKind[mbOK]);
    LayOut(*Form, Message, Type, ButtonWidth);
    return Form;
}

std::unique_ptr<TMessageForm> CreateCustomButtonForm(const QString& Message, TMsgDlgType Type,
                                                     const QStringList& Captions, int CancelNumber)
{
    auto Form = std::make_unique<TMessageForm>(QuestionOwner());
    const QFontMetrics Metrics(Form->font());
    int ButtonWidth = TDialogUnits(Form->font()).X(50);
    for (qsizetype Index = 0; Index < Captions.size(); ++Index) {
        ButtonWidth = std::max(ButtonWidth, Metrics.horizontalAdvance(PlainCaption(Captions[Index])) + 8);
        AddButton(*Form, Captions[Index], -static_cast<int>(Index + 1));
    }
    if (!Form->Buttons.empty()) {
        Form->DefaultButton = Form->Buttons.front();
        const int Count = static_cast<int>(Form->Buttons.size());
        Form->SetCancelButton(Form->Buttons[std::clamp(CancelNumber, 1, Count) - 1]);
    }
    LayOut(*Form, Message, Type, ButtonWidth);
    return Form;
}

int MessageDialogPos(const QString& Message, TMsgDlgType Type, TMsgDlgButtons Buttons, int /*HelpContext*/,
                     int X, int Y)
{
    auto Form = CreateMessageForm(Message, Type, Buttons);
    PlaceQuestion(Form.get());
    if (X >= 0 || Y >= 0)
        Form->move(X >= 0 ? X : Form->x(), Y >= 0 ? Y : Form->y());
    return Form->ShowModal();
}

int MessageDialog(const QString& Message, TMsgDlgType Type, TMsgDlgButtons Buttons, int HelpContext)
{
    return MessageDialogPos(Message, Type, Buttons, HelpContext, -1, -1);
}

int CustomButtonDialog(const QString& Message, TMsgDlgType Type, const QStringList& Captions, int CancelNumber)
{
    auto Form = CreateCustomButtonForm(Message, Type, Captions, CancelNumber);
    PlaceQuestion(Form.get());
    const int Result = Form->ShowModal();
    return Result < 0 ? -Result : 0;
}

void ShowMessageBox(const QString& Message)
{
    MessageDialog(Message, mtCustom, mbOKOnly, 0);
}

}  // namespace tavrolin
