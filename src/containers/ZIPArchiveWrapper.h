#pragma once
// TZIPArchiveWrapper: a ZIP file browsed as a folder tree (on libzip). Members are
// listed with made-up folder records, extracted under a descriptor of the destination,
// added at the root (an existing member is replaced only by a newer file) and deleted.
// Every change is written to a temporary file and renamed over the archive.
//
// The table of contents comes from our own central-directory reader (TZipDirectory),
// which is much faster on large archives; the library's handle is opened only for the
// first extraction, addition or deletion. Archives that reader is not sure of are listed
// by the library, which also reports their errors.

#include "containers/ArchiveWrapper.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct zip;

namespace tavrolin {

// Who reads the table of contents: our reader where it is sure, or always the library
// (the listing the tests compare against).
enum class TZipListing : std::uint8_t { OwnReader, Library };

class TZIPArchiveWrapper : public TArchiveWrapper {
public:
    // A missing file is an empty archive that the first add creates. Raises on a file
    // that is no readable ZIP archive.
    TZIPArchiveWrapper(const std::string& ArchivePath, const TProgressCallback& Progress,
                       TZipListing Listing = TZipListing::OwnReader);
    ~TZIPArchiveWrapper() override;

    // True when the last table of contents came from our own reader.
    bool ListedByOwnReader() const { return ListedFile.has_value(); }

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
    using TItems = std::vector<std::pair<std::string, TFindRecord>>;
    void Open();
    // Opens the library's handle on first use. False when the file is no longer the one
    // that was listed: the contents are then read again and ErrorText says so.
    bool OpenLibrary(const TProgressCallback& Progress);
    void ReadContents(const TProgressCallback& Progress);
    bool ReadOwnDirectory(TItems& Items, const TProgressCallback& Progress);
    void ReadLibraryDirectory(TItems& Items, const TProgressCallback& Progress);
    void AddItem(TItems& Items, std::uint64_t Index, std::string_view Stored, std::uint64_t Size,
                 std::uint8_t System, std::uint32_t External, std::int64_t Modified);
    void QueueExtraction(std::uint64_t Member, const std::string& Root, const std::string& Relative);
    int RunExtractions(const TProgressCallback& Progress);
    int RunAdditions(const TProgressCallback& Progress);
    int RunDeletions(const TProgressCallback& Progress);
    // Writes the archive back; returns false with ErrorText set when that failed.
    bool Commit();

    zip* Archive = nullptr;  // opened on first use, closed after every change
    std::string RealPath;  // ArchivePath with its links resolved
    TZipListing Listing;
    std::optional<TFileStatus> ListedFile;  // the file our reader listed, while the library has not opened it
    struct TLastTime {                      // members mostly share their time: the last conversion
        std::int64_t Unix = INT64_MIN;
        double Modified = 0;
        std::uint32_t DosTime = 0;
    } LastTime;
    static constexpr std::uint64_t NoMember = ~std::uint64_t(0);  // a folder to make
    std::unordered_set<std::uint64_t> Links;  // link and device members, never created
    TPending Pending = TPending::None;
    std::vector<TExtraction> Extractions;
    std::vector<TAddition> Additions;
    std::vector<std::uint64_t> Deletions;
};

}  // namespace tavrolin
