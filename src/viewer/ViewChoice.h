#pragma once
// The viewer's choice of how to show a path: a directory listing, an image, a metafile,
// a text (8-bit or UTF-16) or a hex dump. Plain C++: no windows, so the bench tool and
// the tests call it directly.

#include <cstdint>
#include <string>

namespace tavrolin {

enum TFileViewKind : int { vkNone = 0, vkHex = 1, vkText = 2, vkImage = 3, vkMetafile = 4, vkDirectory = 5 };

enum class TTextEncoding { teNone, teUTF16LE, teUTF16BE };

// Files above this size are shown as hex even when they are text.
constexpr std::uint64_t MaxTextFileSize = 4194304;
// Bytes looked at for a byte-order mark or a zero byte.
constexpr int ProbeSize = 1024;

struct TViewChoice {
    TFileViewKind Kind = vkNone;
    TTextEncoding Encoding = TTextEncoding::teNone;
    // Hex chosen by the contents (zero byte, size): "View as hex data" is then disabled.
    bool ForcedHex = false;
    std::uint64_t Size = 0;
    // Why nothing can be shown ("Not a regular file", "Unable to open file: ..."); Kind
    // is vkNone then.
    std::string Error;
};

// Kind of the first ProbeSize bytes of a text-or-hex file of FileSize bytes.
TViewChoice ChooseTextOrHex(const unsigned char* Bytes, std::size_t Count, std::uint64_t FileSize);

// The whole choice for a path. Directories give vkDirectory. A FIFO, socket or device is
// never opened (reading one would block). Image and metafile extensions are found through
// the image loader registry by extension alone.
TViewChoice ChooseView(const std::string& Path);

// The word `tavrolin-bench view` prints for a choice: text, unicode, hex, image, metafile,
// directory or "error: MESSAGE".
std::string ViewChoiceWord(const TViewChoice& Choice);

}  // namespace tavrolin
