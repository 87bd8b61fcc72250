#include "panels/NameMask.h"

#include <gtest/gtest.h>

using namespace tavrolin;

namespace {

// 2024-03-07 14:05:36 as a DOS date-time.
const std::uint32_t SampleTime = FieldsToDosTime({2024, 3, 7, 14, 5, 36, 0});

struct TMaskCase {
    const char* Name;
    const char* Mask;
    int Counter;
    const char* Expected;
};

class NameMaskCases : public testing::TestWithParam<TMaskCase> {};

TEST_P(NameMaskCases, MakesTheName)
{
    const TMaskCase& Case = GetParam();
    EXPECT_EQ(ApplyNameMask(Case.Name, Case.Mask, Case.Counter, "", SampleTime), Case.Expected)
        << Case.Name << " with " << Case.Mask;
}

INSTANTIATE_TEST_SUITE_P(
    Masks, NameMaskCases,
    testing::Values(
        TMaskCase{"photo.jpg", "*", 1, "photo.jpg"},
        TMaskCase{"report.txt", "*.bak", 1, "report.bak"},
        TMaskCase{"a.b.c", "*.bak", 1, "a.bak"},
        TMaskCase{"noext", "*.bak", 1, "noext.bak"},
        TMaskCase{"x.jpg", "IMG_:3", 7, "IMG_007"},
        TMaskCase{"x.jpg", "IMG_:3", 1234, "IMG_1234"},
        TMaskCase{"x", ":", 3, "3"},
        TMaskCase{"x", ":2", 9, "09"},
        TMaskCase{"x", ":2", 100, "100"},
        TMaskCase{"2023_holiday_01.jpg", ">_*", 1, "holiday_01.jpg"},
        TMaskCase{"abc", ">z*", 1, ""},
        TMaskCase{"abc", "x>", 1, "x"},
        TMaskCase{"photo.jpg", ">:*", 1, ".jpg"},
        TMaskCase{"README", ">:*", 1, ""},
        TMaskCase{"photo.jpg", "|*", 1, "hoto.jpg"},
        TMaskCase{"photo.jpg", "??", 1, "ph"},
        TMaskCase{"ab", "????", 1, "ab"},
        TMaskCase{"photo.jpg", "<*", 1, "photo.jpg"},
        TMaskCase{"photo.jpg", "*.<<<png", 1, "phopng"},
        TMaskCase{"my holiday PHOTO.jpg", "\"*", 1, "My Holiday Photo.jpg"},
        TMaskCase{"émile zola.txt", "\"*", 1, "Émile Zola.txt"},
        TMaskCase{"p.jpg", ":\"yyyy-mm-dd\"", 1, "2024-03-07"},
        TMaskCase{"p.jpg", ":\"\"_*", 1, "2024-03-07 14-05-36_p.jpg"},
        TMaskCase{"p.jpg", ":\"yymmdd_hhnnss\"", 1, "240307_140536"},
        TMaskCase{"p.jpg", ":\"hh-mm\"", 1, "14-05"},
        TMaskCase{"p.jpg", ":\"yyyy-mm-dd hh+12-nn\"", 1, "2024-03-08 02-05"},
        TMaskCase{"p.jpg", ":\"d mmm yyyy, dddd\"", 1, "7 Mar 2024, Thursday"},
        TMaskCase{"p.jpg", ":\"mmmm d 'at' h am/pm\"", 1, "March 7 at 2 pm"},
        TMaskCase{"p.jpg", ":\"Eyyyy\"", 1, "2024"},
        TMaskCase{"caf\xff.txt", "*", 1, "caf\xff.txt"},
        TMaskCase{"caf\xff.txt", "???|*", 1, "caf.txt"}));

TEST(NameMask, RejectsMalformedMasks)
{
    for (const char* Mask : {"*/", "*?", ">*", ">\\", "*|", ":\"yyyy", "*:"}) {
        try {
            ApplyNameMask("photo.jpg", Mask, 1, "", SampleTime);
            ADD_FAILURE() << Mask << " was accepted";
        } catch (const Exception& Error) {
            EXPECT_EQ(Error.Message(), "Invalid file name mask") << Mask;
        }
    }
}

TEST(NameMask, NonDigitAfterColonIsAConversionError)
{
    try {
        ApplyNameMask("photo.jpg", ":x", 1, "", SampleTime);
        ADD_FAILURE();
    } catch (const Exception& Error) {
        EXPECT_EQ(Error.Message(), "'x' is not a valid integer value");
    }
}

TEST(NameMask, PictureDateReplacesTheFileTimeWhenKnown)
{
    const std::uint32_t Taken = FieldsToDosTime({2019, 12, 31, 23, 59, 58, 0});
    std::string AskedFor;
    SetPictureDateReader([&](const std::string& Path) {
        AskedFor = Path;
        return Path.find("exif") != std::string::npos ? Taken : 0u;
    });
    EXPECT_EQ(ApplyNameMask("exif.jpg", ":\"Eyyyy-mm-dd\"", 1, "/pics/", SampleTime), "2019-12-31");
    EXPECT_EQ(AskedFor, "/pics/exif.jpg");
    EXPECT_EQ(ApplyNameMask("plain.jpg", ":\"eyyyy-mm-dd\"", 1, "/pics/", SampleTime), "2024-03-07");
    SetPictureDateReader({});
}

TEST(NameMask, DateArithmetic)
{
    const TDateTimeFields Fields = AddHours({2023, 12, 31, 22, 0, 0, 0}, 5);
    EXPECT_EQ(Fields.Year, 2024);
    EXPECT_EQ(Fields.Month, 1);
    EXPECT_EQ(Fields.Day, 1);
    EXPECT_EQ(Fields.Hour, 3);
    const TDateTimeFields Leap = AddHours({2024, 2, 28, 12, 0, 0, 0}, 24);
    EXPECT_EQ(Leap.Month, 2);
    EXPECT_EQ(Leap.Day, 29);
    // 2024-03-07 14:05:36 local seconds since 1970.
    EXPECT_EQ(LocalSecondsToDosTime(1709820336), SampleTime);
}

}  // namespace
