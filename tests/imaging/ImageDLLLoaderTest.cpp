// The plug-in bridge with a real plug-in that the tests build (plugin/TestImagePlugin.cpp).

#include "LoaderTestSupport.h"
#include "support/TempDir.h"

#include "imaging/ImageDLLLoader.h"
#include "imaging/JPEGLoader.h"
#include "imaging/LinarBitmap.h"

#include <gtest/gtest.h>

namespace tavrolin::test {
namespace {

class ImageDLLLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(TAVROLIN_TEST_IMAGE_PLUGIN, Dir / "testplugin.so");
        Dir.WriteFile("broken.so", "not a library");
        Dir.MakeDir("folder.so");
        ASSERT_TRUE(Loader.LoadPlugins(Dir.Path().string(), [this](const std::string& Path, const std::string& Error) {
            Reports.push_back(std::filesystem::path(Path).filename().string() + (Error.empty() ? "" : " failed"));
        }));
    }
    TTempDir Dir;
    TImageDLLLoader Loader;
    std::vector<std::string> Reports;
};

TEST_F(ImageDLLLoaderTest, TakesInPluginsAndDropsBrokenOnes)
{
    EXPECT_EQ(Reports, (std::vector<std::string>{"broken.so", "broken.so failed", "testplugin.so"}));
    ASSERT_EQ(Loader.Plugins().size(), 1u);
    EXPECT_TRUE(Loader.CanLoad("FOO"));
    EXPECT_TRUE(Loader.CanLoad("FO2"));
    EXPECT_TRUE(Loader.CanSave("FOO"));
    EXPECT_FALSE(Loader.CanSave("FO2"));
    EXPECT_EQ(Loader.GetLoadFilter(), "Test image (*.foo,*.fo2)|*.foo;*.fo2");
}

TEST_F(ImageDLLLoaderTest, LoadResults)
{
    struct TCase {
        const char* Line;
        std::string Error;
        TPixelFormat Format;
        std::vector<int> FirstPixel;  // blue, green, red (or the byte values)
    };
    const TCase Cases[] = {
        {"0 3 -", "", pfBGR24, {10, 20, 30}},
        {"0 4 -", "", pfBGR24, {10, 20, 30}},
        {"0 1 -", "", pfIndexed8, {10}},
        {"0 33 -", "", pfGray16, {10, 20}},
        {"0 19 -", "", pfBGR24, {10, 50, 90}},
        {"0 100 -", "", pfBGR24, {}},
        {"0 20 -", "The image contains 4 color planes, only 3 were loaded", pfBGR24, {10, 50, 90}},
        {"0 2 -", "Unsupported pixel format", pfNone, {}},
        {"0 16 -", "Unsupported bitmap format", pfNone, {}},
        {"4 3 -", "Unsupported pixel format", pfNone, {}},
        {"2 3 -", "Unable to open file", pfNone, {}},
        {"6 3 -", "Operation not supported", pfNone, {}},
        {"9 3 -", "Error in bitmap data: 9", pfNone, {}},
        {"0 3 YCbCr", "", pfBGR24, {}},
        {"0 3 Lab", "", pfBGR24, {}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Line);
        const auto File = Dir.WriteFile("image.foo", Case.Line);
        TLinearBitmap Image;
        std::string Error;
        try {
            Loader.LoadFromFile(File.string(), "FOO", Image);
        } catch (const Exception& E) {
            Error = E.Message();
        }
        EXPECT_EQ(Error, Case.Error);
        if (Case.Format == pfNone)
            continue;
        ASSERT_EQ(Image.PixelFormat(), Case.Format);
        EXPECT_EQ(Image.Width(), 2);
        for (std::size_t I = 0; I < Case.FirstPixel.size(); ++I)
            EXPECT_EQ(Image.Pixels()[I], Case.FirstPixel[I]) << I;
    }
    // The answer stays until somebody sets another text.
    EXPECT_EQ(Loader.Options, "Lab");
}

TEST_F(ImageDLLLoaderTest, SavesAndTakesOverExtensions)
{
    Loader.Options = "BackgroundColor=FF00FF";
    const auto File = Dir / "out.foo";
    Loader.SaveToFile(File.string(), "FOO", MakeTestImage(5, 3));
    EXPECT_EQ(TTempDir::ReadFile(File), "5 3 3 BackgroundColor=FF00FF");
    TLinearBitmap Gray(2, 2, pfGray16);
    EXPECT_THROW(Loader.SaveToFile(File.string(), "FOO", Gray), ELinearBitmap);
    EXPECT_THROW(Loader.SaveToFile(File.string(), "FO2", Gray), ELinearBitmap);
    // A plug-in that fails after writing leaves the old file as it was and no other file.
    Loader.Options = "Fail";
    try {
        Loader.SaveToFile(File.string(), "FOO", MakeTestImage(4, 4));
        ADD_FAILURE();
    } catch (const Exception& Error) {
        EXPECT_EQ(Error.Message(), "Error in bitmap data");
    }
    EXPECT_EQ(TTempDir::ReadFile(File), "5 3 3 BackgroundColor=FF00FF");
    for (const auto& Entry : std::filesystem::directory_iterator(Dir.Path()))
        EXPECT_EQ(Entry.path().filename().string().find("partial"), std::string::npos) << Entry.path();

    // A registry with the plug-in loader first hands it every extension it claims.
    TBitmapLoaders Registry;
    Registry.RegisterLoader(&Loader);
    Registry.RegisterLoader(&JPEGLoader());
    EXPECT_EQ(&Registry.FindLoader("FOO"), &Loader);
    EXPECT_EQ(&Registry.FindLoader("JPG"), &JPEGLoader());
}

}  // namespace
}  // namespace tavrolin::test
