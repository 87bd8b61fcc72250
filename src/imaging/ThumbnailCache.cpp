#include "imaging/ThumbnailCache.h"

#include "platform/FileSystem.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace tavrolin {
namespace {

constexpr TThumbnailClass Classes[] = {{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};

// Whole seconds of the file's modification time; false when it cannot be read.
bool ModifiedSeconds(const std::string& Path, qint64& Seconds)
{
    try {
        const TFileStatus Status = ReadFileStatus(Path);
        if (!Status.Exists())
            return false;
        Seconds = Status.ModifiedNs / 1000000000;
        if (Status.ModifiedNs < 0 && Status.ModifiedNs % 1000000000 != 0)
            --Seconds;
        return true;
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace

TThumbnailClass ThumbnailClassFor(int Size)
{
    for (const TThumbnailClass& Class : Classes)
        if (Class.Size >= Size)
            return Class;
    return Classes[std::size(Classes) - 1];
}

QString ThumbnailCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails");
}

QString FileUri(const std::string& Path)
{
    return QString::fromUtf8(QUrl::fromLocalFile(QString::fromStdString(Path)).toEncoded());
}

QString CachedThumbnailPath(const std::string& Path, const TThumbnailClass& Class)
{
    const QByteArray Hash = QCryptographicHash::hash(FileUri(Path).toUtf8(), QCryptographicHash::Md5).toHex();
    return ThumbnailCacheFolder() + QLatin1Char('/') + QLatin1String(Class.Folder) + QLatin1Char('/') +
           QString::fromLatin1(Hash) + QStringLiteral(".png");
}

bool ReadCachedThumbnail(const std::string& Path, int Size, QImage& Thumbnail)
{
    qint64 Seconds = 0;
    if (!ModifiedSeconds(Path, Seconds))
        return false;
    const QString Uri = FileUri(Path);
    const TThumbnailClass Wanted = ThumbnailClassFor(Size);
    for (const TThumbnailClass& Class : Classes) {
        if (Class.Size < Wanted.Size)
            continue;
        QImageReader Reader(CachedThumbnailPath(Path, Class), "png");
        // The text entries are known once the picture has been read.
        QImage Image = Reader.read();
        if (Image.isNull() || Image.text(QStringLiteral("Thumb::URI")) != Uri ||
            Image.text(QStringLiteral("Thumb::MTime")) != QString::number(Seconds))
            continue;
        Thumbnail = std::move(Image);
        return true;
    }
    return false;
}

bool WriteCachedThumbnail(const std::string& Path, int Size, const QImage& Picture)
{
    if (Picture.isNull())
        return false;
    const QString Root = ThumbnailCacheFolder();
    const QString Absolute = QDir::cleanPath(QString::fromStdString(Path));
    if (Absolute.startsWith(Root + QLatin1Char('/')))
        return false;
    qint64 Seconds = 0;
    if (!ModifiedSeconds(Path, Seconds))
        return false;
    const TThumbnailClass Class = ThumbnailClassFor(Size);
    const QString Folder = Root + QLatin1Char('/') + QLatin1String(Class.Folder);
    if (!QDir().mkpath(Folder))
        return false;
    QFile::setPermissions(Root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QImage Image = Picture;
    if (Image.width() > Class.Size || Image.height() > Class.Size)
        Image = Image.scaled(Class.Size, Class.Size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    Image.setText(QStringLiteral("Thumb::URI"), FileUri(Path));
    Image.setText(QStringLiteral("Thumb::MTime"), QString::number(Seconds));
    Image.setText(QStringLiteral("Software"), QStringLiteral("Tavrolin"));

    QSaveFile File(CachedThumbnailPath(Path, Class));
    if (!File.open(QIODevice::WriteOnly))
        return false;
    File.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QImageWriter Writer(&File, "png");
    if (!Writer.write(Image)) {
        File.cancelWriting();
        return false;
    }
    return File.commit();
}

}  // namespace tavrolin
