#pragma once
// The freedesktop thumbnail cache shared with other desktop programs:
// $XDG_CACHE_HOME/thumbnails (default ~/.cache/thumbnails) with the size folders
// normal (128), large (256), x-large (512) and xx-large (1024). A thumbnail is a PNG
// named after the MD5 of the file's URI, its longer side the folder's size (smaller
// pictures are not enlarged), carrying "Thumb::URI" and "Thumb::MTime" (whole seconds)
// text entries; it is valid while both match the file. Files are written with mode 0600
// through a temporary file renamed into place; folders are made with mode 0700.
// Safe to call from any thread.

#include <QImage>
#include <QString>

#include <string>

namespace tavrolin {

struct TThumbnailClass {
    const char* Folder;
    int Size;
};

// The smallest class whose size is at least Size; the largest for bigger sizes.
TThumbnailClass ThumbnailClassFor(int Size);
// The cache's root folder.
QString ThumbnailCacheFolder();
// "file://" URI of an absolute path, percent-encoded as the cache names it.
QString FileUri(const std::string& Path);
// Path of the thumbnail of Path in a class.
QString CachedThumbnailPath(const std::string& Path, const TThumbnailClass& Class);

// A valid cached thumbnail of at least Size on its longer side (or the largest
// class); false when there is none or it is stale.
bool ReadCachedThumbnail(const std::string& Path, int Size, QImage& Thumbnail);
// Stores Picture (the whole picture, any size) in the class for Size, shrunk so its
// longer side is the class size. Files inside the cache itself are never stored. False
// when writing failed (the cache is a convenience: failures are not reported).
bool WriteCachedThumbnail(const std::string& Path, int Size, const QImage& Picture);

}  // namespace tavrolin
