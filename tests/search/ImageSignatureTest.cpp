#include "search/ImageSignature.h"
#include "search/SearchCriteria.h"

#include "SearchTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

using namespace tavrolin;
using namespace tavrolin::test;

namespace {

// Pictures made by Pillow: two scenes, each as the original JPEG, a half-size copy,
// a strongly recompressed copy and a PNG; plus a third, unrelated scene.
bool MakePictures(const TTempDir& Dir)
{
    const std::string Script = R"PY(
import sys, random
from PIL import Image, ImageDraw, ImageFilter
out = sys.argv[1]
def scene(seed):
    r = random.Random(seed)
    im = Image.new("RGB", (640, 480), (r.randrange(256), r.randrange(256), r.randrange(256)))
    d = ImageDraw.Draw(im)
    for _ in range(12):
        x, y = r.randrange(600), r.randrange(440)
        d.ellipse((x, y, x + r.randrange(40, 300), y + r.randrange(40, 300)),
                  fill=(r.randrange(256), r.randrange(256), r.randrange(256)))
    return im.filter(ImageFilter.GaussianBlur(3))
for name, seed in (("lake", 1), ("city", 2), ("other", 3)):
    im = scene(seed)
    im.save(f"{out}/{name}.jpg", quality=92)
    if name != "other":
        im.resize((320, 240), Image.LANCZOS).save(f"{out}/{name}_small.jpg", quality=85)
        im.save(f"{out}/{name}_q20.jpg", quality=20)
        im.save(f"{out}/{name}_copy.png")
)PY";
    const std::string Command = "/usr/bin/python3 -c '" + Script + "' '" + Dir.Path().string() + "'";
    return std::system(Command.c_str()) == 0;
}

TEST(ImageSignature, SimilarCopiesGroupAndDifferentPicturesDoNot)
{
    TTempDir Dir;
    ASSERT_TRUE(MakePictures(Dir)) << "Pillow could not make the pictures";
    const std::string Root = Dir.Path().string();
    const auto Lake = LoadImageCompareData(Root + "/lake.jpg");
    ASSERT_TRUE(Lake.Valid);
    EXPECT_NEAR(Lake.Aspect, 640.0 / 480 - 1, 1e-9);
    EXPECT_LT(ImageDistance(Lake, LoadImageCompareData(Root + "/lake_copy.png")), 2.0);
    EXPECT_LT(ImageDistance(Lake, LoadImageCompareData(Root + "/lake_small.jpg")), 5.0);
    EXPECT_GT(ImageDistance(Lake, LoadImageCompareData(Root + "/city.jpg")), 9.0);
    EXPECT_TRUE(std::isinf(ImageDistance(Lake, LoadImageCompareData(Root + "/missing.jpg"))));
    Dir.WriteFile("broken.jpg", "not a picture");
    Dir.WriteFile("notes.txt", "not a picture either");

    TSearchCriteria Criteria;
    Criteria.Directories = {Root};
    Criteria.Compare = ccImage;
    std::vector<std::vector<std::string>> Groups = GroupsOf(RunSearch(Criteria), Root);
    for (auto& Group : Groups)
        std::sort(Group.begin(), Group.end());
    std::sort(Groups.begin(), Groups.end());
    EXPECT_EQ(Groups, (std::vector<std::vector<std::string>>{
                          {"city.jpg", "city_copy.png", "city_q20.jpg", "city_small.jpg"},
                          {"lake.jpg", "lake_copy.png", "lake_q20.jpg", "lake_small.jpg"}}));
    // The partners carry their difference; a limit of 0 finds nothing.
    int LastGroup = 0;
    for (const TResultRow& Row : RunSearch(Criteria)) {
        EXPECT_EQ(Row.Difference < 0, Row.Group != LastGroup) << Row.Path;
        EXPECT_LT(Row.Difference, 9.0) << Row.Path;
        LastGroup = Row.Group;
    }
    Criteria.MaxImageDifference = 0;
    EXPECT_TRUE(RunSearch(Criteria).empty());
}

}  // namespace
