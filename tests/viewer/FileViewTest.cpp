#include "panels/DirectoryView.h"
#include "support/TempDir.h"
#include "viewer/FileView.h"
#include "viewer/HexView.h"
#include "viewer/TextView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextLayout>

#include <sys/stat.h>

#include <fstream>

namespace tavrolin {
namespace {

using test::TTempDir;

TEST(FileViewFrame, ShowsEachKindWithItsActions)
{
    TTempDir Folder;
    const std::string Text = Folder.WriteFile("a.txt", "one\r\ntwo\rthree\n").string();
    const std::string Binary = Folder.WriteFile("b.bin", std::string("ab\0cd", 5)).string();
    const std::string Big = (Folder / "big.txt").string();
    std::ofstream(Big, std::ios::binary) << std::string(5 << 20, 'x');
    const auto Fifo = Folder / "pipe";
    ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);

    TFileViewFrame Frame(nullptr, true);
    Frame.ShowFile(Text);
    ASSERT_EQ(Frame.ViewKind(), vkText);
    ASSERT_TRUE(Frame.TextBox());
    EXPECT_EQ(Frame.TextBox()->document()->blockCount(), 3);
    EXPECT_EQ(Frame.TextBox()->document()->findBlockByNumber(1).text(), QStringLiteral("two"));
    EXPECT_TRUE(Frame.HexViewAction->isEnabled());
    EXPECT_TRUE(Frame.WordWrapAction->isEnabled());

    // "View as hex data" twice comes back to the text.
    Frame.HexViewAction->trigger();
    EXPECT_EQ(Frame.ViewKind(), vkHex);
    EXPECT_TRUE(Frame.HexViewAction->isChecked());
    EXPECT_EQ(Frame.HexView()->LineCount(), 1u);
    Frame.HexViewAction->trigger();
    EXPECT_EQ(Frame.ViewKind(), vkText);

    for (const std::string& Path : {Binary, Big}) {
        Frame.ShowFile(Path);
        EXPECT_EQ(Frame.ViewKind(), vkHex) << Path;
        EXPECT_FALSE(Frame.HexViewAction->isEnabled()) << Path;
        EXPECT_FALSE(Frame.WordWrapAction->isEnabled());
    }
    Frame.ShowFile(Fifo.string());
    EXPECT_EQ(Frame.ViewKind(), vkNone);
    EXPECT_EQ(Frame.InfoLabel->text(), QStringLiteral("Not a regular file"));

    Frame.ShowFile(Folder.Path().string(), QStringLiteral("Folder"));
    EXPECT_EQ(Frame.ViewKind(), vkDirectory);
    const QString Listing = Frame.TextBox()->toPlainText();
    EXPECT_TRUE(Listing.startsWith(QStringLiteral("a.txt"))) << Listing.toStdString();
    EXPECT_TRUE(Frame.FindTextAction->isEnabled());
}

TEST(TextBox, FindWrapsAroundAfterTheLastMatch)
{
    TTextBox Box(nullptr, true, 10);
    Box.setPlainText(QStringLiteral("Alpha beta\nalphabet ALPHA"));
    EXPECT_TRUE(Box.FindNext(QStringLiteral("alpha"), false, false));
    EXPECT_EQ(Box.textCursor().selectionStart(), 0);
    EXPECT_TRUE(Box.FindNext(QStringLiteral("alpha"), false, false));
    EXPECT_EQ(Box.textCursor().selectionStart(), 11);
    EXPECT_TRUE(Box.FindNext(QStringLiteral("alpha"), false, false));
    EXPECT_EQ(Box.textCursor().selectionStart(), 20);
    // Past the last match: nothing selected, and the next search starts at the top.
    EXPECT_FALSE(Box.FindNext(QStringLiteral("alpha"), false, false));
    EXPECT_FALSE(Box.textCursor().hasSelection());
    EXPECT_EQ(Box.SearchPosition, 0);
    EXPECT_TRUE(Box.FindNext(QStringLiteral("alpha"), false, false));
    EXPECT_EQ(Box.textCursor().selectionStart(), 0);
    // Case and whole words.
    Box.SearchPosition = 0;
    EXPECT_TRUE(Box.FindNext(QStringLiteral("alpha"), true, false));
    EXPECT_EQ(Box.textCursor().selectionStart(), 11);
    Box.SearchPosition = 0;
    EXPECT_TRUE(Box.FindNext(QStringLiteral("beta"), false, true));
    EXPECT_EQ(Box.textCursor().selectionStart(), 6);
    EXPECT_FALSE(Box.FindNext(QStringLiteral("beta"), false, true));
}

TEST(TextBox, ColouringInIdleStepsCopiesWithAndWithoutColours)
{
    TTextBox Box(nullptr, true, 10);
    QStringList Lines;
    for (int I = 0; I < 40; ++I)
        Lines << QStringLiteral("begin x; { note } www.host.org");
    Box.setPlainText(Lines.join(u'\n'));
    Box.StartHighlighter(TSyntaxDescription::FromText(
        QStringLiteral("KeyWords=begin\nCommentStart={\nCommentEnd=}\nDelimiters=;{}")));
    int CaretLine = 0;
    Box.OnCaretLine = [&](int Line) { CaretLine = Line; };
    TBackgroundSyntaxHighlighter* Colors = Box.Highlighter();
    ASSERT_TRUE(Colors);
    EXPECT_TRUE(Colors->Step(5, 0));
    EXPECT_EQ(Colors->NextLine(), 5);  // a step colours its lines and gives the window back
    while (Colors->Step(5, 0)) {
    }
    EXPECT_TRUE(Colors->Finished());
    ASSERT_EQ(Colors->Links().size(), 40u);
    EXPECT_TRUE(Colors->LinkAt(Colors->Links()[1].Start + 2));
    EXPECT_FALSE(Colors->LinkAt(Colors->Links()[1].Start - 1));
    EXPECT_EQ(Colors->Links()[0].Prefix, QStringLiteral("http://"));
    const auto Formats = Box.document()->findBlockByNumber(39).layout()->formats();
    ASSERT_EQ(Formats.size(), 3);
    EXPECT_EQ(Formats[0].format.fontWeight(), QFont::Bold);
    EXPECT_EQ(Formats[1].format.foreground().color(), QColor(128, 128, 128));
    EXPECT_TRUE(Formats[2].format.fontUnderline());

    QTextCursor Cursor(Box.document());
    Cursor.setPosition(0);
    Cursor.setPosition(Box.document()->findBlockByNumber(1).position() + 5, QTextCursor::KeepAnchor);
    Box.setTextCursor(Cursor);
    EXPECT_EQ(CaretLine, 2);
    Box.CopySelection(false);
    const QMimeData* Plain = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(Plain);
    EXPECT_FALSE(Plain->hasHtml());
    EXPECT_EQ(Plain->text(), Lines[0] + u'\n' + QStringLiteral("begin"));
    Box.CopySelection(true);
    const QMimeData* Rich = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(Rich && Rich->hasHtml());
    EXPECT_TRUE(Rich->html().contains(QStringLiteral("<b>begin</b>")));
    EXPECT_TRUE(Rich->html().contains(QStringLiteral("#808080")));
}

class FollowingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* Name : {"a.txt", "b.txt", "c.txt"})
            Folder.WriteFile(Name, std::string("text of ") + Name);
        Folder.MakeDir("sub");
        Panel = std::make_unique<TDirectoryFrame>();
        Panel->OpenPath(Folder.Path().string() + "/", "b.txt");
    }
    std::string Path(const char* Name) const { return (Folder / Name).string(); }
    std::string FocusedName() const { return Panel->FileListView->FocusedEntry()->Name; }

    TTempDir Folder;
    std::unique_ptr<TDirectoryFrame> Panel;
};

TEST_F(FollowingTest, ViewerFollowsTheCursorAndMovesIt)
{
    TFileViewFrame Frame(nullptr, true);
    Panel->AttachViewer(&Frame);
    EXPECT_EQ(Frame.FollowedPanel(), Panel.get());
    EXPECT_EQ(Frame.FileName(), Path("b.txt"));
    EXPECT_TRUE(Frame.NextAction1->isEnabled());

    Frame.FlipActionExecute(1);
    EXPECT_EQ(FocusedName(), "c.txt");
    EXPECT_EQ(Frame.FileName(), Path("c.txt"));
    Frame.FlipActionExecute(1);  // at the last row it stays there
    EXPECT_EQ(FocusedName(), "c.txt");
    Frame.FlipActionExecute(-10000000);
    EXPECT_EQ(Frame.ViewKind(), vkDirectory);  // ".." comes first and is shown as a folder
    Frame.FlipActionExecute(1);
    EXPECT_EQ(FocusedName(), "sub");
    EXPECT_EQ(Frame.ViewKind(), vkDirectory);
    Panel->FocusStep(1, true);
    Panel->FocusStep(10000000, false);
    Panel->FocusStep(1, true);  // the slide-show step wraps to the first row
    EXPECT_EQ(Panel->FileListView->FocusedIndex(), 0);

    // The panel's own cursor moves drive the viewer too.
    const int Row = Panel->FileListView->Model().RowByName("a.txt", true);
    Panel->FileListView->FocusRow(Row, true);
    EXPECT_EQ(Frame.FileName(), Path("a.txt"));
    EXPECT_EQ(Frame.ViewKind(), vkText);
}

TEST_F(FollowingTest, DetachingOnEitherSideAndAroundOperations)
{
    {
        TFileViewFrame Frame(nullptr, true);
        Panel->AttachViewer(&Frame);
        Frame.HexViewAction->trigger();
        ASSERT_EQ(Frame.ViewKind(), vkHex);
        {
            const TDirectoryFrame::TViewerPause Paused(*Panel);
            EXPECT_EQ(Panel->Viewer(), nullptr);
            EXPECT_EQ(Frame.FollowedPanel(), nullptr);
            EXPECT_EQ(Frame.ViewKind(), vkNone);  // the file is closed meanwhile
        }
        EXPECT_EQ(Panel->Viewer(), &Frame);
        EXPECT_EQ(Frame.ViewKind(), vkText);
    }
    EXPECT_EQ(Panel->Viewer(), nullptr);  // the frame detached itself when it went

    auto Frame = std::make_unique<TFileViewFrame>(nullptr, true);
    Panel->AttachViewer(Frame.get());
    {
        // A viewer closed during the operation is not attached again.
        const TDirectoryFrame::TViewerPause Paused(*Panel);
        Frame.reset();
    }
    EXPECT_EQ(Panel->Viewer(), nullptr);

    TFileViewFrame Other(nullptr, true);
    Panel->AttachViewer(&Other);
    Panel.reset();
    EXPECT_EQ(Other.FollowedPanel(), nullptr);
    EXPECT_FALSE(Other.NextAction1->isEnabled());
}

TEST(TextWindow, CreatesAnEmptyPlainBoxForTheCaller)
{
    TFileViewForm* Form = CreateTextWindow(QStringLiteral("Output"));
    ASSERT_TRUE(Form->Frame->TextBox());
    EXPECT_FALSE(Form->Frame->TextBox()->IsRich());
    EXPECT_TRUE(Form->Frame->TextBox()->toPlainText().isEmpty());
    EXPECT_FALSE(Form->Frame->TopPanel->isVisibleTo(Form));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Output"));
    delete Form;
    TFileViewForm* Shown = ShowTextWindow(QStringLiteral("Log"), QStringLiteral("a\nb"));
    EXPECT_EQ(Shown->Frame->TextBox()->document()->blockCount(), 2);
    Shown->close();  // deletes itself
}

}  // namespace
}  // namespace tavrolin

namespace tavrolin {
namespace {

TEST(FileViewForm, FullScreenUsesTheDarkSchemeAndComesBack)
{
    test::TTempDir Folder;
    const std::string Binary = Folder.WriteFile("b.bin", std::string("ab\0cd", 5)).string();
    TFileViewForm Form(nullptr);
    Form.setAttribute(Qt::WA_DeleteOnClose, false);
    Form.show();
    Form.Frame->ShowFile(Binary);
    const QColor Background = Form.Frame->HexView()->BackgroundColor;
    Form.Frame->FullScreenAction->trigger();
    EXPECT_TRUE(Form.isFullScreen());
    EXPECT_EQ(Form.Frame->HexView()->BackgroundColor, QColor(Qt::black));
    EXPECT_EQ(Form.Frame->TopPanel->palette().color(QPalette::Window), QColor(64, 64, 64));
    Form.Frame->FullScreenAction->trigger();
    EXPECT_FALSE(Form.isFullScreen());
    EXPECT_EQ(Form.Frame->HexView()->BackgroundColor, Background);
    // Esc closes the window.
    EXPECT_TRUE(Form.Frame->CloseAction2->isEnabled());
    Form.Frame->CloseAction2->trigger();
    EXPECT_FALSE(Form.isVisible());
}

}  // namespace
}  // namespace tavrolin

namespace tavrolin {
namespace {

TEST(TextBox, AClickOnALinkOpensItWithItsPrefix)
{
    TTextBox Box(nullptr, true, 10);
    Box.resize(600, 200);
    Box.setPlainText(QStringLiteral("mail me.too@host.org\nsee www.example.com now"));
    Box.StartHighlighter(std::nullopt);
    Box.show();
    while (Box.Highlighter()->Step(5, 0)) {
    }
    QStringList Opened;
    Box.OpenLink = [&](const QString& Url) { Opened << Url; };
    auto PointAt = [&](int Position) {
        QTextCursor Cursor(Box.document());
        Cursor.setPosition(Position);
        return Box.cursorRect(Cursor).center() + QPoint(2, 0);
    };
    const int Www = int(Box.toPlainText().indexOf(QStringLiteral("www.")));
    for (const int Position : {7, Www + 3, Www - 2}) {
        const QPoint Point = PointAt(Position);
        QMouseEvent Press(QEvent::MouseButtonPress, Point, Box.viewport()->mapToGlobal(Point), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent Release(QEvent::MouseButtonRelease, Point, Box.viewport()->mapToGlobal(Point), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Box.viewport(), &Press);
        QApplication::sendEvent(Box.viewport(), &Release);
    }
    EXPECT_EQ(Opened, (QStringList{"mailto:me.too@host.org", "http://www.example.com"}));
}

}  // namespace
}  // namespace tavrolin
