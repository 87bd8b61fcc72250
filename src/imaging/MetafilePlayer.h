#pragma once
// Our own player of Windows metafiles (WMF, with or without the placeable header, and
// EMF) onto a QPainter. It knows the common records: mapping modes and origins, pens,
// brushes and fonts, lines, rectangles, ellipses, polygons and polylines, text, saved
// states and stretched bitmaps. Records it does not know are skipped; a record that does
// not fit the file raises "Invalid metafile".

#include <cstddef>
#include <cstdint>
#include <vector>

class QImage;

namespace tavrolin {

class TLinearBitmap;

struct TMetafileSize {
    int Width = 0;
    int Height = 0;
};

bool IsEnhancedMetafile(const std::uint8_t* Data, std::size_t Size);
// The picture size in pixels (96 per inch), at most MaxMetafileSide on each side.
TMetafileSize MetafileSize(const std::uint8_t* Data, std::size_t Size);
constexpr int MaxMetafileSide = 4096;

// Plays the metafile onto Target, which has the size MetafileSize gave.
void PlayMetafile(const std::uint8_t* Data, std::size_t Size, QImage& Target);

// A metafile that shows Image stretched to its own size: an enhanced metafile with one
// stretched bitmap record, or a placeable Windows metafile with one.
std::vector<std::uint8_t> EncodeMetafile(const TLinearBitmap& Image, bool Enhanced);

}  // namespace tavrolin
