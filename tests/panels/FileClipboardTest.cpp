#include "panels/DesktopApplications.h"
#include "panels/DirectoryView.h"
#include "panels/FileClipboard.h"
#include "panels/PanelClipboard.h"
#include "platform/Exceptions.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

namespace tavrolin {
namespace {

using test::TTempDir;

std::unique_ptr<QMimeData> MimeWith(const std::vector<std::pair<const char*, QByteArray>>& Formats)
{
    auto Data = std::make_unique<QMimeData>();
    for (const auto& [Format, Bytes] : Formats)
        Data->setData(QString::fromLatin1(Format), Bytes);
    return Data;
}

TEST(FileClipboard, ReadsWhatOtherFileManagersWrite)
{
    struct TCase {
        const char* What;
        std::vector<std::pair<const char*, QByteArray>> Formats;
        std::vector<std::string> Paths;
        bool Move;
    };
    const std::vector<TCase> Cases = {
        {"GNOME copy", {{"x-special/gnome-copied-files", "copy\nfile:///tmp/a%20b.txt\nfile:///tmp/c"}},
         {"/tmp/a b.txt", "/tmp/c"}, false},
        {"GNOME cut, trailing line feed", {{"x-special/gnome-copied-files", "cut\nfile:///tmp/x\n"}}, {"/tmp/x"}, true},
        {"KDE cut", {{"text/uri-list", "file:///tmp/%C3%A4\r\nfile:///tmp/y\r\n"}, {"application/x-kde-cutselection", "1"}},
         {"/tmp/\xC3\xA4", "/tmp/y"}, true},
        {"plain uri-list with a comment", {{"text/uri-list", "# from a browser\nfile:///tmp/z\n"}}, {"/tmp/z"}, false},
        {"remote addresses are left out", {{"text/uri-list", "https://example.org/f\nfile:///tmp/w\n"}}, {"/tmp/w"}, false},
    };
    for (const TCase& Case : Cases) {
        const auto Data = MimeWith(Case.Formats);
        TClipboardFiles Files;
        ASSERT_TRUE(ReadClipboardFiles(*Data, Files)) << Case.What;
        EXPECT_EQ(Files.Paths, Case.Paths) << Case.What;
        EXPECT_EQ(Files.Move, Case.Move) << Case.What;
    }
    TClipboardFiles Files;
    EXPECT_FALSE(ReadClipboardFiles(*MimeWith({{"text/uri-list", "https://example.org/only"}}), Files));
    EXPECT_FALSE(ReadClipboardFiles(*MimeWith({{"text/plain", "/tmp/a"}}), Files));
}

TEST(FileClipboard, WritesEveryDesktopsFormatAndReadsItBack)
{
    const std::vector<std::string> Paths = {"/tmp/with space", "/tmp/\xC3\xA4#%.txt"};
    for (const bool Cut : {false, true}) {
        const std::unique_ptr<QMimeData> Data(FilesMimeData(Paths, Cut));
        EXPECT_EQ(Data->data("x-special/gnome-copied-files"),
                  QByteArray(Cut ? "cut" : "copy") + "\nfile:///tmp/with%20space\nfile:///tmp/%C3%A4%23%25.txt");
        EXPECT_EQ(Data->data("application/x-kde-cutselection"), Cut ? "1" : "0");
        EXPECT_EQ(Data->data("text/uri-list"), "file:///tmp/with%20space\r\nfile:///tmp/%C3%A4%23%25.txt\r\n");
        TClipboardFiles Files;
        ASSERT_TRUE(ReadClipboardFiles(*Data, Files));
        EXPECT_EQ(Files.Paths, Paths);
        EXPECT_EQ(Files.Move, Cut);
        // A program that only knows the KDE formats sees the same.
        const auto KdeOnly = MimeWith({{"text/uri-list", Data->data("text/uri-list")},
                                       {"application/x-kde-cutselection", Data->data("application/x-kde-cutselection")}});
        ASSERT_TRUE(ReadClipboardFiles(*KdeOnly, Files));
        EXPECT_EQ(Files.Paths, Paths);
        EXPECT_EQ(Files.Move, Cut);
    }
}

TEST(FileClipboard, PastedPicturesAndTextsBecomeNumberedFiles)
{
    const TTempDir Folder;
    const std::string Directory = Folder.Path().string() + "/";
    Folder.WriteFile("ClipboardFile1.png", "taken");

    QImage Picture(7, 5, QImage::Format_RGB32);
    Picture.fill(QColor(10, 200, 30));
    QMimeData ImageData;
    ImageData.setImageData(Picture);
    EXPECT_EQ(PasteDataAsFile(ImageData, Directory), "ClipboardFile2.png");
    const QImage Read((Folder / "ClipboardFile2.png").c_str());
    ASSERT_EQ(Read.size(), QSize(7, 5));
    EXPECT_EQ(Read.pixelColor(3, 2), QColor(10, 200, 30));
    EXPECT_EQ(TTempDir::ReadFile(Folder / "ClipboardFile1.png"), "taken");

    QMimeData TextData;
    TextData.setText(QStringLiteral("line 1\r\nline \u00e4\n"));
    EXPECT_EQ(PasteDataAsFile(TextData, Directory), "ClipboardFile1.txt");
    EXPECT_EQ(TTempDir::ReadFile(Folder / "ClipboardFile1.txt"), "line 1\r\nline \xC3\xA4\n");
    EXPECT_EQ(NextClipboardFileName(Directory, "txt"), Directory + "ClipboardFile2.txt");

    QMimeData Unknown;
    Unknown.setData(QStringLiteral("application/x-something"), "x");
    try {
        PasteDataAsFile(Unknown, Directory);
        FAIL() << "no error";
    } catch (const Exception& Error) {
        EXPECT_STREQ(Error.what(), "Unsupported clipboard format");
    }
}

TEST(FileClipboard, PanelPastesAPictureAndEditsItsName)
{
    const TTempDir Folder;
    Folder.WriteFile("ClipboardFile1.png", "taken");
    TDirectoryFrame Panel;
    Panel.resize(400, 300);
    Panel.show();
    Panel.OpenPath(Folder.Path().string() + "/");
    QImage Picture(4, 4, QImage::Format_RGB32);
    Picture.fill(Qt::red);
    QApplication::clipboard()->setImage(Picture);
    PasteFromClipboard(Panel);
    TPanelItem Focused;
    ASSERT_TRUE(Panel.FocusedItem(Focused));
    EXPECT_EQ(Focused.Name, "ClipboardFile2.png");
    EXPECT_TRUE(Panel.FileListView->IsEditingCaption());
}

TEST(FileClipboard, PanelCopiesItsRowsForOtherPrograms)
{
    const TTempDir Folder;
    Folder.WriteFile("a.txt", "a");
    Folder.WriteFile("b.txt", "b");
    TDirectoryFrame Panel;
    Panel.show();
    Panel.OpenPath(Folder.Path().string() + "/", "b.txt");
    CopyToClipboard(Panel, true);
    TClipboardFiles Files;
    ASSERT_TRUE(ReadClipboardFiles(*QApplication::clipboard()->mimeData(), Files));
    EXPECT_EQ(Files.Paths, std::vector<std::string>{Folder.Path().string() + "/b.txt"});
    EXPECT_TRUE(Files.Move);
}

TEST(DesktopApplications, ExpandsExecFieldCodesWithoutAShell)
{
    const std::string File = "/tmp/a b;$(x).txt";
    struct TCase {
        const char* Exec;
        std::vector<std::string> Arguments;
    };
    const std::vector<TCase> Cases = {
        {"viewer %f", {"viewer", File}},
        {"viewer --new %U", {"viewer", "--new", "file:///tmp/a%20b;$(x).txt"}},
        {"viewer %i %k --name=%c %F", {"viewer", "--name=Viewer", File}},
        {"\"/opt/my app/run\" \"--title=a \\\"b\\\"\" %f", {"/opt/my app/run", "--title=a \"b\"", File}},
        {"editor", {"editor", File}},
        {"tool 100%% %f", {"tool", "100%", File}},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(ExpandDesktopExec(QString::fromUtf8(Case.Exec), QStringLiteral("Viewer"), File), Case.Arguments)
            << Case.Exec;
}

}  // namespace
}  // namespace tavrolin
