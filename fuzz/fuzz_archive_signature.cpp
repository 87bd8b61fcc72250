// Random first bytes of a file whose name says nothing: telling the archive kinds apart,
// a compressed stream's start included, never crashes or waits.
#include "containers/ArchiveSignature.h"

#include <QTemporaryFile>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    using namespace tavrolin;
    const std::string_view Start(reinterpret_cast<const char*>(Data), Size);
    ArchiveSignatureOf(Start);
    IsTarHeader(Start);
    QTemporaryFile File;
    if (!File.open())
        return 0;
    File.write(reinterpret_cast<const char*>(Data), qint64(Size));
    File.close();
    ContainerKindOfContent(File.fileName().toStdString());
    return 0;
}
