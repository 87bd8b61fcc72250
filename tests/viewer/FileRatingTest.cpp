// Ratings in file names: reading, the name changes, and renames that never replace.

#include "support/TempDir.h"

#include "platform/Exceptions.h"
#include "viewer/FileRating.h"

#include <gtest/gtest.h>

namespace tavrolin::test {
namespace {

TEST(FileRating, NamesChangeAsRatingsAreSet)
{
    struct TCase {
        const char* Path;
        int Rating;
        const char* Result;
    };
    const TCase Cases[] = {
        {"/p/photo.jpg", 3, "/p/photo +3.jpg"},
        {"/p/photo +3.jpg", 5, "/p/photo +5.jpg"},
        {"/p/photo +5.jpg", 0, "/p/photo.jpg"},
        {"/p/photo+2.jpg", 0, "/p/photo.jpg"},
        {"/p/a+b.jpg", 2, "/p/a+b +2.jpg"},
        {"/p/noext", 4, "/p/noext +4"},
        {"/p.d/noext", 1, "/p.d/noext +1"},
        {"/p/photo.jpg", 0, "/p/photo.jpg"},
        {"/p/photo +9.jpg", 1, "/p/photo +9 +1.jpg"},  // 9 is no rating
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(RatedPath(Case.Path, Case.Rating), Case.Result) << Case.Path << " " << Case.Rating;
    EXPECT_EQ(ReadRating("/p/a+b +2.jpg"), 2);
    EXPECT_EQ(ReadRating("/p/a+b.jpg"), 0);
    EXPECT_EQ(ReadRating("/p+3/photo.jpg"), 0);
    EXPECT_EQ(ReadRating("/p/noext +4"), 4);
}

TEST(FileRating, RenamingNeverReplacesAnotherFile)
{
    TTempDir Dir;
    const auto Photo = Dir.WriteFile("photo.jpg", "picture");
    const auto Other = Dir.WriteFile("photo +3.jpg", "another picture");
    EXPECT_THROW(SetFileRating(Photo.string(), 3), Exception);
    EXPECT_EQ(TTempDir::ReadFile(Photo), "picture");
    EXPECT_EQ(TTempDir::ReadFile(Other), "another picture");
    const std::string Rated = SetFileRating(Photo.string(), 4);
    EXPECT_EQ(Rated, (Dir / "photo +4.jpg").string());
    EXPECT_EQ(TTempDir::ReadFile(Rated), "picture");
    EXPECT_FALSE(std::filesystem::exists(Photo));
}

}  // namespace
}  // namespace tavrolin::test
