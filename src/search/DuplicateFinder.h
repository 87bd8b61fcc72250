#pragma once
// Groups of identical or similar files among the found files.
//
// The found files are ranked by name, ignoring case, descending. Rank by rank, a file
// that is not yet in a group takes, from the last rank up, every later file that
// matches it; the first match starts a new group. Groups are numbered in the order
// they start, and list the starting file first, then its partners from the last rank
// up. Files that match nothing are left out.
//
// Equal names, sizes and times only put files into buckets. Contents are compared
// within a bucket: two files directly; more by a hash of their first block, then of
// the whole file, and files with equal hashes are confirmed byte by byte. A file that
// cannot be read matches nothing. Images are compared pair by pair (similarity is not
// transitive, so the ranked order decides).

#include "search/FoundFile.h"
#include "search/ImageSignature.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace tavrolin {

struct TDuplicateMember {
    int File = 0;           // index into the found files
    double Difference = -1; // image difference; negative for the group's first file
};
using TDuplicateGroup = std::vector<TDuplicateMember>;

class TDuplicateFinder {
public:
    // Criteria as cc* bits; PathOf gives a found file's full path. Signatures (one per
    // found file) are needed with ccImage.
    TDuplicateFinder(const std::vector<TFoundFile>& Files, std::function<std::string(int)> PathOf, uint32_t Criteria,
                     double MaxDifference, const std::vector<TImageCompareData>* Signatures);

    // Raises EAbort when Cancel is set.
    std::vector<TDuplicateGroup> Find(const std::atomic<bool>& Cancel);

private:
    using TIndexes = std::vector<int>;
    std::vector<TIndexes> KeyBuckets() const;
    void ImageGroups(TIndexes Bucket, std::vector<TDuplicateGroup>& Groups, const std::atomic<bool>& Cancel) const;
    bool SameContent(int A, int B, const std::atomic<bool>& Cancel) const;
    TDuplicateGroup GroupOfClass(TIndexes Class) const;

    const std::vector<TFoundFile>& Files;
    std::function<std::string(int)> PathOf;
    uint32_t Criteria;
    double MaxDifference;
    const std::vector<TImageCompareData>* Signatures;
    std::vector<int> Rank;  // position of each file in the descending name order
};

}  // namespace tavrolin
