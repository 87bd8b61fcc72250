// The viewer's picture page inside the frame: a photo arrives from the loader and
// becomes the image view, a damaged one falls back to hex with the decoder's message,
// zoom steps, and ratings renaming the file shown.

#include "support/PhotoFixture.h"
#include "support/TempDir.h"

#include "viewer/FileView.h"
#include "viewer/ImageView.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <gtest/gtest.h>

namespace tavrolin::test {
namespace {

template <typename TCondition>
bool WaitFor(TCondition Condition)
{
    QElapsedTimer Timer;
    Timer.start();
    while (!Condition() && Timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return Condition();
}

TEST(ImageView, APhotoBecomesTheImageViewWithItsInfoLine)
{
    TTempDir Dir;
    TPhotoExif Exif;
    Exif.Make = "Maker";
    const auto Photo = MakePhoto(Dir / "photo.jpg", 320, 240, Exif);
    TFileViewFrame Frame(nullptr, false);
    Frame.resize(800, 600);
    Frame.show();
    Frame.ShowFile(Photo.string());
    EXPECT_EQ(Frame.InfoLabel->text(), QStringLiteral("Loading..."));
    ASSERT_TRUE(WaitFor([&] { return Frame.ViewKind() == vkImage; }));
    EXPECT_EQ(Frame.InfoLabel->text(), QStringLiteral("Dimensions: 320 x 240, Maker"));
    EXPECT_TRUE(Frame.ImageView()->RotateRightAction->isEnabled());
    EXPECT_TRUE(Frame.ImageView()->ShowOnMapAction->isEnabled());

    // A damaged picture is shown as hex with the decoder's message.
    const auto Broken = Dir.WriteFile("broken.jpg", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11));
    Frame.ShowFile(Broken.string());
    ASSERT_TRUE(WaitFor([&] { return Frame.ViewKind() == vkHex; }));
    EXPECT_FALSE(Frame.InfoLabel->text().isEmpty());
    EXPECT_NE(Frame.InfoLabel->text(), QStringLiteral("Loading..."));
    EXPECT_FALSE(Frame.ImageView()->RotateRightAction->isEnabled());
}

TEST(ImageView, ZoomSteps)
{
    // 1/16 .. 1/2, 1, 2 .. 16: never 0 or -1.
    EXPECT_EQ(TImageView::ZoomedOut(1), -2);
    EXPECT_EQ(TImageView::ZoomedIn(-2), 1);
    EXPECT_EQ(TImageView::ZoomedIn(16), 16);
    EXPECT_EQ(TImageView::ZoomedOut(-16), -16);
    EXPECT_EQ(TImageView::ZoomedIn(1), 2);
    EXPECT_EQ(TImageView::ZoomedOut(-3), -4);
}

TEST(ImageView, FullScreenPanAndZoomOnlyForLargePicturesOfTheScreensShape)
{
    const auto Half = [] { return 0.5; };
    // A 3000 x 2000 picture on a 1500 x 1000 screen, 6 s: pan and zoom within 2 x.
    const TImageView::TAnimation Moving = TImageView::PlanAnimation(3000, 2000, 1500, 1000, 6000, Half);
    EXPECT_FALSE(Moving.Still);
    EXPECT_DOUBLE_EQ(Moving.StartScale, 0.5 * 1.075);
    EXPECT_DOUBLE_EQ(Moving.StartOffset.x(), (3000 * 0.5375 - 1500) * 0.5);
    // A 30 s interval, a small picture or another shape: a still frame, placed in the free space.
    for (const TImageView::TAnimation& Still :
         {TImageView::PlanAnimation(3000, 2000, 1500, 1000, 30000, Half),
          TImageView::PlanAnimation(600, 400, 1500, 1000, 6000, Half),
          TImageView::PlanAnimation(2000, 3000, 1500, 1000, 6000, Half)}) {
        EXPECT_TRUE(Still.Still);
        EXPECT_EQ(Still.StartScale, Still.EndScale);
        EXPECT_LE(Still.StartScale, 4.0);
    }
    const TImageView::TAnimation Small = TImageView::PlanAnimation(600, 400, 1500, 1000, 6000, Half);
    EXPECT_DOUBLE_EQ(Small.StartScale, 2.5);
    EXPECT_DOUBLE_EQ(Small.StartOffset.x(), -0.0);
    EXPECT_DOUBLE_EQ(Small.StartOffset.y(), -0.0);
}

TEST(ImageView, RatingsRenameTheFileShown)
{
    TTempDir Dir;
    const auto Photo = MakePhoto(Dir / "photo.jpg", 64, 48);
    TFileViewFrame Frame(nullptr, false);
    Frame.ShowFile(Photo.string());
    ASSERT_TRUE(WaitFor([&] { return Frame.ViewKind() == vkImage; }));
    Frame.ImageView()->RatingActions[3]->trigger();
    EXPECT_EQ(Frame.FileName(), (Dir / "photo +3.jpg").string());
    EXPECT_TRUE(std::filesystem::exists(Dir / "photo +3.jpg"));
    EXPECT_TRUE(Frame.ImageView()->RatingActions[3]->isChecked());
    Frame.ImageView()->RatingActions[0]->trigger();
    EXPECT_EQ(Frame.FileName(), Photo.string());
    EXPECT_TRUE(std::filesystem::exists(Photo));
}

}  // namespace
}  // namespace tavrolin::test
