#pragma once
// JPEG decoding and encoding in memory through libjpeg-turbo. Errors from the library
// come back through a setjmp error manager (the library's own handler would end the
// process) and are raised as exceptions.

#include "platform/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tavrolin {

// The library rejected the data as a JPEG stream (the "invalid graphic" of the callers
// that look for the next embedded image when one does not decode).
class EInvalidJPEG : public Exception {
public:
    using Exception::Exception;
};

struct TJPEGHeader {
    int Width = 0;
    int Height = 0;
    int Components = 0;
};

// Called once the output size is known; returns the first byte of a block of Height rows
// of Width x (Gray ? 1 : 3) bytes each, rows adjacent, colour as blue, green, red.
using TJPEGAllocate = std::function<std::uint8_t*(int Width, int Height, bool Gray)>;

// The denominator (1, 2, 4 or 8) of the smallest scale whose size is still at least
// MaxWidth x MaxHeight, given the size at each scale.
int ChooseJPEGScale(int FullWidth, int FullHeight, int MaxWidth, int MaxHeight);

// Decodes Data; Full receives the stored size. One-component files decode to gray.
void DecodeJPEG(const std::uint8_t* Data, std::size_t Size, int MaxWidth, int MaxHeight,
                const TJPEGAllocate& Allocate, TJPEGHeader& Full);

// Encodes Height rows of Width pixels (blue, green, red, or one gray byte when Gray) at
// Quality 1..100 and appends the file to Out.
void EncodeJPEG(const std::uint8_t* Pixels, int Width, int Height, bool Gray, int Quality,
                std::vector<std::uint8_t>& Out);

}  // namespace tavrolin
