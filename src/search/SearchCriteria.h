#pragma once
// What one find-or-compare run looks for: the folder trees, the name mask, the size
// limits, the text and the duplicate criteria, with the rules that turn the window's
// inputs into them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrolin {

// Longest text FileContainsText looks for, in bytes.
constexpr size_t MaxSearchTextBytes = 8192;

enum class TTextEncoding { teEightBit, teUnicode, teHex };

// The search text as bytes: hex digit pairs (blanks removed; "Incomplete hex string"
// for an odd count, the conversion error for a bad pair), UTF-16 little endian, or the
// UTF-8 text's own bytes.
std::string MakeSearchText(std::string_view Text, TTextEncoding Encoding);

// The name mask: "*.*", "*" and an empty mask match every name; a mask without ".",
// "*" and "?" gets "." appended, and a name without "." is matched with "." appended,
// so "readme" finds README but not readme.txt. Case is ignored (ASCII letters).
class TSearchMask {
public:
    explicit TSearchMask(std::string_view Mask);
    bool Matches(std::string_view Name) const;
    bool MatchesAll() const { return All; }

private:
    std::string Pattern;
    bool All = false;
};

// The upper-case name with "." appended when it has none.
std::string NameForMask(std::string_view Name);

// Duplicate criteria (bits); content always implies size.
enum : uint32_t { ccName = 1, ccSize = 2, ccModified = 4, ccData = 8, ccImage = 16 };

struct TSearchCriteria {
    std::vector<std::string> Directories;
    bool Subdirectories = true;
    std::string Mask = "*.*";
    // Exclusive limits: a file matches when MinSize < size < MaxSize.
    int64_t MinSize = -1;
    uint64_t MaxSize = UINT64_MAX;
    std::string Text;  // bytes, as MakeSearchText made them
    bool CaseSensitive = false;
    uint32_t Compare = 0;  // cc* bits; 0 is a plain search
    double MaxImageDifference = 9;

    bool CompareMode() const { return Compare != 0; }
    bool SizeMatches(uint64_t Size) const
    {
        return (MinSize < 0 || Size > uint64_t(MinSize)) && Size < MaxSize;
    }
};

// "name,size,time,content,image" to cc* bits; raises Exception for an unknown word.
uint32_t ParseCompareList(std::string_view List);

}  // namespace tavrolin
