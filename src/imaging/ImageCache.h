#pragma once
// The background loader's last results: at most 4 images, oldest first, each valid while
// its file keeps the modification time and size it had when the image was made. Used by
// the loader thread only.

#include "imaging/LinarBitmap.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace tavrolin {

struct TImageKey {
    std::string FileName;  // compared exactly
    int TargetWidth = 0;   // 0: full size
    int TargetHeight = 0;
    bool NoiseReduction = false;
    bool LocalContrast = false;
    bool operator==(const TImageKey&) const = default;
};

// What identifies a file's contents cheaply; Valid is false when it cannot be read.
struct TFileStamp {
    bool Valid = false;
    std::int64_t ModifiedNs = 0;
    std::uint64_t Size = 0;
    bool operator==(const TFileStamp&) const = default;
};
TFileStamp ReadFileStamp(const std::string& FileName);

struct TCachedImage {
    std::shared_ptr<const TLinearBitmap> Image;  // never changed once cached
    std::string InfoText;
};

class TImageCache {
public:
    static constexpr std::size_t Capacity = 4;

    // A hit needs the key and the file's current stamp; a stale entry is removed.
    bool Lookup(const TImageKey& Key, TCachedImage& Found);
    // An entry with the key moves to the newest end (its image stays); otherwise the
    // oldest is dropped when the cache is full and the new one appended.
    void Add(const TImageKey& Key, const TCachedImage& Image, const TFileStamp& Stamp);
    std::size_t Count() const { return Entries.size(); }
    void Clear() { Entries.clear(); }

private:
    struct TEntry {
        TImageKey Key;
        TCachedImage Image;
        TFileStamp Stamp;
    };
    std::deque<TEntry> Entries;
};

}  // namespace tavrolin
