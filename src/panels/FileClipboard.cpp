#include "panels/FileClipboard.h"
#include "platform/TextTable.h"
#include "ui/ProgramTexts.h"

#include "imaging/ExifReader.h"
#include "panels/DirectoryViewUtils.h"
#include "platform/Exceptions.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace tavrolin {

namespace {

const QString UriListFormat = QStringLiteral("text/uri-list");
const QString GnomeFormat = QStringLiteral("x-special/gnome-copied-files");
const QString KdeCutFormat = QStringLiteral("application/x-kde-cutselection");

QString PathText(const std::string& Path)
{
    return QString::fromLocal8Bit(Path.data(), qsizetype(Path.size()));
}

std::string PathBytes(const QString& Path)
{
    const QByteArray Bytes = Path.toLocal8Bit();
    return std::string(Bytes.constData(), size_t(Bytes.size()));
}

// URIs of a uri-list or of the lines after the first of the copied-files format;
// comment lines ("#") and blank lines are skipped.
std::vector<std::string> LocalPathsOf(const QList<QByteArray>& Lines)
{
    std::vector<std::string> Paths;
    for (QByteArray Line : Lines) {
        Line = Line.trimmed();
        if (Line.isEmpty() || Line.startsWith('#'))
            continue;
        const QUrl Url = QUrl::fromEncoded(Line, QUrl::StrictMode);
        if (Url.isValid() && Url.isLocalFile())
            Paths.push_back(PathBytes(Url.toLocalFile()));
    }
    return Paths;
}

// A new file that did not exist before (another program may create the same name
// between the test and the creation, so creation itself refuses an existing file).
std::string CreateNewFile(const std::string& Directory, const std::string& Extension, const QByteArray& Contents)
{
    for (int Attempt = 0; Attempt < 1000; ++Attempt) {
        const std::string Path = NextClipboardFileName(Directory, Extension);
        QFile File(PathText(Path));
        if (!File.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (File.exists())
                continue;
            throw Exception(ProgramMessage("SCannotCreate", {Path, File.errorString().toStdString()}));
        }
        if (File.write(Contents) != Contents.size() || !File.flush()) {
            const std::string Reason = File.errorString().toStdString();
            File.close();
            File.remove();  // a short file never stays behind as if pasted
            throw Exception(ProgramMessage("SCannotWrite", {Path, Reason}));
        }
        return Path;
    }
    throw Exception(ProgramMessage("SCannotCreateFile", {NextClipboardFileName(Directory, Extension)}));
}

QByteArray PngBytes(const QImage& Image)
{
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    if (!Image.save(&Buffer, "PNG"))
        throw Exception(ProgramMessage("SUnsupportedClipboard"));
    return Bytes;
}

}  // namespace

QMimeData* FilesMimeData(const std::vector<std::string>& Paths, bool Cut)
{
    auto* Data = new QMimeData;
    QList<QUrl> Urls;
    QByteArray Gnome = Cut ? "cut" : "copy";
    QString PlainText;
    for (const std::string& Path : Paths) {
        const QUrl Url = QUrl::fromLocalFile(PathText(Path));
        Urls.push_back(Url);
        Gnome += '\n' + Url.toEncoded();
        if (!PlainText.isEmpty())
            PlainText += u'\n';
        PlainText += PathText(Path);
    }
    Data->setUrls(Urls);  // text/uri-list
    Data->setData(GnomeFormat, Gnome);
    Data->setData(KdeCutFormat, Cut ? "1" : "0");
    Data->setText(PlainText);
    return Data;
}

bool ReadClipboardFiles(const QMimeData& Data, TClipboardFiles& Files)
{
    Files = TClipboardFiles();
    if (Data.hasFormat(GnomeFormat)) {
        QList<QByteArray> Lines = Data.data(GnomeFormat).split('\n');
        const QByteArray Verb = Lines.isEmpty() ? QByteArray() : Lines.takeFirst().trimmed();
        Files.Paths = LocalPathsOf(Lines);
        Files.Move = Verb == "cut";
        if (!Files.Paths.empty())
            return true;
    }
    if (!Data.hasFormat(UriListFormat))
        return false;
    Files.Paths = LocalPathsOf(Data.data(UriListFormat).split('\n'));
    Files.Move = Data.data(KdeCutFormat).trimmed() == "1";
    return !Files.Paths.empty();
}

std::string NextClipboardFileName(const std::string& Directory, const std::string& Extension)
{
    const std::string Folder = WithTrailingSlash(Directory);
    for (int Number = 1;; ++Number) {
        const std::string Path = Folder + ProgramText("SClipboardFile").toStdString() + std::to_string(Number) + "." + Extension;
        if (!QFile::exists(PathText(Path)))
            return Path;
    }
}

std::string PasteDataAsFile(const QMimeData& Data, const std::string& Directory)
{
    for (const QString& Format : Data.formats()) {
        if (Format.startsWith(u"image/") || Format == u"application/x-qt-image") {
            QImage Image = qvariant_cast<QImage>(Data.imageData());
            if (Image.isNull())
                Image = QImage::fromData(Data.data(Format));
            if (!Image.isNull())
                return ExtractFileName(CreateNewFile(Directory, "png", PngBytes(Image)));
        } else if (Format == u"text/plain" || Format.startsWith(u"text/plain;")) {
            return ExtractFileName(CreateNewFile(Directory, "txt", Data.data(Format)));
        }
    }
    throw Exception(ProgramMessage("SUnsupportedClipboard"));
}

QString NameAndGeotagText(const std::string& Path)
{
    std::string Name = ExtractFileName(Path);
    if (const size_t Dot = Name.rfind('.'); Dot != std::string::npos && Dot > 0)
        Name.resize(Dot);
    QString Result = QString::fromUtf8(Name.data(), qsizetype(Name.size()));
    TExifData Exif;
    if (ReadExifFile(Path, Exif) && Exif.HasGPS) {
        const QString Latitude = QString::fromStdString(FormatDegrees(Exif.Latitude));
        const QString Longitude = QString::fromStdString(FormatDegrees(Exif.Longitude));
        Result += QStringLiteral("\rhttps://www.openstreetmap.org/?mlat=%1&mlon=%2#map=17/%1/%2")
                      .arg(Latitude, Longitude);
    }
    return Result;
}

}  // namespace tavrolin
