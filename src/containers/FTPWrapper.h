#pragma once
// TFTPWrapper: a directory of an FTP server shown in a panel, with every container
// operation: listing, download, upload, make directory, rename, delete (whole trees)
// and move out. The connection stays in the directory the panel shows and returns there
// after every walk; a connection the server dropped is made again at the next batch.
// The password lives in this object's memory (and the session's), never in ArchivePath.

#include "containers/ArchiveWrapper.h"
#include "containers/FtpClient.h"
#include "containers/FtpListing.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavrolin {

class TConfinedFolder;

// Asked for the password of User at Host; false when the user cancelled.
using TPasswordPrompt = std::function<bool(const std::string& User, const std::string& Host, std::string& Password)>;

// The parts of "ftp://[user[:password]@]host[:port][P]".
struct TFtpAddress {
    std::string User = "anonymous";
    std::string Password;
    bool HasPassword = false;  // given in the text (or anonymous)
    std::string Host;
    int Port = 21;
    bool Passive = false;
    std::string Shown;  // the prefix without the password: "ftp://user@host:port"
};
TFtpAddress ParseFtpPrefix(const std::string& Prefix);

class TFTPWrapper : public TArchiveWrapper {
public:
    // Connects and logs in; a missing password is taken from this session's memory or
    // asked with Prompt (a cancel raises EAbort). Raises on failure.
    TFTPWrapper(const std::string& Prefix, const TProgressCallback& Progress, const TPasswordPrompt& Prompt);
    ~TFTPWrapper() override;

    void ListDirectory(const std::string& PathInside, TFileListModel& List) override;
    void MakeDirectory(const std::string& PathInside) override;
    void BeginOperation(const TProgressCallback& Progress) override;
    int ExecuteOperation(const TProgressCallback& Progress) override;
    void EndOperation() override;
    bool RenameEntry(const std::string& OldPath, const std::string& NewPath) override;
    bool DeleteEntry(const std::string& PathInside, int Kind) override;
    bool ExtractEntry(const std::string& PathInside, const std::string& LocalDestination,
                      const TConfirmEntryEvent& Confirm, int Kind) override;
    bool PutEntry(const std::string& LocalSource, const std::string& DestinationInside,
                  const TConfirmEntryEvent& Confirm, int Kind) override;

    // The server's greeting lines, an empty line and its system description (cached).
    const std::vector<std::string>& ServerGreeting();
    // Sends one typed command line as it is and returns the reply lines (the console
    // line of an FTP panel uses this). Raises when the line holds CR, LF or NUL or the
    // connection is lost.
    std::vector<std::string> RawCommand(const std::string& Line);
    // The remote directory last listed ("/" or "~/..." form).
    const std::string& CurrentDirectory() const { return CurrentPath; }
    // "\" to "/", "" to "/", a leading "/" unless the path starts with "/" or "~".
    static std::string NormalizePath(const std::string& Path);

private:
    struct TListed {
        std::uint32_t Attributes = 0;
        std::int64_t Size = 0;
    };
    void ConnectSession();
    void ChangeTo(const std::string& Path);
    void ReturnToCurrent();
    int KindOf(const std::string& Name) const;
    void Fail(const std::exception& Error);
    // Runs Step; a failure other than an abort is reported with Fail and gives false.
    bool Attempt(const std::function<void()>& Step);
    std::vector<TFtpListItem> ListHere();
    bool DeleteTree(const std::string& Name);
    bool DownloadFile(const std::string& Name, TConfinedFolder& Folder, const std::string& Relative);
    bool DownloadTree(const std::string& Name, TConfinedFolder& Folder, const std::string& Relative,
                      const TConfirmEntryEvent& Confirm);
    bool UploadFile(const std::string& Local, const std::string& Name);
    bool UploadTree(const std::string& Local, const std::string& Name, const std::string& Shown,
                    const TConfirmEntryEvent& Confirm);

    TFtpClient Client;
    TProgressCallback Callback;
    std::string CurrentPath = "/";
    std::vector<std::string> Greeting;
    std::map<std::string, TListed> Listing;
    int FailureCount = 0;
    bool InOperation = false;
};

}  // namespace tavrolin
