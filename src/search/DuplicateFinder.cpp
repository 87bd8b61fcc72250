#include "search/DuplicateFinder.h"

#include "imaging/MultiCoreProcessing.h"
#include "platform/FileCompare.h"
#include "platform/FileSystem.h"
#include "search/SearchCriteria.h"

#include <QByteArray>
#include <QString>

#define XXH_STATIC_LINKING_ONLY  // the state on the stack
#include <xxhash.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>

namespace tavrolin {

namespace {

// Bytes of the first-block hash: one page, so files differing early cost one read.
constexpr size_t FirstBlockBytes = 4096;

std::string FoldedName(const std::string& Name)
{
    const QString Wide = QString::fromUtf8(Name.data(), qsizetype(Name.size()));
    // A name that is not UTF-8 would decode to replacement characters and then equal
    // other such names: fold only its ASCII letters and keep its bytes (it stays
    // invalid UTF-8, so it never equals a folded valid name).
    if (Wide.toUtf8() != QByteArrayView(Name.data(), qsizetype(Name.size()))) {
        std::string Folded(Name);
        for (char& Character : Folded)
            if (Character >= 'A' && Character <= 'Z')
                Character = char(Character - 'A' + 'a');
        return Folded;
    }
    return Wide.toCaseFolded().toStdString();
}

// Runs Task(0..Count-1) on the parallel jobs, each worker taking the next undone index,
// so a few large files do not leave the other workers idle.
void ForEachTask(int Count, const std::atomic<bool>& Cancel, const std::function<void(int)>& Task)
{
    if (Count <= 0)
        return;
    std::atomic<int> Next{0};
    const int Workers = std::min(Count, ThreadCount());
    ParallelFor(0, Workers - 1, [&](int) {
        for (int I = Next++; I < Count && !Cancel.load(std::memory_order_relaxed); I = Next++)
            Task(I);
    });
    if (Cancel.load())
        throw EAbort();
}

// Hash of the first block (Whole false) or of the whole file; false on a read error.
bool HashFile(const std::string& Path, bool Whole, uint64_t& Hash, const std::atomic<bool>& Cancel)
{
    thread_local TAlignedBuffer Buffer(SequentialBlockBytes);
    try {
        TSequentialFile File(Path);
        if (!Whole) {
            Hash = XXH3_64bits(Buffer.Data(), File.Read(Buffer.Data(), FirstBlockBytes));
            return true;
        }
        XXH3_state_t State;
        XXH3_64bits_reset(&State);
        while (const size_t Got = File.Read(Buffer.Data(), Buffer.Size())) {
            if (Cancel.load(std::memory_order_relaxed))
                return false;
            XXH3_64bits_update(&State, Buffer.Data(), Got);
        }
        Hash = XXH3_64bits_digest(&State);
        return true;
    } catch (const EFileSystem&) {
        return false;
    }
}

// Splits Bucket by Hash[i] (false entries dropped); keeps sub-buckets of two or more.
std::vector<std::vector<int>> SplitByHash(const std::vector<int>& Bucket, const std::vector<uint64_t>& Hash,
                                          const std::vector<char>& Ok)
{
    std::map<uint64_t, std::vector<int>> Parts;
    for (int File : Bucket)
        if (Ok[size_t(File)])
            Parts[Hash[size_t(File)]].push_back(File);
    std::vector<std::vector<int>> Result;
    for (auto& [Key, Part] : Parts)
        if (Part.size() >= 2)
            Result.push_back(std::move(Part));
    return Result;
}

}  // namespace

TDuplicateFinder::TDuplicateFinder(const std::vector<TFoundFile>& Files, std::function<std::string(int)> PathOf,
                                   uint32_t Criteria, double MaxDifference,
                                   const std::vector<TImageCompareData>* Signatures)
    : Files(Files), PathOf(std::move(PathOf)), Criteria(Criteria), MaxDifference(MaxDifference),
      Signatures(Signatures)
{
    if (this->Criteria & ccData)
        this->Criteria |= ccSize;
    std::vector<std::string> Folded(Files.size());
    for (size_t I = 0; I < Files.size(); ++I)
        Folded[I] = FoldedName(Files[I].Name);
    std::vector<int> Order(Files.size());
    std::iota(Order.begin(), Order.end(), 0);
    std::stable_sort(Order.begin(), Order.end(),
                     [&](int A, int B) { return Folded[size_t(A)] > Folded[size_t(B)]; });
    Rank.resize(Files.size());
    for (size_t Position = 0; Position < Order.size(); ++Position)
        Rank[size_t(Order[Position])] = int(Position);
}

std::vector<TDuplicateFinder::TIndexes> TDuplicateFinder::KeyBuckets() const
{
    // Time: the DOS time the criterion names; files outside its range compare by second.
    using TKey = std::tuple<uint64_t, uint64_t, std::string>;
    std::map<TKey, TIndexes> Buckets;
    for (size_t I = 0; I < Files.size(); ++I) {
        const TFoundFile& File = Files[I];
        TKey Key;
        if (Criteria & ccSize)
            std::get<0>(Key) = File.Size;
        if (Criteria & ccModified)
            std::get<1>(Key) = File.DosTime ? File.DosTime : (uint64_t(1) << 32) + uint64_t(File.ModifiedSeconds);
        if (Criteria & ccName)
            std::get<2>(Key) = FoldedName(File.Name);
        Buckets[Key].push_back(int(I));
    }
    std::vector<TIndexes> Result;
    for (auto& [Key, Bucket] : Buckets)
        if (Bucket.size() >= 2)
            Result.push_back(std::move(Bucket));
    return Result;
}

bool TDuplicateFinder::SameContent(int A, int B, const std::atomic<bool>& Cancel) const
{
    try {
        return FilesEqual(PathOf(A), PathOf(B), &Cancel);
    } catch (const EFileSystem&) {
        return false;
    }
}

TDuplicateGroup TDuplicateFinder::GroupOfClass(TIndexes Class) const
{
    std::sort(Class.begin(), Class.end(), [&](int A, int B) { return Rank[size_t(A)] < Rank[size_t(B)]; });
    TDuplicateGroup Group{{Class.front(), -1}};
    for (auto Member = Class.rbegin(); Member + 1 != Class.rend(); ++Member)
        Group.push_back({*Member, -1});
    return Group;
}

void TDuplicateFinder::ImageGroups(TIndexes Bucket, std::vector<TDuplicateGroup>& Groups,
                                   const std::atomic<bool>& Cancel) const
{
    // Files without a signature match nothing.
    Bucket.erase(std::remove_if(Bucket.begin(), Bucket.end(),
                                [&](int File) { return !(*Signatures)[size_t(File)].Valid; }),
                 Bucket.end());
    std::sort(Bucket.begin(), Bucket.end(), [&](int A, int B) { return Rank[size_t(A)] < Rank[size_t(B)]; });
    const int Count = int(Bucket.size());
    std::vector<char> Taken(static_cast<size_t>(Count), 0);
    std::vector<double> Distance(static_cast<size_t>(Count), 0.0);
    // Distances from one file to all later ones are independent: on the parallel jobs once
    // there are enough of them (20,000 pictures are 200 million pairs).
    constexpr int ParallelFrom = 512;
    for (int J = 0; J < Count; ++J) {
        if (Taken[size_t(J)])
            continue;
        if (Cancel.load(std::memory_order_relaxed))
            return;
        const TImageCompareData& First = (*Signatures)[size_t(Bucket[size_t(J)])];
        auto Measure = [&](int K) {
            if (!Taken[size_t(K)])
                Distance[size_t(K)] = ImageDistance(First, (*Signatures)[size_t(Bucket[size_t(K)])]);
        };
        if (Count - J > ParallelFrom)
            ParallelFor(J + 1, Count - 1, Measure, 1, ParallelFrom / 4);
        else
            for (int K = J + 1; K < Count; ++K)
                Measure(K);
        TDuplicateGroup Group;
        for (int K = Count - 1; K > J; --K) {
            if (Taken[size_t(K)] || !(Distance[size_t(K)] < MaxDifference))
                continue;
            if ((Criteria & ccData) && !SameContent(Bucket[size_t(J)], Bucket[size_t(K)], Cancel))
                continue;
            if (Group.empty())
                Group.push_back({Bucket[size_t(J)], -1});
            Group.push_back({Bucket[size_t(K)], Distance[size_t(K)]});
            Taken[size_t(K)] = 1;
        }
        if (!Group.empty())
            Groups.push_back(std::move(Group));
    }
}

std::vector<TDuplicateGroup> TDuplicateFinder::Find(const std::atomic<bool>& Cancel)
{
    std::vector<TIndexes> Buckets = KeyBuckets();
    std::vector<TDuplicateGroup> Groups;
    if (Criteria & ccImage) {
        std::vector<std::vector<TDuplicateGroup>> PerBucket(Buckets.size());
        ForEachTask(int(Buckets.size()), Cancel, [&](int I) { ImageGroups(Buckets[size_t(I)], PerBucket[size_t(I)], Cancel); });
        for (auto& Part : PerBucket)
            for (auto& Group : Part)
                Groups.push_back(std::move(Group));
    } else if (Criteria & ccData) {
        std::vector<TIndexes> Classes;
        std::vector<TIndexes> Pairs, Larger;
        for (TIndexes& Bucket : Buckets)
            (Bucket.size() == 2 ? Pairs : Larger).push_back(std::move(Bucket));
        // First blocks of the larger buckets; then whole files where those agree.
        std::vector<uint64_t> Hash(Files.size());
        std::vector<char> Ok(Files.size(), 0);
        for (int Pass = 0; Pass < 2; ++Pass) {
            std::vector<int> ToHash;
            for (const TIndexes& Bucket : Larger)
                ToHash.insert(ToHash.end(), Bucket.begin(), Bucket.end());
            ForEachTask(int(ToHash.size()), Cancel, [&](int I) {
                const int File = ToHash[size_t(I)];
                Ok[size_t(File)] = HashFile(PathOf(File), Pass == 1, Hash[size_t(File)], Cancel);
            });
            std::vector<TIndexes> Next;
            for (const TIndexes& Bucket : Larger)
                for (TIndexes& Part : SplitByHash(Bucket, Hash, Ok)) {
                    if (Part.size() == 2)
                        Pairs.push_back(std::move(Part));
                    else if (Pass == 0 && Files[size_t(Part.front())].Size <= FirstBlockBytes)
                        Classes.push_back(std::move(Part));  // the first block was all; confirm below
                    else
                        Next.push_back(std::move(Part));
                }
            Larger = std::move(Next);
        }
        // Confirm byte by byte: pairs directly, larger sets against each part's first file.
        for (TIndexes& Part : Larger)
            Classes.push_back(std::move(Part));
        std::vector<std::vector<TIndexes>> Confirmed(Pairs.size() + Classes.size());
        ForEachTask(int(Confirmed.size()), Cancel, [&](int I) {
            const TIndexes& Set = size_t(I) < Pairs.size() ? Pairs[size_t(I)] : Classes[size_t(I) - Pairs.size()];
            std::vector<TIndexes>& Parts = Confirmed[size_t(I)];
            for (int File : Set) {
                auto Home = std::find_if(Parts.begin(), Parts.end(),
                                         [&](const TIndexes& Part) { return SameContent(Part.front(), File, Cancel); });
                if (Home == Parts.end())
                    Parts.push_back({File});
                else
                    Home->push_back(File);
            }
        });
        for (auto& Parts : Confirmed)
            for (TIndexes& Part : Parts)
                if (Part.size() >= 2)
                    Groups.push_back(GroupOfClass(std::move(Part)));
    } else {
        for (TIndexes& Bucket : Buckets)
            Groups.push_back(GroupOfClass(std::move(Bucket)));
    }
    if (Cancel.load())
        throw EAbort();
    std::sort(Groups.begin(), Groups.end(), [&](const TDuplicateGroup& A, const TDuplicateGroup& B) {
        return Rank[size_t(A.front().File)] < Rank[size_t(B.front().File)];
    });
    return Groups;
}

}  // namespace tavrolin
