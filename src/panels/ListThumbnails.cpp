#include "panels/ListThumbnails.h"

#include "imaging/ThumbnailMaker.h"
#include "panels/FileEntry.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tavrolin {
namespace {

QString KeyOf(const TFileEntry& Entry)
{
    return QString::fromStdString(Entry.Name) + QChar(0) + QString::number(Entry.FileTime) + QChar(0) +
           QString::number(Entry.Size);
}

}  // namespace

TListThumbnails::TListThumbnails(QWidget* Viewport, QObject* Parent) : QObject(Parent), Viewport(Viewport) {}

TListThumbnails::~TListThumbnails() = default;

void TListThumbnails::Configure(const std::string& NewDirectory, int NewSize, unsigned NewListColor,
                                bool NewUseThumbnailers)
{
    if (Maker && NewDirectory == Directory && NewSize == Size && NewListColor == ListColor &&
        NewUseThumbnailers == UseThumbnailers)
        return;
    Directory = NewDirectory;
    if (!Directory.empty() && Directory.back() != '/')
        Directory += '/';
    Size = NewSize;
    ListColor = NewListColor;
    UseThumbnailers = NewUseThumbnailers;
    Made.clear();
    Pending.clear();
    TThumbnailOptions Options;
    Options.Size = Size;
    Options.Background = NewListColor;
    Options.UseThumbnailers = NewUseThumbnailers;
    // The old workers finish what they hold; their answers no longer match a key.
    Maker.reset();
    QPointer<TListThumbnails> Self(this);
    const std::size_t FolderLength = Directory.size();
    Maker = std::make_unique<TThumbnailMaker>(
        Options, 0, [Self, FolderLength](const std::string& File, std::shared_ptr<TLinearBitmap> Thumbnail) {
            // On a worker: the picture becomes a QImage here, the icon in the list's thread.
            QImage Picture = Thumbnail ? Thumbnail->ToQImage() : QImage();
            const QString Name = QString::fromStdString(File.substr(FolderLength));
            if (!Self)
                return;
            QMetaObject::invokeMethod(
                Self.data(),
                [Self, Name, Picture = std::move(Picture)] {
                    if (Self)
                        Self->Arrived(Name, Picture);
                },
                Qt::QueuedConnection);
        });
}

bool TListThumbnails::Lookup(const TFileEntry& Entry, QIcon& Icon)
{
    if (!Maker || Entry.Kind != ekFile)
        return false;
    const QString Key = KeyOf(Entry);
    const auto Found = Made.constFind(Key);
    if (Found != Made.constEnd()) {
        Icon = *Found;
        return !Icon.isNull();
    }
    const QString Name = QString::fromStdString(Entry.Name);
    const auto Waiting = Pending.constFind(Name);
    if (Waiting == Pending.constEnd() || *Waiting != Key) {
        Pending.insert(Name, Key);
        // Asked while painting: the row is on screen, so it goes first.
        Maker->Request(Directory + Entry.Name, true);
    }
    return false;
}

void TListThumbnails::Arrived(const QString& Name, const QImage& Picture)
{
    const auto Waiting = Pending.find(Name);
    if (Waiting == Pending.end())
        return;
    const QString Key = *Waiting;
    Pending.erase(Waiting);
    Made.insert(Key, Picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(Picture)));
    if (!RepaintQueued && Viewport) {
        RepaintQueued = true;
        QTimer::singleShot(50, this, [this] {
            RepaintQueued = false;
            if (Viewport)
                Viewport->update();
        });
    }
}

}  // namespace tavrolin
