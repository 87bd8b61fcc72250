// A panel opens a file whose name says nothing as a folder when its first bytes are an
// archive, and its location (with the final "/") survives "..", the history, the path
// box and the other pane; other files still go to the desktop's program.
#include "containers/ContainerOpener.h"
#include "panels/DirectoryView.h"
#include "panels/FileListModel.h"
#include "panels/FileListView.h"

#include "support/TempDir.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace tavrolin;
using namespace tavrolin::test;

namespace {

// Takes the files the panel hands to the desktop, so no program starts.
class TDesktopCatcher : public QObject {
    Q_OBJECT
public:
    TDesktopCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~TDesktopCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    std::vector<std::string> Opened;

public slots:
    void Open(const QUrl& Url) { Opened.push_back(Url.toLocalFile().toStdString()); }
};

// Focuses Name and opens it as Enter does; false when there is no such row.
bool Enter(TDirectoryFrame& Panel, const std::string& Name)
{
    const int Row = Panel.FileListView->Model().RowByName(Name, true);
    if (Row < 0)
        return false;
    Panel.FileListView->FocusRow(Row, true);
    Panel.OpenFocused(false, false);
    return true;
}

std::string Focused(TDirectoryFrame& Panel)
{
    const TFileEntry* Entry = Panel.FileListView->FocusedEntry();
    return Entry ? Entry->Name : std::string();
}

TEST(NamelessArchivePanel, EnterOpensByContentAndTheLocationRoundTrips)
{
    TTempDir Dir;
    Dir.WriteFile("src/top/sub/b.txt", "bee");
    Dir.WriteFile("src/notes.txt", "just text\n");
    const std::string Folder = (Dir / "files").string();
    ASSERT_EQ(std::system(("mkdir '" + Folder + "' && cd '" + (Dir / "src").string() + "' && tar -czf '" + Folder +
                           "/backup' top && gzip -c notes.txt > '" + Folder + "/notes' && zip -q '" + Folder +
                           "/letter.odt' notes.txt")
                              .c_str()),
              0);
    InstallContainerOpener(FailingPasswordPrompt());
    TDesktopCatcher Desktop;
    TDirectoryFrame Panel;
    Panel.OpenPath(Folder);

    ASSERT_TRUE(Enter(Panel, "backup"));
    ASSERT_TRUE(Panel.InContainer());
    EXPECT_TRUE(Panel.Container().ByContent);
    const std::string Root = Folder + "/backup/";
    EXPECT_EQ(Panel.CurrentPath(), Root);
    ASSERT_TRUE(Enter(Panel, "top"));
    ASSERT_TRUE(Enter(Panel, "sub"));
    EXPECT_EQ(Panel.CurrentPath(), Root + "top/sub");
    EXPECT_EQ(Focused(Panel), "..");
    EXPECT_EQ(Panel.DirectoryEdit->currentText().toStdString(), Root + "top/sub");

    // ".." climbs inside, stops at the container's root, then leaves for the folder.
    const std::pair<std::string, std::string> Climbs[] = {
        {Root + "top", "sub"}, {Root, "top"}, {Folder, "backup"}};
    for (const auto& [Where, Focus] : Climbs) {
        ASSERT_TRUE(Enter(Panel, ".."));
        EXPECT_EQ(Panel.CurrentPath(), Where);
        EXPECT_EQ(Focused(Panel), Focus);
    }
    EXPECT_FALSE(Panel.InContainer());

    // The history, and the other pane, open the same places.
    const std::vector<std::string>& History = Panel.History();
    EXPECT_NE(std::find(History.begin(), History.end(), Root), History.end());
    EXPECT_NE(std::find(History.begin(), History.end(), Root + "top/sub"), History.end());
    TDirectoryFrame Other;
    for (const std::string& Place : {Root, Root + "top/sub"}) {
        Other.OpenPath(Place);
        EXPECT_TRUE(Other.InContainer()) << Place;
        EXPECT_EQ(Other.CurrentPath(), Place);
    }
    // Without the "/" the path is the file itself, focused in its folder.
    Other.OpenPath(Folder + "/backup");
    EXPECT_FALSE(Other.InContainer());
    EXPECT_EQ(Focused(Other), "backup");
    // Typed into the path box, with or without the "/"; a "/" after a plain file is forgiven.
    const std::pair<std::string, bool> Typed[] = {
        {Folder + "/./backup/", true}, {Root + "top", true}, {Folder + "/backup", false}, {Folder + "/notes/", false}};
    for (const auto& [Text, Inside] : Typed) {
        Other.OpenPath(Folder);
        Other.DirectoryEdit->lineEdit()->setText(QString::fromStdString(Text));
        emit Other.DirectoryEdit->lineEdit()->returnPressed();
        EXPECT_EQ(Other.InContainer(), Inside) << Text;
    }

    // A gzip stream of text and a document that is a ZIP inside go to the desktop.
    for (const std::string Name : {"notes", "letter.odt"}) {
        ASSERT_TRUE(Enter(Panel, Name));
        EXPECT_FALSE(Panel.InContainer()) << Name;
        ASSERT_FALSE(Desktop.Opened.empty()) << Name;
        EXPECT_EQ(Desktop.Opened.back(), Folder + "/" + Name);
    }
    EXPECT_THROW(Other.OpenPath(Folder + "/notes/"), Exception);
    // The document still opens as a folder when its location asks for it.
    Other.OpenPath(Folder + "/letter.odt/");
    EXPECT_TRUE(Other.InContainer());
    EXPECT_EQ(Other.Container().Kind, TContainerKind::ZIP);
}

}  // namespace

#include "NamelessArchivePanelTest.moc"
