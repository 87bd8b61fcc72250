#include "viewer/FileView.h"

#include "imaging/ImageLoaders.h"
#include "panels/DirectoryView.h"
#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "streams/Streams.h"
#include "ui/MessageDialog.h"
#include "ui/ProgramTexts.h"
#include "ui/Settings.h"
#include "viewer/DirectorySummary.h"
#include "viewer/FindDialog.h"
#include "viewer/HexView.h"
#include "viewer/ImageView.h"
#include "viewer/SyntaxDescription.h"
#include "viewer/TextDecoding.h"
#include "viewer/TextView.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tavrolin {

namespace {

class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

QString Text8(const std::string& Bytes)
{
    return QString::fromUtf8(Bytes.data(), qsizetype(Bytes.size()));
}

int MainFontPointSize()
{
    const QWidget* Main = ApplicationMainForm();
    const int Size = (Main ? Main->font() : QApplication::font()).pointSize();
    return Size > 0 ? Size : 9;
}

}  // namespace

TFileViewFrame::TFileViewFrame(QWidget* Parent, bool InWindow)
    : QWidget(Parent), TopPanel(new QWidget(this)), ToolBar(new QToolBar(TopPanel)), InfoLabel(new QLabel(TopPanel)),
      ViewStack(new QStackedWidget(this)), FileMenu(new QMenu(ProgramText("SViewerFileMenu"), this)),
      Windowed(InWindow), BlankPage(new QWidget(ViewStack)), Hex(new THexView(ViewStack)),
      ImagePage(new TImageView(ViewStack, InWindow))
{
    // The tool panel keeps the colours of buttons whatever the pane's scheme.
    QPalette Buttons = QApplication::palette();
    Buttons.setResolveMask(~QPalette::ResolveMask(0));  // every role set here: the pane's scheme stops at the panel
    TopPanel->setPalette(Buttons);
    TopPanel->setAutoFillBackground(true);
    auto* TopLayout = new QVBoxLayout(TopPanel);
    TopLayout->setContentsMargins(2, 0, 2, 2);
    TopLayout->setSpacing(0);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar->setIconSize(QSize(16, 16));
    TopLayout->addWidget(ToolBar);
    TopLayout->addWidget(InfoLabel);
    InfoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    TopPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TopPanel, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& Point) { FileMenu->exec(TopPanel->mapToGlobal(Point)); });
    ViewStack->addWidget(BlankPage);
    ViewStack->addWidget(Hex);
    ViewStack->addWidget(ImagePage);
    ImagePage->SetInfo = [this](const QString& Info) { InfoLabel->setText(Info); };
    ImagePage->Shown = [this] {
        ResetView();
        ViewStack->setCurrentWidget(ImagePage);
        UpdateActions(vkImage);
        SetNextPriorEnabled(true);
    };
    ImagePage->Failed = [this](const QString& Message) {
        ShowTextOrHex();
        InfoLabel->setText(Message);
        SetNextPriorEnabled(true);
    };
    ImagePage->Panel = [this] { return Followed.data(); };
    ImagePage->Renamed = [this](const std::string& NewName) { ShownFile = NewName; };
    ImagePage->Reload = [this] { ShowFile(ShownFile); };
    ImagePage->SetFullScreen = [this](bool On) {
        TopPanel->setVisible(!On);
        if (On)
            window()->showFullScreen();
        else
            window()->showNormal();
    };
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(TopPanel);
    Layout->addWidget(ViewStack, 1);
    CreateActions();
    UpdateActions(vkNone);
}

TFileViewFrame::~TFileViewFrame()
{
    if (Followed)
        Followed->AttachViewer(nullptr);
}

QAction* TFileViewFrame::NewAction(const QString& Caption, const QString& Key, bool WindowOnly)
{
    auto* Action = new QAction(Caption, this);
    Action->setToolTip(QString(Caption).remove(u'&'));
    if (!Key.isEmpty() && (Windowed || !WindowOnly)) {
        Action->setShortcut(QKeySequence(Key));
        Action->setShortcutContext(Windowed ? Qt::WindowShortcut : Qt::WidgetWithChildrenShortcut);
    }
    addAction(Action);
    return Action;
}

void TFileViewFrame::CreateActions()
{
    auto Guarded = [this](QAction* Action, std::function<void()> Work) {
        connect(Action, &QAction::triggered, this, [this, Work = std::move(Work)] {
            try {
                Work();
            } catch (const std::exception& Error) {
                Report(Error);
            }
        });
    };
    HexViewAction = NewAction(ProgramText("SViewAsHex"), QString(), false);
    HexViewAction->setCheckable(true);
    Guarded(HexViewAction, [this] { HexViewActionExecute(); });
    WordWrapAction = NewAction(ProgramText("SWordWrap"), QStringLiteral("Ctrl+W"), false);
    WordWrapAction->setCheckable(true);
    connect(WordWrapAction, &QAction::toggled, this, [this](bool On) {
        if (Text)
            Text->SetWordWrap(On);
    });
    FindTextAction = NewAction(ProgramText("SFindText"), QStringLiteral("Ctrl+F"), false);
    Guarded(FindTextAction, [this] { FindTextActionExecute(); });
    OpenAction = NewAction(ProgramText("SOpenInDefaultProgram"), QString(), false);
    Guarded(OpenAction, [this] {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(Text8(ShownFile))))
            throw Exception(ProgramMessage("SNoProgramFor", {ShownFile}));
    });
    DecodeUTF8Item = new QAction(ProgramText("SDecodeUTF8"), this);
    DecodeUTF8Item->setCheckable(true);
    DecodeUTF8Item->setChecked(ProgramSetup() && ProgramSetup()->ReadBoolDef(QStringLiteral("DecodeUTF8"), false));
    Guarded(DecodeUTF8Item, [this] {
        if (ProgramSetup())
            ProgramSetup()->WriteBool(QStringLiteral("DecodeUTF8"), DecodeUTF8Item->isChecked());
        ShowFile(ShownFile);
    });

    CloseAction1 = NewAction(QString(), QStringLiteral("Ctrl+O"), true);
    CloseAction2 = NewAction(QString(), QStringLiteral("Esc"), true);
    for (QAction* Close : {CloseAction1, CloseAction2})
        connect(Close, &QAction::triggered, this, &TFileViewFrame::CloseRequested);
    ReloadAction = NewAction(QString(), QStringLiteral("F5"), true);
    Guarded(ReloadAction, [this] { ShowFile(ShownFile); });
    FullScreenAction = NewAction(QString(), QStringLiteral("F11"), true);
    if (Windowed)
        FullScreenAction->setShortcuts({QKeySequence(QStringLiteral("F11")), QKeySequence(QStringLiteral("Alt+Return"))});
    Guarded(FullScreenAction, [this] { FullScreenActionExecute(); });
    DeleteAction = NewAction(ProgramText("SViewerDelete"), QStringLiteral("Del"), true);
    Guarded(DeleteAction, [this] { DeleteActionExecute(); });
    const std::pair<QAction**, std::pair<const char*, int>> Flips[] = {
        {&NextAction1, {"PgDown", 1}},         {&NextAction2, {"Ctrl+Down", 1}},
        {&PriorAction1, {"PgUp", -1}},         {&PriorAction2, {"Ctrl+Up", -1}},
        {&LastAction, {"Ctrl+PgDown", 10000000}}, {&FirstAction, {"Ctrl+PgUp", -10000000}}};
    for (const auto& [Field, KeyAndTag] : Flips) {
        *Field = NewAction(QString(), QString::fromLatin1(KeyAndTag.first), true);
        const int Tag = KeyAndTag.second;
        Guarded(*Field, [this, Tag] { FlipActionExecute(Tag); });
    }

    for (QAction* Action : {HexViewAction, WordWrapAction, FindTextAction}) {
        // Each button sits in its own slot, so hiding the button leaves the menus alone.
        auto* Button = new QToolButton(ToolBar);
        Button->setDefaultAction(Action);
        Button->setAutoRaise(true);
        Button->setFocusPolicy(Qt::NoFocus);
        ToolSlots.emplace_back(Action, ToolBar->addWidget(Button));
    }
    FileMenu->addAction(HexViewAction);
    FileMenu->addAction(WordWrapAction);
    FileMenu->addAction(FindTextAction);
    FileMenu->addSeparator();
    FileMenu->addAction(OpenAction);
    ImagePage->AddToolButtons(ToolBar);
    ImagePage->ImageMenu->addAction(OpenAction);
    ImagePage->ImageMenu->setDefaultAction(OpenAction);
}

void TFileViewFrame::Report(const std::exception& Error)
{
    if (dynamic_cast<const EAbort*>(&Error))
        return;
    MessageDialog(QString::fromUtf8(Error.what()), mtError, mbOKOnly);
}

void TFileViewFrame::UpdateActions(TFileViewKind NewKind)
{
    Kind = NewKind;
    const bool Shown = Kind != vkNone;
    HexViewAction->setEnabled((Kind == vkHex || Kind == vkText || Kind == vkImage || Kind == vkMetafile) && !ForcedHex);
    HexViewAction->setChecked(Kind == vkHex);
    WordWrapAction->setEnabled(Kind == vkText);
    FindTextAction->setEnabled(Kind == vkText || Kind == vkDirectory);
    OpenAction->setEnabled(Shown);
    for (QAction* Action : {CloseAction1, CloseAction2, ReloadAction, FullScreenAction})
        Action->setEnabled(Windowed);
    DeleteAction->setEnabled(Windowed && Followed);
    for (QAction* Action : {NextAction2, PriorAction2, LastAction, FirstAction})
        Action->setEnabled(Windowed && Followed);
    // A button shows only while its action applies to the file shown.
    for (const auto& [Action, Slot] : ToolSlots)
        Slot->setVisible(Action->isEnabled());
    ImagePage->UpdateActions(Kind);
}

void TFileViewFrame::SetNextPriorEnabled(bool Enabled)
{
    for (QAction* Action : {NextAction1, PriorAction1})
        Action->setEnabled(Enabled && Windowed && Followed);
}

TDirectoryFrame* TFileViewFrame::FollowedPanel() const
{
    return Followed.data();
}

void TFileViewFrame::SetFollowedPanel(TDirectoryFrame* Panel)
{
    Followed = Panel;
    UpdateActions(Kind);
    SetNextPriorEnabled(true);
}

void TFileViewFrame::ResetView()
{
    ImagePage->Cancel();
    HexStream.reset();
    Hex->Clear();
    ViewStack->setCurrentWidget(BlankPage);
    if (Text) {
        Text->hide();
        Text->deleteLater();
        Text = nullptr;
    }
    ForcedHex = false;
    UpdateActions(vkNone);
}

void TFileViewFrame::ShowFile(const std::string& FileName, const QString& DirectoryInfo, const std::string& PrefetchName)
{
    // Called from the panel's signals: nothing may leave towards the event loop.
    try {
        ShowFileUnguarded(FileName, DirectoryInfo, PrefetchName);
    } catch (const std::exception& Error) {
        ResetView();
        InfoLabel->setText(QString::fromUtf8(Error.what()));
        SetNextPriorEnabled(true);
    }
}

void TFileViewFrame::ShowFileUnguarded(const std::string& FileName, const QString& DirectoryInfo,
                                       const std::string& PrefetchName)
{
    if (!DirectoryInfo.isEmpty()) {
        ResetView();
        if (Windowed) {
            emit CaptionChanged(Text8(FileName));
            InfoLabel->setText(DirectoryInfo);
        } else {
            InfoLabel->setText(DirectoryInfo + QStringLiteral(": ") + Text8(FileName));
        }
        SetNextPriorEnabled(true);
        ShownFile = FileName;
        ShowDirectory();
        return;
    }
    SetNextPriorEnabled(false);
    if (Windowed)
        emit CaptionChanged(Text8(FileName));
    InfoLabel->setText(ProgramText("SLoading"));
    // Reloading the text shown keeps the caret.
    const bool SameFile = FileName == ShownFile && Kind == vkText && Text;
    const int Caret = SameFile ? Text->textCursor().position() : 0;
    ShownFile = FileName;
    const TViewChoice Choice = ChooseView(FileName);
    if (Choice.Kind == vkNone) {
        ResetView();
        InfoLabel->setText(QString::fromStdString(Choice.Error));
        SetNextPriorEnabled(true);
        return;
    }
    if (Choice.Kind == vkDirectory) {
        ResetView();
        InfoLabel->setText(ProgramText("SFolderType"));
        ShowDirectory();
        SetNextPriorEnabled(true);
        return;
    }
    if (Choice.Kind == vkImage) {
        // The picture arrives later; the previous view stays until then.
        ImagePage->ShowImage(FileName, PrefetchName);
        return;
    }
    // Metafiles are shown as text or hex until a metafile view takes them.
    ShowTextOrHex();
    SetNextPriorEnabled(true);
    if (SameFile && Caret > 0 && Text) {
        QTextCursor Cursor = Text->textCursor();
        Cursor.setPosition(std::min(Caret, Text->document()->characterCount() - 1));
        Text->setTextCursor(Cursor);
        Text->ensureCursorVisible();
    }
}

void TFileViewFrame::FileChangedOnDisk()
{
    if (Kind == vkHex || Kind == vkImage) {
        ShowFile(ShownFile);
        return;
    }
    if (Kind == vkText) {
        try {
            if (ReadFileStatus(ShownFile).Size >= 16384)
                return;
        } catch (const std::exception&) {
            // ShowFile reports what is wrong with the file.
        }
        ShowFile(ShownFile);
    }
}

void TFileViewFrame::ShowTextOrHex()
{
    ResetView();
    repaint();
    TWaitCursor Busy;
    TViewChoice Choice;
    try {
        HexStream = std::make_unique<TFileStream>(ShownFile, faRead | faShareRead | faShareWrite);
        HexStream->SetStrict(false);
        unsigned char Probe[ProbeSize];
        const int64_t Count = HexStream->Read(Probe, ProbeSize);
        HexStream->Seek(0);
        Choice = ChooseTextOrHex(Probe, size_t(std::max<int64_t>(Count, 0)), uint64_t(HexStream->Size()));
    } catch (const std::exception& Error) {
        HexStream.reset();
        InfoLabel->setText(ProgramText("SUnableToOpen", {QString::fromUtf8(Error.what())}));
        return;
    }
    if (Choice.Kind == vkHex) {
        ForcedHex = true;
        ShowHex();
    } else {
        ShowText(Choice.Encoding);
    }
}

void TFileViewFrame::ShowHex()
{
    UpdateActions(vkHex);
    TFileStream* Stream = HexStream.get();
    const uint64_t Size = Stream ? uint64_t(Stream->Size()) : 0;
    Hex->SetColors(ViewStack->palette().color(QPalette::Text), ViewStack->palette().color(QPalette::Base));
    Hex->SetSource(Size, [Stream](uint64_t Offset, unsigned char* Buffer, int64_t Count) -> int64_t {
        // A file that shrank or cannot be read any more paints fewer lines.
        try {
            Stream->Seek(int64_t(Offset));
            return std::max<int64_t>(Stream->Read(Buffer, Count), 0);
        } catch (const std::exception&) {
            return 0;
        }
    });
    ViewStack->setCurrentWidget(Hex);
    InfoLabel->clear();
    if (ViewStack->isVisible())
        Hex->setFocus();
}

void TFileViewFrame::CreateTextBox(bool Rich)
{
    if (Text)
        Text->deleteLater();
    Text = new TTextBox(ViewStack, Rich, MainFontPointSize() + 2);
    Text->SetWordWrap(WordWrapAction->isChecked());
    Text->PopupMenu->addSeparator();
    Text->PopupMenu->addAction(DecodeUTF8Item);
    Text->PopupMenu->addAction(ProgramText("SViewerFind"), QKeySequence(QStringLiteral("F3")), this,
                               [this] { FindNextItemClick(); });
    Text->OnCaretLine = [this](int Line) { InfoLabel->setText(ProgramText("SLineN", {QString::number(Line)})); };
    ViewStack->addWidget(Text);
    ViewStack->setCurrentWidget(Text);
    if (isVisible() && (isActiveWindow() || hasFocus()))
        Text->setFocus();
}

void TFileViewFrame::ShowText(TTextEncoding Encoding)
{
    UpdateActions(vkText);
    const uint64_t Size = uint64_t(HexStream->Size());
    if (Size > MaxTextFileSize) {
        ForcedHex = true;
        ShowHex();
        return;
    }
    std::string Bytes(size_t(Size), '\0');
    const int64_t Got = HexStream->Read(Bytes.data(), int64_t(Size));
    Bytes.resize(size_t(std::max<int64_t>(Got, 0)));
    HexStream.reset();
    DecodeUTF8Item->setVisible(Encoding == TTextEncoding::teNone);
    const QString Decoded = DecodeViewerText(Bytes, Encoding, DecodeUTF8Item->isChecked());
    const bool Rich = Decoded.size() < MaxColoredTextLength;
    CreateTextBox(Rich);
    Text->setPlainText(JoinViewerLines(Decoded));
    InfoLabel->setText(Encoding == TTextEncoding::teNone ? QString() : QStringLiteral("Unicode"));
    if (Rich)
        Text->StartHighlighter(
            FindSyntaxDescription(TSyntaxFolders::Program(), QString::fromStdString(GetFileExtension(ShownFile))));
}

void TFileViewFrame::ShowDirectory()
{
    QStringList Lines;
    try {
        Lines = DirectorySummaryLines(ShownFile, QLocale::system().groupSeparator());
    } catch (const std::exception& Error) {
        InfoLabel->setText(ProgramText("SUnableToOpen", {QString::fromUtf8(Error.what())}));
        return;
    }
    CreateTextBox(false);
    Text->setPlainText(Lines.join(u'\n'));
    UpdateActions(vkDirectory);
}

TTextBox* TFileViewFrame::CreateTextOnly()
{
    ResetView();
    TopPanel->hide();
    CreateTextBox(false);
    UpdateActions(vkText);
    return Text;
}

void TFileViewFrame::HexViewActionExecute()
{
    if (Kind == vkHex) {
        ShowFile(ShownFile);
        return;
    }
    ResetView();
    try {
        HexStream = std::make_unique<TFileStream>(ShownFile, faRead | faShareRead | faShareWrite);
        HexStream->SetStrict(false);
    } catch (const std::exception& Error) {
        HexStream.reset();
        InfoLabel->setText(ProgramText("SUnableToOpen", {QString::fromUtf8(Error.what())}));
        return;
    }
    ShowHex();
}

void TFileViewFrame::FindTextActionExecute()
{
    if (!Text)
        return;
    if (!FindDialog) {
        FindDialog = new TFindDialog(window());
        FindDialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(FindDialog, &TFindDialog::FindNext, this, [this] { FindDialogFind(); });
        // While the dialog is open, F3 in the text means "find next", not "View...".
        connect(FindDialog, &QObject::destroyed, this, [this] {
            if (Text)
                Text->FindNextKey = nullptr;
        });
    }
    Text->FindNextKey = [this] { return FindNextItemClick(); };
    FindDialog->SetWholeWordEnabled(Text->IsRich());
    Text->SearchPosition = 0;
    const QString Selected = Text->textCursor().selectedText();
    if (!Selected.isEmpty() && Selected.size() < 100)
        FindDialog->SetFindText(Selected);
    FindDialog->show();
    FindDialog->raise();
    FindDialog->activateWindow();
}

bool TFileViewFrame::FindNextItemClick()
{
    if (LastFindText.isEmpty() || !FindDialog) {
        FindTextActionExecute();
        return true;
    }
    FindDialogFind();
    return true;
}

void TFileViewFrame::FindDialogFind()
{
    if (!Text || !FindDialog)
        return;
    LastFindText = FindDialog->FindText();
    if (!Text->FindNext(LastFindText, FindDialog->MatchCase(), FindDialog->WholeWord()))
        MessageDialog(ProgramText("STextNotFound"), mtInformation, mbOKOnly);
}

void TFileViewFrame::FlipActionExecute(int Tag)
{
    if (!Followed || Followed->FileListView->Model().Count() == 0)
        return;
    Followed->FocusStep(Tag, false);
}

void TFileViewFrame::DeleteActionExecute()
{
    if (!Followed)
        return;
    Followed->MarkAll(false);
    Followed->DeleteItems(true);
    window()->raise();
    window()->activateWindow();
}

void TFileViewFrame::FullScreenActionExecute()
{
    QWidget* Window = window();
    if (Window->isFullScreen()) {
        Window->showNormal();
        if (SavedBounds.isValid())
            Window->setGeometry(SavedBounds);
        SavedBounds = QRect();
        TopPanel->setPalette(SavedTopPalette);
        ViewStack->setPalette(SavedViewPalette);
    } else {
        // A text keeps the window's bounds; everything else comes back to where it was.
        if (Kind != vkText)
            SavedBounds = Window->geometry();
        SavedTopPalette = TopPanel->palette();
        SavedViewPalette = ViewStack->palette();
        QPalette Top = SavedTopPalette;
        for (const auto Role : {QPalette::Window, QPalette::Button})
            Top.setColor(Role, QColor(64, 64, 64));
        for (const auto Role : {QPalette::WindowText, QPalette::ButtonText})
            Top.setColor(Role, Qt::gray);
        TopPanel->setPalette(Top);
        QPalette View = SavedViewPalette;
        for (const auto Role : {QPalette::Window, QPalette::Base})
            View.setColor(Role, Qt::black);
        View.setColor(QPalette::Text, Qt::gray);
        ViewStack->setPalette(View);
        Window->showFullScreen();
    }
    Hex->SetColors(ViewStack->palette().color(QPalette::Text), ViewStack->palette().color(QPalette::Base));
    if (Text)
        Text->setFocus();
}

void TFileViewFrame::wheelEvent(QWheelEvent* Event)
{
    // Nothing shown or a picture: the wheel steps through the panel's files.
    if (Windowed && (Kind == vkNone || Kind == vkImage || Kind == vkMetafile) && Followed) {
        FlipActionExecute(Event->angleDelta().y() < 0 ? 1 : -1);
        Event->accept();
        return;
    }
    QWidget::wheelEvent(Event);
}

TFileViewForm::TFileViewForm(QWidget* Owner) : TStyleForm(Owner, bcBuiltInCode), Frame(new TFileViewFrame(this, true))
{
    setWindowFlags(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(Frame);
    connect(Frame, &TFileViewFrame::CaptionChanged, this, &QWidget::setWindowTitle);
    connect(Frame, &TFileViewFrame::CloseRequested, this, &QWidget::close);
}

TFileViewForm* CreateTextWindow(const QString& Caption)
{
    auto* Form = new TFileViewForm(ApplicationMainForm());
    Form->setWindowTitle(Caption);
    Form->Frame->CreateTextOnly();
    return Form;
}

TFileViewForm* ShowTextWindow(const QString& Caption, const QString& Text)
{
    TFileViewForm* Form = CreateTextWindow(Caption);
    Form->Frame->TextBox()->setPlainText(Text);
    if (const QWidget* Main = ApplicationMainForm())
        Form->setGeometry(Main->geometry());
    Form->show();
    return Form;
}

}  // namespace tavrolin
