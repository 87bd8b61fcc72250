#include "panels/FileListModel.h"

#include "PanelTestSupport.h"
#include "support/TempDir.h"
#include "panels/ColumnTexts.h"
#include "platform/DirectoryListing.h"
#include "platform/Exceptions.h"

#include <QIcon>
#include <QItemSelectionModel>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tavrolin {
namespace {

using test::TTempDir;
namespace fs = std::filesystem;

std::vector<std::string> RowNames(const TFileListModel& Model)
{
    std::vector<std::string> Names;
    for (int Row = 0; Row < Model.Count(); ++Row)
        Names.push_back(Model.Entry(Row)->Name);
    return Names;
}

TEST(FileListModel, ListsRawNamesHiddenReadOnlyAndOldDates)
{
    TTempDir Dir;
    Dir.WriteFile("file10.txt", "0123456789");
    Dir.WriteFile("file9.txt", "");
    Dir.WriteFile(".hidden", "h");
    Dir.WriteFile("bad\xFF name", "raw");
    const auto Old = Dir.WriteFile("moon.txt", "1969");
    test::SetModifiedUtc(Old, 1975, 6, 15);
    const auto Locked = Dir.WriteFile("locked.txt", "r");
    std::filesystem::permissions(Locked, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    Dir.MakeDir("sub");
    std::filesystem::create_directory_symlink(Dir / "sub", Dir / "link-to-sub");

    TFileListModel Model;
    Model.LoadDirectory(Dir.Path().string(), true);
    EXPECT_EQ(RowNames(Model), (std::vector<std::string>{"..", "link-to-sub", "sub", "bad\xFF name", "file9.txt",
                                                         "file10.txt", "locked.txt", "moon.txt"}));
    EXPECT_EQ(Model.Directory(), Dir.Path().string() + "/");

    const TFileEntry& Raw = *Model.Entry(Model.RowByName("bad\xFF name", false));
    EXPECT_TRUE(Model.DisplayName(Raw).contains(QChar(0xFFFD)));
    EXPECT_EQ(test::TTempDir::ReadFile(Model.Directory() + Raw.Name), "raw");

    const TFileEntry& Link = *Model.Entry(Model.RowByName("link-to-sub", false));
    EXPECT_EQ(Link.Kind, ekDirectory);
    EXPECT_TRUE(Link.Attributes & faReparsePoint);
    EXPECT_TRUE(Link.Flags & efLink);

    const TFileEntry& Moon = *Model.Entry(Model.RowByName("moon.txt", false));
    EXPECT_EQ(CivilFromModified(Moon.Modified).Year, 1975);
    EXPECT_EQ(Moon.FileTime, 0u);  // no DOS time before 1980, but the date still shows
    EXPECT_TRUE(Model.CellText(Moon, lcModified).contains(QStringLiteral("1975")));

    EXPECT_TRUE(Model.Entry(Model.RowByName("locked.txt", false))->Attributes & faReadOnly);
    EXPECT_FALSE(Model.Entry(Model.RowByName("file9.txt", false))->Attributes & faReadOnly);
    EXPECT_EQ(Model.CellText(*Model.Entry(Model.RowByName("file10.txt", false)), lcSize).toStdString(), "1 KB");

    Model.IncludeHiddenFiles = true;
    Model.LoadDirectory(Dir.Path().string(), false);
    const int Hidden = Model.RowByName(".hidden", false);
    ASSERT_GE(Hidden, 0);
    EXPECT_TRUE(Model.Entry(Hidden)->Attributes & faHidden);
    EXPECT_EQ(Model.CellText(*Model.Entry(Hidden), lcAttributes).toStdString(), "H");
    EXPECT_LT(Model.RowByName("..", false), 0);
}

TEST(FileListModel, UnreadableFolderRaisesTheSystemText)
{
    TTempDir Dir;
    Dir.WriteFile("closed/inside.txt", "x");
    std::filesystem::permissions(Dir / "closed", std::filesystem::perms::none);
    if (ProcessBypassesFilePermissions())
        GTEST_SKIP() << "file permissions do not keep this process out";
    TFileListModel Model;
    try {
        Model.LoadDirectory((Dir / "closed").string(), true);
        FAIL() << "listing succeeded";
    } catch (const Exception& Error) {
        EXPECT_EQ(Error.Message(), SystemErrorText(EACCES));
    }
    ASSERT_EQ(Model.Count(), 1);  // the ".." row stays, so the user can leave
    EXPECT_EQ(Model.Entry(0)->Kind, ekParent);
}

// Links show what they lead to: a file link its target's size, a folder link no size, a
// link without a target says so.
TEST(FileListModel, LinksShowTheirTargets)
{
    TTempDir Dir;
    Dir.WriteFile("big.bin", std::string(5000, 'x'));
    Dir.MakeDir("folder");
    fs::create_symlink(Dir / "big.bin", Dir / "to-file");
    fs::create_directory_symlink(Dir / "folder", Dir / "to-folder");
    fs::create_symlink(Dir / "nowhere", Dir / "broken");
    TFileListModel Model;
    Model.SetListColumns({lcSize, lcType});
    Model.LoadDirectory(Dir.Path().string(), false);
    const auto Row = [&Model](const char* Name) -> const TFileEntry& {
        return *Model.Entry(Model.RowByName(Name, false));
    };
    EXPECT_EQ(Row("to-file").Size, 5000u);
    EXPECT_EQ(Row("to-folder").Kind, ekDirectory);
    EXPECT_EQ(Row("to-folder").Size, 0u);
    EXPECT_EQ(Model.CellText(Row("to-folder"), lcSize), QString());
    EXPECT_TRUE(Row("broken").Flags & efBrokenLink);
    EXPECT_EQ(Row("broken").Size, 0u);
    EXPECT_EQ(Model.CellText(Row("broken"), lcType).toStdString(), "Broken link");
    EXPECT_FALSE(Row("to-file").Flags & efBrokenLink);
}

// "Show generic file icons": one icon per kind, whatever the type; switching back looks
// the types up again.
TEST(FileListModel, GenericFileIconsLookNothingUp)
{
    TTempDir Dir;
    Dir.WriteFile("photo.png", "not really");
    TFileListModel Model;
    std::vector<QString> Asked;
    Model.IconSource = [&Asked](const TFileEntry&, const QString& Name) {
        Asked.push_back(Name);
        return QIcon();
    };
    Model.LoadDirectory(Dir.Path().string(), false);
    const int Row = Model.RowByName("photo.png", false);
    Model.ResolveEntry(*Model.Entry(Row));
    Model.data(Model.index(Row, 0), Qt::DecorationRole);
    ASSERT_FALSE(Asked.empty());
    EXPECT_FALSE(Asked.back().isEmpty());
    Model.SetDetailedFileInfo(false);
    EXPECT_FALSE(Model.Entry(Row)->Flags & efResolved);
    Model.data(Model.index(Row, 0), Qt::DecorationRole);
    EXPECT_TRUE(Asked.back().isEmpty());
}

TEST(FileListModel, MissingFolderRaises)
{
    TTempDir Dir;
    TFileListModel Model;
    EXPECT_THROW(Model.LoadDirectory((Dir / "gone").string(), true), Exception);
}

TEST(FileListModel, OnlyShowFilterMatchKeepsFoldersAndReturnsTheDummy)
{
    TTempDir Dir;
    Dir.WriteFile("x+5.jpg", "");
    Dir.WriteFile("y.jpg", "");
    Dir.MakeDir("folder");
    TFileListModel Model;
    Model.SetNameFilter(QStringLiteral("+"));
    Model.OnlyShowFilterMatch = true;
    Model.LoadDirectory(Dir.Path().string(), true);
    EXPECT_EQ(RowNames(Model), (std::vector<std::string>{"..", "folder", "x+5.jpg"}));
    const TFileEntry* Dummy = Model.AddEntry(TFindRecord{"plain.txt", 0, 0, 1, 0, 0});
    EXPECT_EQ(Dummy, Model.FilterDummy());
    EXPECT_EQ(Model.Count(), 3);
    const TFileEntry* Added = Model.AddEntry(TFindRecord{"a+9.png", 0, 0, 1, 0, 0}, false);
    EXPECT_EQ(Model.RowOf(Added), 2);  // inserted at its place: the higher rating first
    EXPECT_TRUE(Added->Flags & efResolved);
}

TEST(FileListModel, HeaderCarriesTheSortMarker)
{
    TFileListModel Model;
    Model.SetListColumns({lcSize, lcType, lcModified, lcAttributes});
    const struct {
        TFileListColumn SortBy;
        bool Reverse;
        int Section;
        const char* Caption;
    } Cases[] = {
        {lcName, false, 0, "Name \\/"}, {lcName, true, 0, "Name /\\"}, {lcSize, false, 1, "\\/ Size"},
        {lcSize, true, 1, "/\\ Size"},   {lcType, false, 1, "Size"},    {lcModified, true, 3, "Modified /\\"},
    };
    for (const auto& Case : Cases) {
        Model.SetSortBy(Case.SortBy);
        Model.SetReverseSort(Case.Reverse);
        EXPECT_EQ(Model.headerData(Case.Section, Qt::Horizontal).toString().toStdString(), Case.Caption);
    }
    Model.SetDriveListCaptions(true);
    EXPECT_EQ(Model.headerData(4, Qt::Horizontal).toString().toStdString(), "File system");
}

// The incremental refresh: rows appear, vanish and change while focus and selection stay.
TEST(FileListModel, RefreshKeepsFocusAndSelection)
{
    TTempDir Dir;
    for (const char* Name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
        Dir.WriteFile(Name, "1");
    Dir.MakeDir("keep");
    TFileListModel Model;
    Model.LoadDirectory(Dir.Path().string(), true);
    QItemSelectionModel Selection(&Model);
    auto Select = [&](const char* Name) {
        Selection.select(Model.index(Model.RowByName(Name, false), 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    Select("b.txt");
    Select("d.txt");
    Model.CheckBoxes = true;
    Model.SetChecked(Model.RowByName("e.txt", false), true);
    Selection.setCurrentIndex(Model.index(Model.RowByName("d.txt", false), 0), QItemSelectionModel::NoUpdate);
    TFileEntry* Focused = Model.Entry(Model.RowByName("d.txt", false));
    const TFileEntry* Unchanged = Model.Entry(Model.RowByName("b.txt", false));

    Dir.WriteFile("d.txt", "grown to more bytes");  // the focused row changes
    std::filesystem::remove(Dir / "c.txt");
    std::filesystem::remove(Dir / "keep");
    std::filesystem::create_directory(Dir / "a0.txt");  // a new folder
    Dir.WriteFile("aa.txt", "new");
    std::filesystem::remove(Dir / "e.txt");
    Dir.WriteFile("e.txt", "now larger");  // same name, new size: same row

    const TRefreshResult Result = Model.RefreshEntries(Focused);
    EXPECT_EQ(RowNames(Model), (std::vector<std::string>{"..", "a0.txt", "a.txt", "aa.txt", "b.txt", "d.txt", "e.txt"}));
    EXPECT_EQ(Result.Added, 2);
    EXPECT_EQ(Result.Removed, 2);
    EXPECT_EQ(Result.Changed, 2);
    EXPECT_TRUE(Result.FocusedChanged);
    EXPECT_EQ(Selection.currentIndex().row(), Model.RowByName("d.txt", false));
    EXPECT_EQ(Model.Entry(Selection.currentIndex().row()), Focused);
    EXPECT_EQ(Focused->Size, 19u);
    EXPECT_FALSE(Focused->Flags & efResolved);
    EXPECT_EQ(Model.Entry(Model.RowByName("b.txt", false)), Unchanged);
    std::vector<std::string> Selected;
    for (const QModelIndex& Index : Selection.selectedRows())
        Selected.push_back(Model.Entry(Index.row())->Name);
    std::sort(Selected.begin(), Selected.end());
    EXPECT_EQ(Selected, (std::vector<std::string>{"b.txt", "d.txt"}));
    EXPECT_TRUE(Model.Entry(Model.RowByName("e.txt", false))->Flags & efChecked);
    EXPECT_EQ(Model.Entry(Model.RowByName("a0.txt", false))->Kind, ekDirectory);
}

TEST(FileListModel, RefreshNoticesKindAndTimeChanges)
{
    TTempDir Dir;
    const auto Stamped = Dir.WriteFile("stamp.txt", "same");
    test::SetModifiedUtc(Stamped, 2020, 1, 1);
    Dir.WriteFile("turns-into-folder", "");
    TFileListModel Model;
    Model.SetSortBy(lcModified);
    Model.LoadDirectory(Dir.Path().string(), false);
    test::SetModifiedUtc(Stamped, 2021, 1, 1);
    std::filesystem::remove(Dir / "turns-into-folder");
    std::filesystem::create_directory(Dir / "turns-into-folder");
    const TRefreshResult Result = Model.RefreshEntries(nullptr);
    EXPECT_EQ(Result.Changed, 2);
    EXPECT_EQ(Result.Added + Result.Removed, 0);
    EXPECT_EQ(CivilFromModified(Model.Entry(Model.RowByName("stamp.txt", false))->Modified).Year, 2021);
    EXPECT_EQ(RowNames(Model), (std::vector<std::string>{"turns-into-folder", "stamp.txt"}));
}

TEST(FileListModel, BackgroundRefreshWaitsForTheHoldAndIsNotLost)
{
    TTempDir Dir;
    Dir.WriteFile("one.txt", "1");
    TFileListModel Model;
    Model.LoadDirectory(Dir.Path().string(), false);
    int Finished = 0;
    QObject::connect(&Model, &TFileListModel::RefreshFinished, [&](const TRefreshResult&) { ++Finished; });

    Model.SetRefreshHeld(true);  // a caption edit starts
    Dir.WriteFile("two.txt", "2");
    Model.StartBackgroundRefresh();
    QCoreApplication::processEvents();
    EXPECT_FALSE(test::WaitUntil([&] { return Finished > 0; }, 300));
    EXPECT_EQ(Model.Count(), 1);
    Model.SetRefreshHeld(false);  // the edit ends: the change is applied now
    EXPECT_TRUE(test::WaitUntil([&] { return Finished > 0; }));
    EXPECT_EQ(RowNames(Model), (std::vector<std::string>{"one.txt", "two.txt"}));

    // A result that arrives while held is not dropped either.
    Dir.WriteFile("three.txt", "3");
    Model.StartBackgroundRefresh();
    Model.SetRefreshHeld(true);
    EXPECT_TRUE(test::WaitUntil([&] { return !Model.RefreshBusy(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(Model.Count(), 2);
    Model.SetRefreshHeld(false);
    EXPECT_TRUE(test::WaitUntil([&] { return Model.Count() == 3; }));
}

TEST(FileListModel, IdleResolverFillsTypesOfRequestedRows)
{
    TTempDir Dir;
    Dir.WriteFile("notes.txt", "text");
    Dir.WriteFile("noext", "");
    TFileListModel Model;
    Model.LoadDirectory(Dir.Path().string(), true);
    const int Type = Model.ColumnOf(lcType);
    const int Notes = Model.RowByName("notes.txt", false);
    EXPECT_EQ(Model.data(Model.index(Notes, Type)).toString(), QString());  // data() does no lookup
    EXPECT_TRUE(test::WaitUntil([&] { return !Model.data(Model.index(Notes, Type)).toString().isEmpty(); }));
    EXPECT_EQ(Model.data(Model.index(0, Type)).toString().toStdString(), "..");
    const TFileEntry* Parent = Model.Entry(0);
    Model.SetTypeOverride(Parent, QStringLiteral("Permission denied"));
    EXPECT_EQ(Model.data(Model.index(0, Type)).toString().toStdString(), "Permission denied");
}

}  // namespace
}  // namespace tavrolin

namespace tavrolin {
namespace {

TEST(FileListModel, RenamedRowKeepsItsFocusAndMovesToItsPlace)
{
    TTempDir Dir;
    for (const char* Name : {"a.txt", "b.txt", "c.txt"})
        Dir.WriteFile(Name, "x");
    TFileListModel Model;
    Model.LoadDirectory(Dir.Path().string(), false);
    QItemSelectionModel Selection(&Model);
    TFileEntry* Renamed = Model.Entry(0);
    Selection.setCurrentIndex(Model.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    std::filesystem::rename(Dir / "a.txt", Dir / "z.doc");
    Model.SetEntryName(Renamed, "z.doc");
    EXPECT_EQ(RowNames(Model), (std::vector<std::string>{"b.txt", "c.txt", "z.doc"}));
    EXPECT_EQ(Model.Entry(Selection.currentIndex().row()), Renamed);
    EXPECT_EQ(std::string(Renamed->ExtensionText()), "DOC");
    // The refresh that the watcher brings afterwards finds nothing to do.
    const TRefreshResult Result = Model.RefreshEntries(Renamed);
    EXPECT_EQ(Result.Added + Result.Removed + Result.Changed, 0);
}

}  // namespace
}  // namespace tavrolin

namespace tavrolin {
namespace {

TEST(FileListModel, RefreshMovesRowsWhoseSortKeyChanged)
{
    TTempDir Dir;
    for (int I = 0; I < 8; ++I)
        Dir.WriteFile("f" + std::to_string(I), std::string(size_t(I * 10), 'x'));
    TFileListModel Model;
    Model.SetSortBy(lcSize);
    Model.LoadDirectory(Dir.Path().string(), true);
    QItemSelectionModel Selection(&Model);
    TFileEntry* Grown = Model.Entry(Model.RowByName("f1", false));
    TFileEntry* Shrunk = Model.Entry(Model.RowByName("f6", false));
    Selection.select(Model.index(Model.RowOf(Grown), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Selection.setCurrentIndex(Model.index(Model.RowOf(Shrunk), 0), QItemSelectionModel::NoUpdate);
    Dir.WriteFile("f1", std::string(1000, 'x'));
    Dir.WriteFile("f6", "");
    Dir.WriteFile("f3", std::string(45, 'x'));  // between f4 and f5 now
    EXPECT_EQ(Model.RefreshEntries(Shrunk).Changed, 3);
    EXPECT_EQ(RowNames(Model), (std::vector<std::string>{"..", "f0", "f6", "f2", "f4", "f3", "f5", "f7", "f1"}));
    EXPECT_EQ(Model.Entry(Selection.currentIndex().row()), Shrunk);
    ASSERT_EQ(Selection.selectedRows().size(), 1);
    EXPECT_EQ(Model.Entry(Selection.selectedRows()[0].row()), Grown);
}

}  // namespace
}  // namespace tavrolin
