#pragma once
// TArchiveWrapper: a ZIP archive, a RAR archive or an FTP server that a panel browses
// like a folder tree, and whose entries the file operations read, write and remove.
//
// Batch protocol (every operation on many entries follows it):
//   1. BeginOperation(progress)         clears ErrorText
//   2. DeleteEntry / ExtractEntry / PutEntry / MoveOutEntry per row; "accepted" means
//      found and done (FTP) or queued (archives); false means not found, skipped by the
//      confirmation, or failed
//   3. ExecuteOperation(progress)       carries out what was queued, returns the number
//                                       of files that failed; ErrorText has the last message
//   4. EndOperation()                   always, also after an abort
// ListDirectory, MakeDirectory and RenameEntry are used outside batches.
//
// Paths inside a container are relative to its root, with "/" between the parts and no
// leading separator ("dir/sub/name"); a directory's key in Entries ends with "/".
//
// Every virtual member is defined here or pure, so the class has no key function: the
// panels, which drive containers but are linked below them, get its vtable without
// linking them.

#include "panels/FileEntry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tavrolin {

class TFileListModel;

// Capability bits.
enum TContainerCapability : std::uint8_t {
    caExtract = 1,   // entries can be copied to local disk
    caPut = 2,       // local files and directories can be copied in
    caMakeDir = 4,   // directories can be created
    caRename = 8,    // entries can be renamed
    caDelete = 16,   // entries can be deleted
    caMoveOut = 32   // entries can be moved out (extract, then delete)
};

// Entry kinds of DeleteEntry, ExtractEntry, PutEntry and MoveOutEntry.
enum TContainerEntryKind : int {
    ckLookUp = 0,     // look the kind up in the current listing (FTP only)
    ckFile = 1,
    ckDirectory = 2   // with its whole contents
};

// Called while a container works, at least once per entry; the caller lets pending
// events run and raises EAbort when the user cancelled. May be empty.
using TProgressCallback = std::function<void()>;

// Asked before one file is written; false skips it. For extraction Name is the local
// destination, Flag means renaming is offered, and a changed Name is where the container
// writes; for putting, Name is the destination inside, Flag means it exists already and
// changes to Name are ignored. Size is -1 when unknown. May be empty: everything is written.
using TConfirmEntryEvent = std::function<bool(std::string& Name, bool Flag, std::int64_t Size)>;

class TArchiveWrapper {
public:
    explicit TArchiveWrapper(std::string ArchivePath) : ArchivePath(std::move(ArchivePath)) {}
    virtual ~TArchiveWrapper() = default;
    TArchiveWrapper(const TArchiveWrapper&) = delete;
    TArchiveWrapper& operator=(const TArchiveWrapper&) = delete;

    std::string ArchivePath;                   // the archive file, or the "ftp://..." prefix
    std::map<std::string, TFindRecord> Entries;  // archives: the whole table of contents, byte-wise sorted
    std::uint8_t Capabilities = 0;
    std::string ErrorText;                     // last error of the current batch
    // Local files that the last ExecuteOperation stored (a move deletes exactly these).
    std::vector<std::string> StoredFiles;

    bool Can(TContainerCapability Capability) const { return (Capabilities & Capability) != 0; }

    // Lists the direct children of PathInside ("" or "/" for the root) into List (a
    // model, so listing needs no window). The archives answer from Entries with
    // ListDirectoryFromEntries; FTP lists the server.
    virtual void ListDirectory(const std::string& PathInside, TFileListModel& List) = 0;
    virtual void MakeDirectory(const std::string&) {}
    virtual void BeginOperation(const TProgressCallback&)
    {
        ErrorText.clear();
        StoredFiles.clear();
    }
    virtual int ExecuteOperation(const TProgressCallback&) { return 0; }
    virtual void EndOperation() {}
    virtual bool RenameEntry(const std::string&, const std::string&) { return false; }
    virtual bool DeleteEntry(const std::string&, int) { return false; }
    virtual bool ExtractEntry(const std::string&, const std::string&, const TConfirmEntryEvent&, int) { return false; }
    virtual bool PutEntry(const std::string&, const std::string&, const TConfirmEntryEvent&, int) { return false; }
    // With caMoveOut: ExtractEntry, then DeleteEntry when that was accepted.
    virtual bool MoveOutEntry(const std::string& PathInside, const std::string& LocalDestination,
                              const TConfirmEntryEvent& Confirm, int Kind)
    {
        return Can(caMoveOut) && ExtractEntry(PathInside, LocalDestination, Confirm, Kind) &&
               DeleteEntry(PathInside, Kind);
    }

protected:
    // The direct children of PathInside from Entries, each folder once; raises
    // "Directory not found" for a folder that is not there.
    void ListDirectoryFromEntries(const std::string& PathInside, TFileListModel& List) const;
    // Adds a folder record for every folder that has members in Entries but no record.
    void AddMissingFolders();
    // "a/b/c" -> "c", "a/b/" -> "b".
    static std::string LastPathPart(const std::string& Key);

    // Where the extraction of PathInside (a file, or with ckDirectory a folder and all
    // below it) writes: Visit gets each entry with the folder that holds its confirmed
    // target and the path below that folder. A renamed file keeps its folder. Files are
    // confirmed first; false when there is no such entry or the single file was declined.
    using TExtractionVisitor = std::function<void(std::map<std::string, TFindRecord>::const_iterator Entry,
                                                  const std::string& Root, const std::string& Relative)>;
    bool PlanExtraction(const std::string& PathInside, const std::string& LocalDestination,
                        const TConfirmEntryEvent& Confirm, int Kind, const TExtractionVisitor& Visit) const;
};

// Ends the batch on every path out of a scope, an abort included.
class TContainerBatch {
public:
    TContainerBatch(TArchiveWrapper& Container, const TProgressCallback& Progress) : Container(Container)
    {
        Container.BeginOperation(Progress);
    }
    ~TContainerBatch() { Container.EndOperation(); }
    TContainerBatch(const TContainerBatch&) = delete;
    TContainerBatch& operator=(const TContainerBatch&) = delete;

private:
    TArchiveWrapper& Container;
};

}  // namespace tavrolin
