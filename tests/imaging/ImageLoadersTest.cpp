// The loader registry: extensions, loader choice, filter texts and the base class's
// temporary-file route.

#include "LoaderTestSupport.h"
#include "support/TempDir.h"

#include "imaging/CR2Loader.h"
#include "imaging/GIFLoader.h"
#include "imaging/ImageLoaders.h"
#include "imaging/JPEGLoader.h"
#include "imaging/LinarBitmap.h"
#include "imaging/PNGLoader.h"
#include "streams/Streams.h"

#include <gtest/gtest.h>

namespace tavrolin::test {
namespace {

TEST(ImageLoaders, FileExtensions)
{
    const std::pair<const char*, const char*> Cases[] = {
        {"photo.Jpeg", "JPEG"}, {"archive.tar.PNG", "PNG"}, {"C:\\dir.x\\file", ""}, {"/dir.x/file", ""},
        {"name.", ""},          {"noextension", ""},       {"c:x.bmp", "BMP"},      {"a:b", ""},
    };
    for (const auto& [Name, Extension] : Cases)
        EXPECT_EQ(GetFileExtension(Name), Extension) << Name;
}

std::string LoaderError(bool Save, const std::string& Extension)
{
    try {
        if (Save)
            ImageLoaders().FindSaver(Extension);
        else
            ImageLoaders().FindLoader(Extension);
    } catch (const EUnsupportedFileFormat& Error) {
        return Error.Message();
    }
    return "";
}

TEST(ImageLoaders, ChoiceByExtension)
{
    struct TCase {
        const char* Extension;
        TBitmapLoader* Loader;  // null: unsupported
        TBitmapLoader* Saver;
    };
    const TCase Cases[] = {
        {"JPG", &JPEGLoader(), &JPEGLoader()}, {"jpeg", &JPEGLoader(), &JPEGLoader()},
        {"JPE", &JPEGLoader(), nullptr},       {"PNG", &PNGLoader(), &PNGLoader()},
        {"MNG", &PNGLoader(), &PNGLoader()},   {"CR2", &CR2Loader(), nullptr},
        {"DNG", &CR2Loader(), nullptr},        {"GIF", &GIFLoader(), &GIFLoader()},
        {"", nullptr, nullptr},                {"XYZ", nullptr, nullptr},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Extension);
        const std::string Upper = UpperCaseAscii(Case.Extension);
        if (Case.Loader)
            EXPECT_EQ(&ImageLoaders().FindLoader(Case.Extension), Case.Loader);
        else
            EXPECT_EQ(LoaderError(false, Case.Extension), "Unsupported file format: " + Upper);
        if (Case.Saver)
            EXPECT_EQ(&ImageLoaders().FindSaver(Case.Extension), Case.Saver);
        else
            EXPECT_EQ(LoaderError(true, Case.Extension), "Unsupported file format: " + Upper);
    }
    TLinearBitmap Image(2, 2, pfBGR24);
    TTempDir Dir;
    EXPECT_THROW(Image.LoadFromFile((Dir / "name.").string()), EUnsupportedFileFormat);
}

TEST(ImageLoaders, FilterList)
{
    const std::string List = ImageLoaders().BuildFilterList();
    EXPECT_EQ(List.rfind("*.cr2;*.cr3;*.dng;", 0), 0u) << List;
    EXPECT_NE(List.find("*.wdp"), std::string::npos);
    const std::size_t Close = List.find(")|");
    ASSERT_NE(Close, std::string::npos);
    const std::string Union = List.substr(0, Close);
    EXPECT_EQ(List.substr(Close + 2, Union.size() + 1), Union + "|");
    const std::string Pairs = List.substr(Close + 3 + Union.size());
    EXPECT_EQ(Pairs.rfind("CR2 Canon raw image (*.cr2)|*.cr2|CR3 Canon raw image (*.cr3)|*.cr3|DNG", 0), 0u) << Pairs;
    EXPECT_EQ(List.back(), '|');
}

// A loader that reads files only: streams reach it through a temporary file.
class TFileOnlyLoader : public TBitmapLoader {
public:
    std::string GetLoadFilter() override { return "Test (*.tst)|*.tst"; }
    void LoadFromFile(const std::string& FileName, const std::string&, TLinearBitmap& Image) override
    {
        SeenFile = FileName;
        TFileStream File(FileName, faRead);
        SeenSize = File.Size();
        Image.New(1, 1, pfBGR24);
    }
    std::string SeenFile;
    std::int64_t SeenSize = -1;
};

TEST(ImageLoaders, StreamThroughTemporaryFile)
{
    TFileOnlyLoader Loader;
    EXPECT_TRUE(Loader.CanLoad("TST"));
    EXPECT_TRUE(Loader.CanLoad("TS"));  // the base rule is a substring test
    EXPECT_FALSE(Loader.CanLoad(""));
    TTempDir Dir;
    const auto Source = Dir.WriteFile("in.bin", std::string(10000, 'x'));
    TFileStream Stream(Source.string(), faRead);
    TLinearBitmap Image;
    Loader.LoadFromStream(Stream, "TST", Image);
    EXPECT_EQ(Loader.SeenSize, 10000);
    EXPECT_EQ(GetFileExtension(Loader.SeenFile), "TST");
    EXPECT_FALSE(std::filesystem::exists(Loader.SeenFile));
    EXPECT_TRUE(Image.Present());
}

TEST(ImageLoaders, FailedSaveKeepsTheOldFile)
{
    TTempDir Dir;
    const auto File = Dir / "picture.ico";
    TLinearBitmap Small(16, 16, pfBGR24);
    Small.ClearColor(MakeColor(1, 2, 3));
    Small.SaveToFile(File.string());
    const std::string Before = TTempDir::ReadFile(File);
    TLinearBitmap Large(300, 200, pfBGR24);
    Large.ClearColor(0);
    EXPECT_THROW(Large.SaveToFile(File.string()), ELinearBitmap);
    EXPECT_EQ(TTempDir::ReadFile(File), Before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace tavrolin::test
