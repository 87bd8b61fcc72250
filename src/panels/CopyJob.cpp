#include "panels/CopyJob.h"

#include "panels/DirectoryViewUtils.h"
#include "panels/NameMask.h"
#include "platform/DirectoryListing.h"
#include "platform/FileCopy.h"
#include "platform/FileSystem.h"
#include "ui/ProgramTexts.h"

#include <cerrno>
#include <utility>

namespace tavrolin {

namespace {

constexpr auto ReportInterval = std::chrono::milliseconds(200);

std::string WithoutTrailingSlash(const std::string& Path)
{
    return Path.size() > 1 && Path.back() == '/' ? Path.substr(0, Path.size() - 1) : Path;
}

std::string FileNamePart(const std::string& Path)
{
    const std::string Trimmed = WithoutTrailingSlash(Path);
    const std::size_t Slash = Trimmed.rfind('/');
    return Slash == std::string::npos ? Trimmed : Trimmed.substr(Slash + 1);
}

std::uint32_t DosTimeOf(const TFileStatus& Status)
{
    const std::int64_t Seconds = Status.ModifiedNs / 1000000000;
    return LocalSecondsToDosTime(Seconds + LocalTimeOffsetSeconds(Seconds));
}

// A row that shows a link to a folder is the link itself: it is copied, moved and
// removed as a link, never entered.
void TreatLinksAsFiles(TOperationRequest& Request)
{
    for (TOperationItem& Item : Request.Items) {
        if (!Item.IsDirectory)
            continue;
        const std::string Path = Request.SourceDirectory + Item.Caption;
        try {
            const TFileStatus Status = ReadFileStatus(Path);
            if (Status.Type == TFileType::ftSymlink) {
                Item.IsDirectory = false;
                Item.Size = Status.Size;
            }
        } catch (const EFileSystem&) {
            // Left as it is: the operation reports the failure when it reaches the row.
        }
    }
}

// One folder by identity (a link or a bind mount leading to the same place).
bool SameFolder(const TDirectory& A, const TDirectory& B)
{
    const TFileStatus First = A.Status();
    const TFileStatus Second = B.Status();
    return First.Device == Second.Device && First.Inode == Second.Inode;
}

std::string FolderPart(const std::string& Path)
{
    const std::string Trimmed = WithoutTrailingSlash(Path);
    const std::size_t Slash = Trimmed.rfind('/');
    if (Slash == std::string::npos)
        return ".";
    return Slash == 0 ? "/" : Trimmed.substr(0, Slash);
}

std::string SpecialFileText(const std::string& Path)
{
    return ProgramMessage("SSpecialFileSkipped", {Path});
}

}  // namespace

void TProgressGate::Step(const std::string& Label, std::int64_t Position, bool Force)
{
    const auto Now = std::chrono::steady_clock::now();
    if (!Force && Now - LastReport < ReportInterval)
        return;
    LastReport = Now;
    Progress.SetLabel(Label);
    if (Position >= 0)
        Progress.SetPosition(Position);
    CheckAbort();
}

void TProgressGate::CheckAbort()
{
    if (Progress.CheckAbort())
        throw EAbort();
}

std::string SpeedSummary(std::uint64_t BytesCopied, std::int64_t ElapsedMs)
{
    if (ElapsedMs <= 400 || BytesCopied <= 1024)
        return {};
    const double Kilobytes = double(BytesCopied) / 1024.0;
    const double Speed = Kilobytes / (double(ElapsedMs) / 1000.0);
    return ProgramMessage("SSpeedSummary", {FormatThousands(std::int64_t(Kilobytes + 0.5)), FormatDuration(ElapsedMs),
                                            FormatThousands(std::int64_t(Speed + 0.5))});
}

std::string FailedFilesText(int Failures, const std::string& Verb)
{
    const char* Symbol = Verb == "moved"     ? "SNotMoved"
                         : Verb == "deleted" ? "SNotDeleted"
                         : Verb == "renamed" ? "SNotRenamed"
                                             : "SNotCopied";
    return ProgramMessage(Symbol, {std::to_string(Failures), PluralSuffix(Failures)});
}

std::string FailureReport(int Failures, const std::string& Verb, const std::string& ErrorText)
{
    return FailedFilesText(Failures, Verb) + "\n" + ErrorText;
}

TCopyJob::TCopyJob(TJobKind Kind, TOperationRequest Request, TOperationQuestions& Questions,
                   TOperationProgress& Progress)
    : Kind(Kind), Request(std::move(Request)), Questions(Questions), Gate(Progress), Policy(Questions, &Stopwatch)
{
    TreatLinksAsFiles(this->Request);
    RaiseOpenFileLimit();
}

std::string TCopyJob::SourcePathOf(const TOperationItem& Item) const
{
    return Request.SourceDirectory.empty() ? Item.Caption : Request.SourceDirectory + Item.Caption;
}

std::string TCopyJob::TargetNameOf(const TOperationItem& Item, int& MaskCounter)
{
    if (Request.SourceDirectory.empty())
        return FileNamePart(Item.Caption);
    if (Item.IsDirectory || Request.NameMask.empty())
        return Item.Caption;
    Outcome.MaskedNames = true;
    return ApplyNameMask(Item.Caption, Request.NameMask, ++MaskCounter, Request.SourceDirectory, Item.FileTime);
}

TOperationOutcome TCopyJob::Run()
{
    Outcome = TOperationOutcome();
    Outcome.Succeeded.assign(Request.Items.size(), false);
    Policy.Mode = owAsk;
    try {
        Destination = TDirectory::Open(Request.DestinationDirectory);
    } catch (const EFileSystem&) {
        throw Exception(ProgramText("SDestinationNotFound").toStdString());
    }
    if (Kind == jkCopy)
        RunCopy();
    else
        RunMove();
    return Outcome;
}

void TCopyJob::CountDirectorySizes()
{
    bool Any = false;
    const std::string CountingLabel = ProgramText("SCountingSizes").toStdString();
    for (TOperationItem& Item : Request.Items) {
        if (!Item.IsDirectory)
            continue;
        if (!Any)
            Gate.Step(CountingLabel, -1, true);
        Any = true;
        CountShown = true;
        try {
            Item.Size = SumDirectoryTree(SourcePathOf(Item), false,
                                         [this, &CountingLabel] { Gate.Step(CountingLabel, -1); });
        } catch (const EAbort&) {
            throw;
        } catch (const Exception&) {
            // Only the progress scale suffers; the copy reports what it cannot read.
            Item.Size = 0;
        }
    }
}

void TCopyJob::UpdateMainBar()
{
    if (Kind == jkCopy)
        Gate.Window().SetPosition(std::int64_t(BytesProcessed / 1024) + ItemsDone);
    else
        Gate.Window().SetPosition(ItemsDone);
}

void TCopyJob::CheckDirectoryRow(const TDirectory& SourceFolder, const std::string& Name) const
{
    const TFileStatus Source = SourceFolder.Status(Name);
    if (Source.IsDirectory() && IsSameOrInside(Destination, Source))
        throw Exception(ProgramText("SIntoItself").toStdString());
}

void TCopyJob::RunCopy()
{
    SingleFile = Request.Items.size() == 1 && !Request.Items[0].IsDirectory;
    CountDirectorySizes();
    std::uint64_t MarkedBytes = 0;
    for (const TOperationItem& Item : Request.Items)
        MarkedBytes += Item.Size;
    Gate.Window().SetMaximum(std::int64_t(MarkedBytes / 1024) + std::int64_t(Request.Items.size()));
    Stopwatch.StartStopwatch();
    int MaskCounter = 0;
    for (std::size_t Index = 0; Index < Request.Items.size(); ++Index) {
        const TOperationItem& Item = Request.Items[Index];
        const std::string SourcePath = SourcePathOf(Item);
        TDirectory SourceFolder;
        try {
            SourceFolder = TDirectory::Open(FolderPart(SourcePath));
        } catch (const EFileSystem& Error) {
            Fail(Error.Message());
            ++ItemsDone;
            continue;
        }
        const std::string SourceName = FileNamePart(SourcePath);
        if (Item.IsDirectory) {
            CheckDirectoryRow(SourceFolder, SourceName);
            if (Request.NameMask.empty() && SameFolder(SourceFolder, Destination))
                throw Exception(ProgramText("SSameDirectory").toStdString());
            SingleFile = false;
        }
        // Entries inside folders are sorted out by their directory entry type.
        if (!Item.IsDirectory && SourceFolder.Status(SourceName).Type == TFileType::ftSpecial) {
            Fail(SpecialFileText(SourcePath));
            ++ItemsDone;
            continue;
        }
        const std::string TargetName = TargetNameOf(Item, MaskCounter);
        Outcome.Succeeded[Index] =
            CopyEntry({SourceFolder, SourceName, SourcePath},
                      {Destination, TargetName, WithTrailingSlash(Request.DestinationDirectory) + TargetName},
                      Item.IsDirectory, Item.Size);
        ++ItemsDone;
        UpdateMainBar();
    }
    Outcome.ElapsedMs = Stopwatch.StopStopwatch();
}

void TCopyJob::RunMove()
{
    // Every row first: a move onto its own folder is refused before anything is touched.
    std::vector<TDirectory> SourceFolders;
    for (const TOperationItem& Item : Request.Items) {
        TDirectory Folder;
        try {
            Folder = TDirectory::Open(FolderPart(SourcePathOf(Item)));
        } catch (const EFileSystem&) {
            // Reported when the row is reached.
        }
        if (Folder.IsOpen() && SameFolder(Folder, Destination))
            throw Exception(ProgramText("SSameDirectory").toStdString());
        SourceFolders.push_back(std::move(Folder));
    }
    Gate.Window().SetMaximum(std::int64_t(Request.Items.size()));
    SingleFile = Request.Items.size() == 1 && !Request.Items[0].IsDirectory;
    Stopwatch.StartStopwatch();
    int MaskCounter = 0;
    for (std::size_t Index = Request.Items.size(); Index-- > 0;) {
        const TOperationItem& Item = Request.Items[Index];
        const std::string SourcePath = SourcePathOf(Item);
        if (!SourceFolders[Index].IsOpen()) {
            try {
                SourceFolders[Index] = TDirectory::Open(FolderPart(SourcePath));
            } catch (const EFileSystem& Error) {
                Fail(Error.Message());
                ++ItemsDone;
                continue;
            }
        }
        const std::string SourceName = FileNamePart(SourcePath);
        if (Item.IsDirectory)
            CheckDirectoryRow(SourceFolders[Index], SourceName);
        const std::string TargetName = TargetNameOf(Item, MaskCounter);
        Outcome.Succeeded[Index] =
            MoveEntry({SourceFolders[Index], SourceName, SourcePath},
                      {Destination, TargetName, WithTrailingSlash(Request.DestinationDirectory) + TargetName},
                      Item.IsDirectory);
        ++ItemsDone;
        UpdateMainBar();
    }
    Outcome.ElapsedMs = Stopwatch.StopStopwatch();
}

void TCopyJob::Fail(const std::string& ErrorText, int Count)
{
    Outcome.Failures += Count;
    Outcome.LastErrorText = ErrorText;
}

std::vector<TCopyJob::TChild> TCopyJob::ChildrenOf(const TDirectory& Source, const std::string& SourcePath)
{
    // The whole folder is read before anything is written, so a copy into the folder
    // itself never meets its own output.
    const std::vector<TFolderEntry> Entries = Source.Entries();
    std::vector<TChild> Children;
    Children.reserve(Entries.size());
    int Counter = 0;
    for (const TFolderEntry& Entry : Entries) {
        TChild Child;
        Child.Source = Entry.Name;
        Child.IsDirectory = Entry.Type == TFileType::ftDirectory;
        Child.Special = Entry.Type == TFileType::ftSpecial;
        Child.Size = 0;
        std::string Name = Entry.Name;
        if (!Child.IsDirectory && !Child.Special) {
            const TFileStatus Status = Source.Status(Entry.Name);
            Child.Size = Status.Size;
            if (!Request.NameMask.empty()) {
                Name = ApplyNameMask(Entry.Name, Request.NameMask, ++Counter, SourcePath + "/", DosTimeOf(Status));
                Outcome.MaskedNames = true;
            }
        }
        Child.Target = Name;
        Children.push_back(std::move(Child));
    }
    return Children;
}

bool TCopyJob::TransferChildren(const TSpot& Source, const TSpot& Target, TJobKind Way, bool TargetIsNew)
{
    std::vector<TChild> Children;
    TDirectory SourceFolder, TargetFolder;
    try {
        SourceFolder = Source.Folder.Child(Source.Name);
        TargetFolder = Target.Folder.Child(Target.Name);
        Children = ChildrenOf(SourceFolder, Source.Path);
    } catch (const EFileSystem& Error) {
        Fail(Error.Message(), CountFilesBelow(Source.Folder, Source.Name));
        return false;
    }
    bool Result = true;
    for (const TChild& Child : Children) {
        const TSpot ChildSource = Source.Inside(SourceFolder, Child.Source, false);
        const TSpot ChildTarget = Target.Inside(TargetFolder, Child.Target, TargetIsNew && Request.NameMask.empty());
        if (Child.Special) {
            Fail(SpecialFileText(ChildSource.Path));
            Result = false;
            continue;
        }
        // A move empties the folders it carries over: never another file system's.
        if (Way == jkMove && Child.IsDirectory && SourceFolder.IsMountPoint(Child.Source)) {
            Fail(MountPointText("move", ChildSource.Path));
            Result = false;
            continue;
        }
        const bool Done = Way == jkCopy ? CopyEntry(ChildSource, ChildTarget, Child.IsDirectory, Child.Size)
                                        : MoveEntry(ChildSource, ChildTarget, Child.IsDirectory);
        if (!Done)
            Result = false;
    }
    return Result;
}

bool TCopyJob::EntersItself(const TFileStatus& Source, const std::string& Path)
{
    for (const auto& [Device, Inode] : SourceChain) {
        if (Device == Source.Device && Inode == Source.Inode) {
            Fail(ProgramMessage("SIntoItselfPath", {Path}));
            return true;
        }
    }
    return false;
}

bool TCopyJob::CopyEntry(const TSpot& Source, const TSpot& Target, bool IsDirectory, std::uint64_t Size)
{
    // The count's text goes at once, and a large file shows its name for the whole time
    // its blocks take; other steps are throttled.
    const bool Force = std::exchange(CountShown, false) || (!IsDirectory && Size >= ChunkSize);
    Gate.Step(Source.Path, Kind == jkCopy ? std::int64_t(BytesProcessed / 1024) + ItemsDone : ItemsDone, Force);
    if (IsDirectory)
        return CopyDirectory(Source, Target);
    BytesProcessed += Size;
    const bool Copied = CopyFile(Source, Target, Size);
    if (Copied)
        Outcome.BytesCopied += Size;
    return Copied;
}

bool TCopyJob::CopyDirectory(const TSpot& Source, const TSpot& Target)
{
    bool Created = false;
    TFileStatus SourceStatus;
    try {
        SourceStatus = Source.Folder.Status(Source.Name);
        if (EntersItself(SourceStatus, Source.Path))
            return false;
        if (!Target.Folder.Status(Target.Name).IsDirectory()) {
            // Owner access while the contents go in; the source's mode comes at the end.
            Target.Folder.MakeDirectory(Target.Name, 0700);
            Created = true;
        }
    } catch (const EFileSystem& Error) {
        Fail(Error.Message(), CountFilesBelow(Source.Folder, Source.Name));
        return false;
    }
    SourceChain.emplace_back(SourceStatus.Device, SourceStatus.Inode);
    bool Result = TransferChildren(Source, Target, jkCopy, Created);
    SourceChain.pop_back();
    if (Created) {
        try {
            CopyFolderAttributes(Source.Folder, Source.Name, Target.Folder, Target.Name);
            Target.Folder.SetModeAndTime(Target.Name, SourceStatus);
        } catch (const EFileSystem& Error) {
            Fail(Error.Message());
            Result = false;
        }
    }
    return Result;
}

bool TCopyJob::CopyFile(const TSpot& Source, const TSpot& Target, std::uint64_t Size)
{
    try {
        bool Replace = false;
        std::string TargetName = Target.Name;
        if (!Target.InNewFolder && Target.Folder.Status(TargetName).Exists()) {
            const bool Same = IsSameFileAt(Source.Folder, Source.Name, Target.Folder, TargetName);
            switch (Policy.Decide(Target.Path, Same, !SingleFile, TConflictQuestion::cqWithRename)) {
            case TConflictDecision::cdSkip: return false;
            case TConflictDecision::cdRename: TargetName = FileNamePart(MakeCopyName(Target.Path)); break;
            case TConflictDecision::cdOverwrite: Replace = true; break;
            }
        }
        CopyData(Source, Target.Folder, TargetName, Replace, Size);
        return true;
    } catch (const EFileSystem& Error) {
        Fail(Error.Message());
        return false;
    }
}

void TCopyJob::CopyData(const TSpot& Source, const TDirectory& TargetFolder, const std::string& TargetName,
                        bool Replace, std::uint64_t Size)
{
    TCopyOptions Options;
    Options.Mode = Replace ? TCopyTarget::ctReplace : TCopyTarget::ctCreateNew;
    Options.BlockSize = ChunkSize;
    Options.Links = &Links;
    if (Size < ChunkSize) {
        CopyFileAt(Source.Folder, Source.Name, TargetFolder, TargetName, Options);
        return;
    }
    TOperationProgress& Window = Gate.Window();
    const std::int64_t Blocks = std::int64_t((Size + ChunkSize - 1) / ChunkSize);
    Window.ShowFileProgress(Blocks);
    Window.SetFileProgress(0, "");
    struct THide {
        TOperationProgress& Window;
        ~THide() { Window.HideFileProgress(); }
    } Hide{Window};
    const auto Started = std::chrono::steady_clock::now();
    Options.OnBlock = [&](std::uint64_t BytesDone) {
        const std::int64_t Done = std::int64_t((BytesDone + ChunkSize - 1) / ChunkSize);
        const std::int64_t Elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - Started).count();
        Window.SetFileProgress(Done, ProgramText("SETA").toStdString() + FormatClock(EstimateRemaining(Done, Blocks, Elapsed)));
        if (Kind == jkCopy)  // the main bar moves with the blocks, not only per file
            Window.SetPosition(std::int64_t((BytesProcessed - Size + BytesDone) / 1024) + ItemsDone);
        Gate.CheckAbort();
    };
    CopyFileAt(Source.Folder, Source.Name, TargetFolder, TargetName, Options);
}

bool TCopyJob::MoveEntry(const TSpot& Source, const TSpot& Target, bool IsDirectory)
{
    Gate.Step(Source.Path, ItemsDone);
    return IsDirectory ? MoveDirectory(Source, Target) : MoveFile(Source, Target);
}

bool TCopyJob::MoveDirectory(const TSpot& Source, const TSpot& Target)
{
    bool Created = false;
    TFileStatus SourceStatus;
    try {
        SourceStatus = Source.Folder.Status(Source.Name);
        if (!Target.Folder.Status(Target.Name).IsDirectory()) {
            try {
                Source.Folder.RenameNoReplace(Source.Name, Target.Folder, Target.Name);
                return true;
            } catch (const EFileSystem& Error) {
                if (Error.ErrorNumber != EXDEV)
                    throw;
                // Another device: the contents go one by one.
            }
            Target.Folder.MakeDirectory(Target.Name, 0700);
            Created = true;
        }
    } catch (const EFileSystem& Error) {
        Fail(Error.Message(), CountFilesBelow(Source.Folder, Source.Name));
        return false;
    }
    bool Result = TransferChildren(Source, Target, jkMove, Created);
    try {
        if (Created) {
            CopyFolderAttributes(Source.Folder, Source.Name, Target.Folder, Target.Name);
            Target.Folder.SetModeAndTime(Target.Name, SourceStatus);
        }
        // Only an empty folder goes: whatever was skipped stays where it was.
        Source.Folder.RemoveDirectory(Source.Name);
    } catch (const EFileSystem& Error) {
        Fail(Error.Message());
        return false;
    }
    return Result;
}

bool TCopyJob::MoveFile(const TSpot& Source, const TSpot& Target)
{
    try {
        bool Replace = false;
        if (Target.Folder.Status(Target.Name).Exists()) {
            const bool Same = IsSameFileAt(Source.Folder, Source.Name, Target.Folder, Target.Name);
            if (Policy.Decide(Target.Path, Same, !SingleFile, TConflictQuestion::cqWithoutRename) ==
                TConflictDecision::cdSkip)
                return false;
            Replace = true;
        }
        try {
            if (Replace)
                Source.Folder.RenameReplace(Source.Name, Target.Folder, Target.Name);
            else
                Source.Folder.RenameNoReplace(Source.Name, Target.Folder, Target.Name);
            return true;
        } catch (const EFileSystem& Error) {
            if (Error.ErrorNumber != EXDEV)
                throw;
        }
        // Another device: the source goes only once its copy is complete and in place.
        const TFileStatus Status = Source.Folder.Status(Source.Name);
        if (Status.Type == TFileType::ftSpecial)
            throw EFileSystem(SpecialFileText(Source.Path), EINVAL);
        CopyData(Source, Target.Folder, Target.Name, Replace, Status.Size);
        Source.Folder.RemoveFile(Source.Name);
        return true;
    } catch (const EFileSystem& Error) {
        Fail(Error.Message());
        return false;
    }
}

TDeleteJob::TDeleteJob(TOperationRequest Request, bool Recycle, TOperationQuestions& Questions,
                       TOperationProgress& Progress)
    : Request(std::move(Request)), Recycle(Recycle), Questions(Questions), Gate(Progress)
{
    TreatLinksAsFiles(this->Request);
}

TOperationOutcome TDeleteJob::Run()
{
    TOperationOutcome Outcome;
    Outcome.Succeeded.assign(Request.Items.size(), false);
    struct TQuestions {
        const char* Directory;
        const char* File;
        const char* FileFrom;
        const char* Items;
        const char* ItemsFrom;
    };
    static constexpr TQuestions DeleteQuestions{"SDeleteDirectory", "SDeleteFile", "SDeleteFileFrom", "SDeleteItems",
                                                "SDeleteItemsFrom"};
    static constexpr TQuestions RecycleQuestions{"SRecycleDirectory", "SRecycleFile", "SRecycleFileFrom",
                                                 "SRecycleItems", "SRecycleItemsFrom"};
    const TQuestions& Symbols = Recycle ? RecycleQuestions : DeleteQuestions;
    const bool FromFolder = !Request.SourceDirectory.empty();
    const QString Folder = QString::fromStdString(WithoutTrailingSlash(Request.SourceDirectory));
    const auto Question = [](const char* Symbol, const QStringList& Arguments) {
        return ProgramText(Symbol, Arguments).toStdString();
    };
    Gate.Window().SetMaximum(std::int64_t(Request.Items.size()));
    bool AllDirectories = false;
    bool FilesConfirmed = false;
    std::int64_t Done = 0;
    using enum TAnswer;
    for (std::size_t Index = Request.Items.size(); Index-- > 0;) {
        const TOperationItem& Item = Request.Items[Index];
        if (Item.IsDirectory && !AllDirectories) {
            const TAnswer Answer = Questions.Ask(TQuestionStyle::qsStandard,
                                                 Question(Symbols.Directory, {QString::fromStdString(Item.Caption)}),
                                                 {anYes, anNo, anYesToAll, anCancel});
            if (Answer != anYes && Answer != anNo && Answer != anYesToAll)
                break;
            if (Answer == anNo) {
                Gate.Window().SetPosition(++Done);
                continue;
            }
            AllDirectories = Answer == anYesToAll;
            FilesConfirmed = true;
        } else if (!Item.IsDirectory && !FilesConfirmed) {
            const QString What = Request.Items.size() == 1 ? QString::fromStdString(Item.Caption)
                                                           : QString::number(Request.Items.size());
            const std::string Message =
                Question(Request.Items.size() == 1 ? (FromFolder ? Symbols.FileFrom : Symbols.File)
                                                   : (FromFolder ? Symbols.ItemsFrom : Symbols.Items),
                         {What, Folder});
            if (Questions.Ask(TQuestionStyle::qsStandard, Message, {anYes, anNo}) != anYes)
                break;
            FilesConfirmed = true;
        }
        const std::string Path = Request.SourceDirectory + Item.Caption;
        try {
            if (Recycle) {
                MoveToTrash(Path);
            } else if (Item.IsDirectory) {
                std::string ErrorText;
                if (RemoveTree(Path, ErrorText) > 0)
                    throw EFileSystem(ErrorText, EIO);
            } else {
                RemoveFile(Path);
            }
            Outcome.Succeeded[Index] = true;
        } catch (const EFileSystem& Error) {
            ++Outcome.Failures;
            Outcome.LastErrorText += "\n" + Error.Message();
        }
        Gate.Window().SetPosition(++Done);
        Gate.Step(Path, Done);
    }
    return Outcome;
}

}  // namespace tavrolin
