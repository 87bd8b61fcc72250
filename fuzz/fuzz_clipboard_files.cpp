// Random clipboard contents in the file formats of the desktops: reading them never
// crashes and gives only local paths.
#include "panels/FileClipboard.h"

#include <QMimeData>

#include <cstdint>
#include <cstdlib>

using namespace tavrolin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QByteArray Bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
    const qsizetype Half = Bytes.size() / 2;
    QMimeData Gnome;
    Gnome.setData(QStringLiteral("x-special/gnome-copied-files"), Bytes);
    QMimeData Kde;
    Kde.setData(QStringLiteral("text/uri-list"), Bytes.left(Half));
    Kde.setData(QStringLiteral("application/x-kde-cutselection"), Bytes.mid(Half));
    for (const QMimeData* Mime : {&Gnome, &Kde}) {
        TClipboardFiles Files;
        if (ReadClipboardFiles(*Mime, Files) && Files.Paths.empty())
            std::abort();
        for (const std::string& Path : Files.Paths)
            if (Path.empty() || Path.front() != '/')
                std::abort();
    }
    return 0;
}
