#include "panels/NaturalOrder.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrolin {
namespace {

int Sign(int Value)
{
    return (Value > 0) - (Value < 0);
}

struct TOrderCase {
    const char* A;
    const char* B;
    int Expected;  // sign of NaturalCompare(A, B)
};

TEST(NaturalOrder, OrdersDigitRunsByValue)
{
    const TOrderCase Cases[] = {
        {"file9.txt", "file10.txt", -1},
        {"file10.txt", "file9.txt", 1},
        {"file12", "file13", -1},        // the run is open when the difference comes
        {"file1a", "file12", -1},        // 1 < 12
        {"a01", "a1", -1},               // equal numbers: plain name order, "0" < "1"
        {"a1", "a01", 1},
        {"x2y10", "x2y9", 1},            // the second run decides
        {"File5", "file10", -1},         // case does not matter before the number
        {"IMG_2.JPG", "img_10.jpg", -1},
        {"abc", "ABC", 1},               // names equal but for case: byte order keeps it total
        {"abc", "abc", 0},
        {"a", "a1", -1},
        {"", "a", -1},
        {"2", "10", -1},
        {"0001", "2", -1},
        // Runs ending after the 16th character compare as text.
        {"holiday_photos_2023_9.jpg", "holiday_photos_2023_10.jpg", 1},
        {"0123456789abc_9", "0123456789abc_10", -1},  // both runs end by the 16th character
        {"0123456789abcd_9", "0123456789abcd_10", 1},  // one ends after it: text order
        {"n18446744073709551615", "n2", -1},           // text order, never an overflow
        {"b", "\xC3\xA4", -1},                             // "ä" after ASCII letters
        {"\xC3\x84x", "\xC3\xA4y", -1},                    // "Ä" and "ä" fold to one letter
        {"\xFF", "a", 1},                                  // an invalid byte sorts after text
    };
    for (const TOrderCase& Case : Cases)
        EXPECT_EQ(Sign(NaturalCompare(Case.A, Case.B)), Case.Expected) << Case.A << " vs " << Case.B;
}

TEST(NaturalOrder, FileNameComparisonIsTotalAndAntisymmetric)
{
    const std::string Names[] = {"a", "A", "a1", "a01", "a10", "b", "B2", "\xC3\xA4", "\xC3\x84", "\xFF", "", "10"};
    for (const std::string& A : Names) {
        for (const std::string& B : Names) {
            EXPECT_EQ(Sign(NaturalCompare(A, B)), -Sign(NaturalCompare(B, A))) << A << " vs " << B;
            EXPECT_EQ(NaturalCompare(A, B) == 0, A == B) << A << " vs " << B;
        }
    }
}

}  // namespace
}  // namespace tavrolin
