#pragma once
// Looking for a byte string in files. A file is read in large blocks; each new block is
// searched together with the last (text length - 1) bytes of the block before it, so a
// match across a block boundary is found and no byte is compared twice as a start.

#include <atomic>
#include <string>
#include <string_view>

namespace tavrolin {

class TTextFinder {
public:
    // Raises "Text too long" for more than MaxSearchTextBytes. Without CaseSensitive
    // the ASCII letters of the text and of the data match in either case.
    TTextFinder(std::string_view Text, bool CaseSensitive);

    // An empty text is in every file. A file that cannot be read does not contain the
    // text, unless RaiseErrors (then its EFileSystem is raised). A set Cancel flag ends
    // the reading early with false. Safe to call from several threads at once.
    bool FileContains(const std::string& Path, bool RaiseErrors = false,
                      const std::atomic<bool>* Cancel = nullptr) const;

    // The search within a memory block (the data is upper-cased for case-insensitive
    // matching, so it must be writable).
    bool BlockContains(char* Data, size_t Length) const;

private:
    std::string Pattern;
    bool CaseSensitive;
};

// Bytes per read; a multiple of the page size.
constexpr size_t TextSearchBlockBytes = 256 * 1024;

}  // namespace tavrolin
