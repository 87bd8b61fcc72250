// TLinearBitmap and QImage, which stands in for the platform bitmap: drawing, clipboard
// and conversions from decoded pictures.

#include "imaging/LinarBitmap.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstring>

namespace tavrolin {

namespace {

QImage::Format QImageFormatOf(TPixelFormat Format)
{
    switch (Format) {
    case pfIndexed8: return QImage::Format_Indexed8;
    case pfGray16: return QImage::Format_Grayscale16;
    case pfBGR24: return QImage::Format_BGR888;
    case pfBGRX32: return QImage::Format_RGB32;  // B, G, R, X in memory is 0xXXRRGGBB
    default: return QImage::Format_Invalid;
    }
}

QList<QRgb> ColorTableOf(const std::uint8_t* Palette)
{
    QList<QRgb> Table(PaletteEntries);
    for (int i = 0; i < PaletteEntries; ++i)
        Table[i] = qRgb(Palette[3 * i + 2], Palette[3 * i + 1], Palette[3 * i]);
    return Table;
}

// Copies rows of equal byte length from a padded QImage into the unpadded block.
void CopyRows(const QImage& Source, TLinearBitmap& Image)
{
    for (int y = 0; y < Image.Height(); ++y)
        std::memcpy(Image.ScanLine(y), Source.constScanLine(y), static_cast<std::size_t>(Image.BytesPerLine()));
}

}  // namespace

QImage TLinearBitmap::AsQImage()
{
    if (!Present())
        return {};
    QImage Wrapped(FPixels, FWidth, FHeight, FBytesPerLine, QImageFormatOf(FPixelFormat));
    if (FPixelFormat == pfIndexed8)
        Wrapped.setColorTable(ColorTableOf(FPalette));
    return Wrapped;
}

QImage TLinearBitmap::ToQImage() const
{
    if (!Present())
        return {};
    QImage Wrapped(static_cast<const uchar*>(FPixels), FWidth, FHeight, FBytesPerLine, QImageFormatOf(FPixelFormat));
    QImage Copy = Wrapped.copy();
    if (FPixelFormat == pfIndexed8)
        Copy.setColorTable(ColorTableOf(FPalette));
    return Copy;
}

void TLinearBitmap::Assign(const QImage& Source)
{
    if (Source.isNull() || Source.width() < 1 || Source.height() < 1) {
        Dispose();
        return;
    }
    switch (Source.format()) {
    case QImage::Format_Indexed8: {
        New(Source.width(), Source.height(), pfIndexed8);
        CopyRows(Source, *this);
        const QList<QRgb> Table = Source.colorTable();
        if (Table.isEmpty()) {
            SetPalette(GrayPalette());
            break;
        }
        std::memset(FPalette, 0, PaletteBytes);
        for (int i = 0; i < std::min<int>(PaletteEntries, static_cast<int>(Table.size())); ++i) {
            FPalette[3 * i] = static_cast<std::uint8_t>(qBlue(Table[i]));
            FPalette[3 * i + 1] = static_cast<std::uint8_t>(qGreen(Table[i]));
            FPalette[3 * i + 2] = static_cast<std::uint8_t>(qRed(Table[i]));
        }
        break;
    }
    case QImage::Format_Grayscale8:
        New(Source.width(), Source.height(), pfIndexed8);
        CopyRows(Source, *this);
        SetPalette(GrayPalette());
        break;
    case QImage::Format_Grayscale16:
        New(Source.width(), Source.height(), pfGray16);
        CopyRows(Source, *this);
        break;
    case QImage::Format_BGR888:
        New(Source.width(), Source.height(), pfBGR24);
        CopyRows(Source, *this);
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32: {
        New(Source.width(), Source.height(), pfBGRX32);
        CopyRows(Source, *this);
        if (Source.format() == QImage::Format_RGB32)  // its fourth byte is 0xFF, ours 0
            for (std::int64_t i = 3; i < Size(); i += 4)
                FPixels[i] = 0;
        break;
    }
    default:
        Assign(Source.convertToFormat(Source.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_BGR888));
        break;
    }
}

bool TLinearBitmap::PasteFromClipboard()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QImage Picture = QGuiApplication::clipboard()->image();
    if (Picture.isNull())
        return false;
    Assign(Picture);
    return Present();
}

void TLinearBitmap::StretchDraw(QPainter& Painter, const QRect& Target, bool Halftone, bool ReleaseMemory)
{
    if (!Present())
        return;
    const QImage Picture = ReleaseMemory ? ToQImage() : AsQImage();
    if (ReleaseMemory)
        Dispose();
    const bool WasSmooth = Painter.testRenderHint(QPainter::SmoothPixmapTransform);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, Halftone);
    Painter.drawImage(Target, Picture);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, WasSmooth);
}

}  // namespace tavrolin
