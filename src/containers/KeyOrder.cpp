#include "containers/KeyOrder.h"

#include <algorithm>

namespace tavrolin {

namespace {

// One key at one level: the eight bytes from Offset, big-endian, missing bytes 0; how
// many of them the key has (9: more follow), so that a key ending in zero bytes still
// sorts after the shorter key it extends; and the key's index, which keeps ties in order.
struct TSortItem {
    std::uint64_t Bytes;
    std::uint32_t Length;
    std::uint32_t Index;
    bool operator<(const TSortItem& Other) const
    {
        if (Bytes != Other.Bytes)
            return Bytes < Other.Bytes;
        if (Length != Other.Length)
            return Length < Other.Length;
        return Index < Other.Index;
    }
};

constexpr std::size_t Step = 8;

void Load(TSortItem& Item, std::string_view Key, std::size_t Offset)
{
    std::uint64_t Bytes = 0;
    const std::size_t Have = Key.size() > Offset ? std::min(Key.size() - Offset, Step) : 0;
    for (std::size_t At = 0; At < Step; ++At)
        Bytes = Bytes << 8 | (At < Have ? static_cast<unsigned char>(Key[Offset + At]) : 0u);
    Item.Bytes = Bytes;
    Item.Length = std::uint32_t(Key.size() > Offset + Step ? Step + 1 : Have);
}

}  // namespace

std::vector<std::uint32_t> ByteWiseOrder(const std::vector<std::string_view>& Keys)
{
    std::vector<TSortItem> Items(Keys.size());
    for (std::uint32_t Index = 0; Index < Keys.size(); ++Index)
        Items[Index].Index = Index;
    // Ranges of keys that agree in their first Offset bytes, still to be ordered; a list,
    // not the call stack, since long keys go many levels deep.
    struct TRange {
        std::size_t First, Last, Offset;
    };
    std::vector<TRange> Pending{{0, Items.size(), 0}};
    while (!Pending.empty()) {
        const TRange Range = Pending.back();
        Pending.pop_back();
        bool AllEqual = true;
        for (std::size_t At = Range.First; At < Range.Last; ++At) {
            Load(Items[At], Keys[Items[At].Index], Range.Offset);
            AllEqual = AllEqual && Items[At].Bytes == Items[Range.First].Bytes &&
                       Items[At].Length == Items[Range.First].Length;
        }
        // A range is in the order of its indices, so eight bytes that all keys share
        // (one folder's path) need no sorting.
        if (!AllEqual)
            std::sort(Items.begin() + std::ptrdiff_t(Range.First), Items.begin() + std::ptrdiff_t(Range.Last));
        for (std::size_t Start = Range.First; Start < Range.Last;) {
            std::size_t End = Start + 1;
            while (End < Range.Last && Items[End].Bytes == Items[Start].Bytes && Items[End].Length == Items[Start].Length)
                ++End;
            // Keys that tie here and go on are ordered by their next bytes.
            if (End - Start > 1 && Items[Start].Length > Step)
                Pending.push_back({Start, End, Range.Offset + Step});
            Start = End;
        }
    }
    std::vector<std::uint32_t> Order(Items.size());
    for (std::size_t At = 0; At < Items.size(); ++At)
        Order[At] = Items[At].Index;
    return Order;
}

}  // namespace tavrolin
