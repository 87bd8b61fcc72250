// The byte-wise order of table-of-contents keys against std::stable_sort of the same
// strings: shared leading parts longer than eight bytes, keys that extend others (also by
// zero and high bytes), equal keys in their first order, and a large mixed set.
#include "containers/KeyOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>

using namespace tavrolin;

namespace {

std::vector<std::uint32_t> StableOrder(const std::vector<std::string>& Keys)
{
    std::vector<std::uint32_t> Order(Keys.size());
    std::iota(Order.begin(), Order.end(), 0u);
    std::stable_sort(Order.begin(), Order.end(), [&Keys](std::uint32_t A, std::uint32_t B) { return Keys[A] < Keys[B]; });
    return Order;
}

std::vector<std::uint32_t> OurOrder(const std::vector<std::string>& Keys)
{
    return ByteWiseOrder(std::vector<std::string_view>(Keys.begin(), Keys.end()));
}

TEST(KeyOrder, OrdersAsStringsDoAndKeepsEqualKeysInOrder)
{
    using namespace std::string_literals;
    const std::vector<std::vector<std::string>> Cases{
        {},
        {"only"},
        {"b", "a", "", "a", "ab", "a"},
        {"folder/sub/file10", "folder/sub/file1", "folder/sub/", "folder/sub", "folder/", "folder/sub/file1"},
        {"12345678", "1234567", "123456789", "12345678\0"s, "12345678\0\0"s, "1234567\0"s, "12345678"},
        {"\xff\xfe", "\x7f", "\x80", "a\xff", "a\x01", "a"},
        {"exactly8exactly8", "exactly8exactly8x", "exactly8exactly", "exactly8exactly8"},
    };
    for (const auto& Keys : Cases)
        EXPECT_EQ(OurOrder(Keys), StableOrder(Keys)) << ::testing::PrintToString(Keys);

    // Many keys from a small alphabet: long shared parts, many ties, every length.
    std::mt19937 Random(17);
    std::vector<std::string> Keys(20000);
    for (std::string& Key : Keys) {
        const size_t Length = Random() % 40;
        for (size_t At = 0; At < Length; ++At)
            Key += "ab/\0\xff"[Random() % (At < 20 ? 2 : 5)];
    }
    EXPECT_EQ(OurOrder(Keys), StableOrder(Keys));
}

}  // namespace
