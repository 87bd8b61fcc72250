#include "containers/ContainerOpener.h"

#include "containers/ArchiveSignature.h"
#include "containers/LibArchiveWrapper.h"
#include "containers/RARArchiveWrapper.h"
#include "containers/ZIPArchiveWrapper.h"
#include "panels/DirectoryView.h"
#include "panels/FileListModel.h"
#include "platform/FileSystem.h"
#include "platform/TextTable.h"
#include "platform/TimeZone.h"
#include "ui/InputQuery.h"
#include "ui/ProgramTexts.h"
#include "ui/ProgressIndicator.h"

#include <QLabel>

namespace tavrolin {

namespace {

TPasswordPrompt& InstalledPrompt()
{
    static TPasswordPrompt Prompt;
    return Prompt;
}

// The main window stays live while an archive is read or a server answers.
class TOpeningWindow {
public:
    explicit TOpeningWindow(TContainerKind Kind) : Form(ApplicationMainForm())
    {
        Form.StartProgress(0, true);
        Form.Label1->setText(ProgramText(Kind == TContainerKind::FTP ? "SConnecting" : "SReadingArchive"));
        Form.repaint();
    }
    TProgressCallback KeepAlive()
    {
        return [this] {
            if (Form.CheckAbort())
                throw EAbort();
        };
    }

private:
    TProgressForm Form;
};

bool OpenInPanel(TDirectoryFrame& Panel, const TContainerLocation& Location, const std::string& FocusName)
{
    const std::string Shown = ShownContainerPrefix(Location);
    const std::string Before = Panel.CurrentPath();
    const bool WasInContainer = Panel.InContainer();
    try {
        if (Panel.Archive && IsSameContainer(*Panel.Archive, Location)) {
            Panel.FileListView->ClearDirectory();
            ListContainerLocation(Location, Panel.FileListView->Model(), Panel.Archive);
        } else {
            std::unique_ptr<TArchiveWrapper> Fresh;
            {
                TOpeningWindow Window(Location.Kind);
                Fresh = CreateContainer(Location, Window.KeepAlive());
            }
            Panel.FileListView->ClearDirectory();
            ListContainerLocation(Location, Panel.FileListView->Model(), Fresh);
            Panel.Archive = std::move(Fresh);
        }
    } catch (...) {
        // The panel goes back to what it showed, when that was inside a container it still holds.
        if (WasInContainer && Panel.Archive && !FocusName.empty()) {
            try {
                Panel.OpenPath(Before);
            } catch (const Exception&) {
            }
        }
        throw;
    }
    TContainerLocation Place = Location;
    Place.ArchivePath = Shown;
    return Panel.ContainerOpened(Place, FocusName);
}

}  // namespace

void SetPasswordPrompt(TPasswordPrompt Prompt)
{
    InstalledPrompt() = std::move(Prompt);
}

const TPasswordPrompt& PasswordPrompt()
{
    return InstalledPrompt();
}

std::unique_ptr<TArchiveWrapper> CreateContainer(const TContainerLocation& Location, const TProgressCallback& Progress)
{
    switch (Location.Kind) {
    case TContainerKind::ZIP:
        return std::make_unique<TZIPArchiveWrapper>(Location.ArchivePath, Progress);
    case TContainerKind::FTP:
        return std::make_unique<TFTPWrapper>(Location.ArchivePath, Progress, PasswordPrompt());
    case TContainerKind::RAR:
        return std::make_unique<TRARArchiveWrapper>(Location.ArchivePath, Progress);
    case TContainerKind::Archive:
        return std::make_unique<TLibArchiveWrapper>(Location.ArchivePath, Progress);
    case TContainerKind::None:
        throw Exception(ProgramMessage("SDirectoryNotFound"));
    }
    throw Exception(ProgramMessage("SCannotBrowseYet", {ShownContainerPrefix(Location)}));
}

std::string ShownContainerPrefix(const TContainerLocation& Location)
{
    if (Location.Kind != TContainerKind::FTP)
        return Location.ArchivePath;
    // "ftp://user:password@host:port" is shown and kept as "ftp://user@host:port".
    return ParseFtpPrefix(Location.ArchivePath).Shown;
}

bool IsSameContainer(const TArchiveWrapper& Container, const TContainerLocation& Location)
{
    const std::string Shown = ShownContainerPrefix(Location);
    if (Container.ArchivePath == Shown)
        return true;
    return Location.Kind != TContainerKind::FTP && IsSameFile(Container.ArchivePath, Shown);
}

void ListContainerLocation(const TContainerLocation& Location, TFileListModel& Model,
                           std::unique_ptr<TArchiveWrapper>& Container, const TProgressCallback& Progress,
                           bool IncludeParent)
{
    if (!Container || !IsSameContainer(*Container, Location)) {
        Container.reset();
        Container = CreateContainer(Location, Progress);
    }
    Model.SetDirectoryText(std::string());
    Model.Clear();
    Model.BeginUpdate();
    struct TEndUpdate {
        TFileListModel& Model;
        ~TEndUpdate() { Model.EndUpdate(); }
    } EndUpdate{Model};
    const std::string& Inside = Location.InsidePath;
    if (IncludeParent && (Location.Kind != TContainerKind::FTP || (!Inside.empty() && Inside != "/")))
        Model.AddEntry(ParentEntry());
    Container->ListDirectory(Inside, Model);
}

TContainerLocation ContainerLocationOf(const std::string& Text)
{
    if (IsDirectoryPath(Text))
        return TContainerLocation();
    return ParseContainerLocation(
        Text, [](const std::string& File) { return IsExistingPath(File) && !IsDirectoryPath(File); },
        ContainerKindOfContent);
}

bool ListIfContainerLocation(const std::string& Text, TFileListModel& Model)
{
    const TContainerLocation Location = ContainerLocationOf(Text);
    if (Location.Kind == TContainerKind::None)
        return false;
    std::unique_ptr<TArchiveWrapper> Container;
    ListContainerLocation(Location, Model, Container, {}, false);
    return true;
}

TPasswordPrompt DialogPasswordPrompt()
{
    return [](const std::string& User, const std::string&, std::string& Password) {
        QString Answer;
        if (!InputQueryDialog(ProgramText("SFTPConnection"),
                              ProgramText("SEnterPassword", {QString::fromStdString(User)}), Answer, {},
                              true, 160))
            return false;
        Password = Answer.toStdString();
        return true;
    };
}

TPasswordPrompt FailingPasswordPrompt()
{
    return [](const std::string& User, const std::string& Host, std::string&) -> bool {
        throw Exception(ProgramMessage("SPasswordNeeded", {User + "@" + Host}));
    };
}

void InstallContainerOpener(TPasswordPrompt Prompt)
{
    PinLocalTimeZone();
    SetPasswordPrompt(std::move(Prompt));
    TDirectoryFrame::SetContainerOpener(OpenInPanel);
    TDirectoryFrame::SetContentKind(ContainerKindOfContent);
    TDirectoryFrame::SetContainerFactory(
        [](const TContainerLocation& Location) { return CreateContainer(Location, TProgressCallback()); });
}

}  // namespace tavrolin
