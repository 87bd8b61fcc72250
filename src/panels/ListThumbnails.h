#pragma once
// The pictures of the file list's icon view: rows that are painted ask for their
// thumbnail, which a pool of workers makes (imaging/ThumbnailMaker) while the row shows
// its file icon; rows on screen are thus made first. Finished pictures come back by a
// queued call and the view is repainted once for a burst of them. The pictures are kept
// per file name, size and modification time; a new folder or size drops them.

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QString>

#include <memory>
#include <string>

class QWidget;

namespace tavrolin {

class TThumbnailMaker;
struct TFileEntry;

class TListThumbnails : public QObject {
    Q_OBJECT
public:
    // Viewport is repainted when pictures arrive.
    TListThumbnails(QWidget* Viewport, QObject* Parent);
    ~TListThumbnails() override;

    // The folder, the square's size, the list colour and whether the desktop's
    // thumbnailers make every picture; a change drops what was made.
    void Configure(const std::string& Directory, int Size, unsigned ListColor, bool UseThumbnailers);
    // The picture of a file row when it is ready; otherwise false and it is queued.
    bool Lookup(const TFileEntry& Entry, QIcon& Icon);

private:
    void Arrived(const QString& Name, const QImage& Picture);

    QWidget* Viewport;
    std::string Directory;
    int Size = 0;
    unsigned ListColor = 0;
    bool UseThumbnailers = false;
    // Key: name, NUL, DOS time, NUL, size. A null icon marks a file without picture.
    QHash<QString, QIcon> Made;
    // Name -> key of the version asked for.
    QHash<QString, QString> Pending;
    bool RepaintQueued = false;
    std::unique_ptr<TThumbnailMaker> Maker;
};

}  // namespace tavrolin
