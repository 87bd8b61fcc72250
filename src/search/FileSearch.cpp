#include "search/FileSearch.h"

#include "imaging/MultiCoreProcessing.h"
#include "panels/FileEntry.h"
#include "platform/Exceptions.h"
#include "platform/TextTable.h"
#include "search/DuplicateFinder.h"
#include "search/ImageSignature.h"
#include "search/TextSearch.h"


namespace tavrolin {

namespace {

// A batch of text tests starts at this many files or bytes, so the jobs have enough to
// share and the first results still come early.
constexpr size_t PendingFilesLimit = 256;
constexpr uint64_t PendingBytesLimit = 64 << 20;

}  // namespace

TFileSearch::TFileSearch(TSearchCriteria Criteria) : Criteria(std::move(Criteria)), Mask(this->Criteria.Mask)
{
    if (this->Criteria.Text.size() > MaxSearchTextBytes)
        throw Exception(ProgramMessage("STextTooLong"));
    if (this->Criteria.Compare & ccData)
        this->Criteria.Compare |= ccSize;
}

TResultRow TFileSearch::RowOf(const TFoundFile& File) const
{
    TResultRow Row;
    Row.Path = PathOf(File);
    Row.Size = File.Size;
    Row.ModifiedSeconds = File.ModifiedSeconds;
    Row.ModifiedNanoseconds = File.ModifiedNanoseconds;
    Row.Attributes = File.Attributes;
    return Row;
}

void TFileSearch::TestPending(const std::atomic<bool>& Cancel, const TRowSink& Rows)
{
    if (Pending.empty())
        return;
    std::vector<char> Contains(Pending.size(), 1);
    if (!Criteria.Text.empty()) {
        const TTextFinder Finder(Criteria.Text, Criteria.CaseSensitive);
        std::atomic<int> Next{0};
        const int Count = int(Pending.size());
        const int Workers = std::min(Count, ThreadCount());
        ParallelFor(0, Workers - 1, [&](int) {
            for (int I = Next++; I < Count && !Cancel.load(std::memory_order_relaxed); I = Next++)
                Contains[size_t(I)] = Finder.FileContains(PathOf(Pending[size_t(I)]), false, &Cancel);
        });
        if (Cancel.load())
            throw EAbort();
    }
    std::vector<TResultRow> Batch;
    for (size_t I = 0; I < Pending.size(); ++I) {
        if (!Contains[I])
            continue;
        if (!Criteria.CompareMode())
            Batch.push_back(RowOf(Pending[I]));
        Found.push_back(std::move(Pending[I]));
    }
    Pending.clear();
    PendingBytes = 0;
    if (!Batch.empty())
        Rows(Batch);
}

void TFileSearch::Run(const std::atomic<bool>& Cancel, const TRowSink& Rows, const TStatusSink& Status)
{
    Walker.Walk(Criteria.Directories, Criteria.Subdirectories, Cancel,
                [&](uint32_t Directory, std::vector<TDirectoryItem>& Items) {
                    for (TDirectoryItem& Item : Items) {
                        // Links are found by name but never compared: a link and its
                        // target are one file, not two copies.
                        const bool Link = Item.Attributes & faReparsePoint;
                        if (Link && (Criteria.CompareMode() || !Criteria.Text.empty()))
                            continue;
                        if (!Criteria.SizeMatches(Item.Size) || !Mask.Matches(Item.Name))
                            continue;
                        TFoundFile File;
                        File.Name = std::move(Item.Name);
                        File.Directory = Directory;
                        File.Size = Item.Size;
                        File.ModifiedSeconds = Item.ModifiedSeconds;
                        File.ModifiedNanoseconds = Item.ModifiedNanoseconds;
                        File.DosTime = DosFromModified(ModifiedFromUnix(Item.ModifiedSeconds, Item.ModifiedNanoseconds));
                        File.Attributes = Item.Attributes;
                        PendingBytes += File.Size;
                        Pending.push_back(std::move(File));
                    }
                    if (Criteria.Text.empty() || Pending.size() >= PendingFilesLimit ||
                        PendingBytes >= PendingBytesLimit)
                        TestPending(Cancel, Rows);
                });
    if (Cancel.load())
        throw EAbort();
    TestPending(Cancel, Rows);
    if (Criteria.CompareMode())
        FindDuplicates(Cancel, Rows, Status);
}

void TFileSearch::FindDuplicates(const std::atomic<bool>& Cancel, const TRowSink& Rows, const TStatusSink& Status)
{
    std::vector<TImageCompareData> Signatures;
    if (Criteria.Compare & ccImage) {
        if (Status)
            Status(ProgramMessage("SLoadingImages"));
        Signatures.resize(Found.size());
        std::atomic<int> Next{0};
        const int Count = int(Found.size());
        const int Workers = std::max(1, std::min(Count, ThreadCount()));
        std::atomic<int> Done{0};
        PercentDone = 0;
        ParallelFor(0, Workers - 1, [&](int) {
            for (int I = Next++; I < Count && !Cancel.load(std::memory_order_relaxed); I = Next++) {
                Signatures[size_t(I)] = LoadImageCompareData(PathOf(Found[size_t(I)]));
                PercentDone = ++Done * 100 / Count;
            }
        });
        PercentDone = -1;
        if (Cancel.load())
            throw EAbort();
    }
    if (Status) {
        Status(ProgramMessage("SComparingFiles", {std::to_string(Found.size())}));
    }
    TDuplicateFinder Finder(
        Found, [this](int I) { return PathOf(Found[size_t(I)]); }, Criteria.Compare, Criteria.MaxImageDifference,
        &Signatures);
    const std::vector<TDuplicateGroup> Groups = Finder.Find(Cancel);
    std::vector<TResultRow> Batch;
    for (size_t Number = 0; Number < Groups.size(); ++Number) {
        for (const TDuplicateMember& Member : Groups[Number]) {
            TResultRow Row = RowOf(Found[size_t(Member.File)]);
            Row.Group = int(Number + 1);
            Row.Difference = (Criteria.Compare & ccImage) ? Member.Difference : -1;
            Batch.push_back(std::move(Row));
        }
        if (Batch.size() >= 512) {
            Rows(Batch);
            Batch.clear();
        }
    }
    if (!Batch.empty())
        Rows(Batch);
}

}  // namespace tavrolin
