// The icon view's pictures: a painted row asks, the picture arrives later by a queued
// call, and a file that gives none keeps its icon.

#include "support/PhotoFixture.h"
#include "support/TempDir.h"

#include "panels/FileEntry.h"
#include "panels/ListThumbnails.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace tavrolin::test {
namespace {

TEST(ListThumbnails, PicturesArriveLaterAndFilesWithoutOneKeepTheirIcon)
{
    TTempDir Dir;
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString((Dir / "cache").string()));
    MakePhoto(Dir / "photo.jpg", 640, 480);
    Dir.WriteFile("notes.txt", "no picture");
    QWidget Viewport;
    TListThumbnails Thumbnails(&Viewport, nullptr);
    Thumbnails.Configure(Dir.Path().string(), 96, 0xFFFFFF, false);
    TFileEntry Photo, Notes;
    Photo.Name = "photo.jpg";
    Notes.Name = "notes.txt";
    QIcon Icon;
    EXPECT_FALSE(Thumbnails.Lookup(Photo, Icon));
    EXPECT_FALSE(Thumbnails.Lookup(Notes, Icon));
    QElapsedTimer Timer;
    Timer.start();
    bool Arrived = false;
    while (!(Arrived = Thumbnails.Lookup(Photo, Icon)) && Timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(Arrived);
    EXPECT_EQ(Icon.pixmap(96, 96).size(), QSize(96, 96));
    for (int I = 0; I < 50; ++I)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(Thumbnails.Lookup(Notes, Icon));
    // A directory row never asks.
    TFileEntry Folder;
    Folder.Name = "sub";
    Folder.Kind = ekDirectory;
    EXPECT_FALSE(Thumbnails.Lookup(Folder, Icon));
    qunsetenv("XDG_CACHE_HOME");
}

}  // namespace
}  // namespace tavrolin::test
