#pragma once
// TZIPArchiveWrapper: a ZIP file browsed as a folder tree (on libzip). Members are
// listed with made-up folder records, extracted under a descriptor of the destination,
// added at the root (an existing member is replaced only by a newer file) and deleted.
// Every change is written to a temporary file and renamed over the archive.

#include "containers/ArchiveWrapper.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct zip;

namespace tavrolin {

class TZIPArchiveWrapper : public TArchiveWrapper {
public:
    // A missing file is an empty archive that the first add creates. Raises on a file
    // that is no readable ZIP archive.
    TZIPArchiveWrapper(const std::string& ArchivePath, const TProgressCallback& Progress);
    ~TZIPArchiveWrapper() override;

    void ListDirectory(const std::string& PathInside, TFileListModel& List) override;
    void BeginOperation(const TProgressCallback& Progress) override;
    int ExecuteOperation(const TProgressCallback& Progress) override;
    void EndOperation() override;
    bool DeleteEntry(const std::string& PathInside, int Kind) override;
    bool ExtractEntry(const std::string& PathInside, const std::string& LocalDestination,
                      const TConfirmEntryEvent& Confirm, int Kind) override;
    bool PutEntry(const std::string& LocalSource, const std::string& DestinationInside,
                  const TConfirmEntryEvent& Confirm, int Kind) override;

private:
    enum class TPending : std::uint8_t { None, Extract, Add, Delete };
    struct TExtraction {
        std::uint64_t Member;
        std::string Root;      // the confirmed target's folder (made when missing)
        std::string Relative;  // below Root: the confirmed name, or folders and name
    };
    struct TAddition {
        std::string LocalPath;
        std::string MemberName;
    };

    // A record's member index is kept in its SpecialFolder field (index + 1; 0 for a
    // made-up folder), which only special folders of the drive list use.
    static std::uint64_t MemberOf(const TFindRecord& Record);
    void Open();
    void ReadContents(const TProgressCallback& Progress);
    void QueueExtraction(std::uint64_t Member, const std::string& Root, const std::string& Relative);
    int RunExtractions(const TProgressCallback& Progress);
    int RunAdditions(const TProgressCallback& Progress);
    int RunDeletions(const TProgressCallback& Progress);
    // Writes the archive back; returns false with ErrorText set when that failed.
    bool Commit();

    zip* Archive = nullptr;
    std::string RealPath;  // ArchivePath with its links resolved
    static constexpr std::uint64_t NoMember = ~std::uint64_t(0);  // a folder to make
    std::unordered_set<std::uint64_t> Links;  // link and device members, never created
    TPending Pending = TPending::None;
    std::vector<TExtraction> Extractions;
    std::vector<TAddition> Additions;
    std::vector<std::uint64_t> Deletions;
};

}  // namespace tavrolin
