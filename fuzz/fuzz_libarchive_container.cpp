// Random bytes as an archive that libarchive reads (tar, ar/.deb with its data member,
// cpio, ISO, 7z): opening either lists or raises, and extracting everything writes only
// inside a fresh folder.
#include "containers/LibArchiveWrapper.h"
#include "panels/FileListModel.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    using namespace tavrolin;
    QTemporaryDir Dir;
    QTemporaryFile File(Dir.filePath(QStringLiteral("input.XXXXXX")));
    if (!Dir.isValid() || !File.open())
        return 0;
    File.write(reinterpret_cast<const char*>(Data), qint64(Size));
    File.close();
    const std::string Out = Dir.filePath(QStringLiteral("out")).toStdString();
    QDir().mkpath(QString::fromStdString(Out));
    try {
        TLibArchiveWrapper Archive(File.fileName().toStdString(), {});
        TFileListModel Model;
        Model.IncludeHiddenFiles = true;
        Archive.ListDirectory("", Model);
        TContainerBatch Batch(Archive, {});
        for (int Row = 0; Row < Model.Count(); ++Row) {
            const TFileEntry& Entry = *Model.Entry(Row);
            Archive.ExtractEntry(Entry.Name, Out + "/" + Entry.Name, {},
                                 Entry.Kind == ekDirectory ? ckDirectory : ckFile);
        }
        Archive.ExecuteOperation({});
    } catch (const tavrolin::Exception&) {
    }
    // Only the input and the destination folder may be in the temporary folder.
    if (QDir(Dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).size() != 2)
        std::abort();
    // Qt cannot remove names that are not UTF-8, which archives may hold.
    std::error_code Ignored;
    std::filesystem::remove_all(Dir.path().toStdString() + "/out", Ignored);
    return 0;
}
