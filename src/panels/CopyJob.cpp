#include "panels/CopyJob.h"

#include "panels/NameMask.h"
#include "platform/DirectoryListing.h"
#include "platform/FileCopy.h"
#include "platform/FileSystem.h"

#include <cerrno>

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

void SetFolderModeAndTime(const std::string& Path, const TFileStatus& Source)
{
    SetPermissions(Path, Source.Mode);
    SetModifiedTime(Path, Source.ModifiedNs);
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

// One folder by name or by identity (a link or a bind mount leading to the same place).
bool SameFolder(const std::string& A, const std::string& B)
{
    return A == B || (!A.empty() && !B.empty() && IsSameFile(A, B));
}

std::string SpecialFileText(const std::string& Path)
{
    return "\"" + Path + "\" is a device, pipe or socket and was skipped";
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
    return FormatThousands(std::int64_t(Kilobytes + 0.5)) + " KB copied in " + FormatDuration(ElapsedMs) + ", " +
           FormatThousands(std::int64_t(Speed + 0.5)) + " KB/s";
}

std::string FailureReport(int Failures, const std::string& Verb, const std::string& ErrorText)
{
    return std::to_string(Failures) + " file" + PluralSuffix(Failures) + " could not be " + Verb + "\n" + ErrorText;
}

void CheckNotInsideItself(const std::string& SourceDirectory, const std::string& DestinationDirectory)
{
    const std::string Source = WithoutTrailingSlash(SourceDirectory) + "/";
    bool Inside = DestinationDirectory.rfind(Source, 0) == 0;
    if (!Inside) {
        // A link on the way may still lead inside: compare the resolved folders too.
        const std::string RealSource = CanonicalPath(Source);
        const std::string RealTarget = CanonicalPath(DestinationDirectory);
        Inside = !RealSource.empty() && !RealTarget.empty() &&
                 (RealTarget + "/").rfind(WithoutTrailingSlash(RealSource) + "/", 0) == 0;
    }
    if (Inside)
        throw Exception("Cannot copy or move directory to another inside it");
}

TCopyJob::TCopyJob(TJobKind Kind, TOperationRequest Request, TOperationQuestions& Questions,
                   TOperationProgress& Progress)
    : Kind(Kind), Request(std::move(Request)), Questions(Questions), Gate(Progress), Policy(Questions, &Stopwatch)
{
    TreatLinksAsFiles(this->Request);
}

std::string TCopyJob::SourcePathOf(const TOperationItem& Item) const
{
    return Request.SourceDirectory.empty() ? Item.Caption : Request.SourceDirectory + Item.Caption;
}

std::string TCopyJob::TargetPathOf(const TOperationItem& Item, int& MaskCounter)
{
    if (Request.SourceDirectory.empty())
        return Request.DestinationDirectory + FileNamePart(Item.Caption);
    if (Item.IsDirectory || Request.NameMask.empty())
        return Request.DestinationDirectory + Item.Caption;
    Outcome.MaskedNames = true;
    return Request.DestinationDirectory +
           ApplyNameMask(Item.Caption, Request.NameMask, ++MaskCounter, Request.SourceDirectory, Item.FileTime);
}

TOperationOutcome TCopyJob::Run()
{
    Outcome = TOperationOutcome();
    Outcome.Succeeded.assign(Request.Items.size(), false);
    Policy.Mode = owAsk;
    if (Kind == jkCopy)
        RunCopy();
    else
        RunMove();
    return Outcome;
}

void TCopyJob::CountDirectorySizes()
{
    bool Any = false;
    for (TOperationItem& Item : Request.Items) {
        if (!Item.IsDirectory)
            continue;
        if (!Any)
            Gate.Step("Counting directory sizes...", -1, true);
        Any = true;
        try {
            Item.Size = SumDirectoryTree(SourcePathOf(Item), false,
                                         [this] { Gate.Step("Counting directory sizes...", -1); });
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
        const std::string Source = SourcePathOf(Item);
        if (Item.IsDirectory) {
            CheckNotInsideItself(Source, Request.DestinationDirectory);
            if (!Request.SourceDirectory.empty() && Request.NameMask.empty() &&
                SameFolder(Request.SourceDirectory, Request.DestinationDirectory))
                throw Exception("Source and destination directory is the same");
            SingleFile = false;
        }
        const std::string Target = TargetPathOf(Item, MaskCounter);
        Outcome.Succeeded[Index] = CopyEntry(Source, Target, Item.IsDirectory, Item.Size);
        ++ItemsDone;
        UpdateMainBar();
    }
    Outcome.ElapsedMs = Stopwatch.StopStopwatch();
}

void TCopyJob::RunMove()
{
    if (!Request.SourceDirectory.empty() && Request.NameMask.empty() &&
        SameFolder(Request.SourceDirectory, Request.DestinationDirectory))
        throw Exception("Source and destination directory is the same");
    Gate.Window().SetMaximum(std::int64_t(Request.Items.size()));
    SingleFile = Request.Items.size() == 1 && !Request.Items[0].IsDirectory;
    Stopwatch.StartStopwatch();
    int MaskCounter = 0;
    for (std::size_t Index = Request.Items.size(); Index-- > 0;) {
        const TOperationItem& Item = Request.Items[Index];
        const std::string Source = SourcePathOf(Item);
        if (Item.IsDirectory) {
            CheckNotInsideItself(Source, Request.DestinationDirectory);
            if (!Request.SourceDirectory.empty() && SameFolder(Request.SourceDirectory, Request.DestinationDirectory))
                throw Exception("Source and destination directory is the same");
        }
        const std::string Target = TargetPathOf(Item, MaskCounter);
        Outcome.Succeeded[Index] = MoveEntry(Source, Target, Item.IsDirectory);
        ++ItemsDone;
        UpdateMainBar();
    }
    Outcome.ElapsedMs = Stopwatch.StopStopwatch();
}

void TCopyJob::Fail(const std::string& ErrorText)
{
    ++Outcome.Failures;
    Outcome.LastErrorText = ErrorText;
}

std::vector<TCopyJob::TChild> TCopyJob::ChildrenOf(const std::string& Source, const std::string& Target)
{
    // The whole folder is read before anything is written, so a copy into the folder
    // itself never meets its own output.
    const std::vector<TFolderEntry> Entries = ReadFolderEntries(Source);
    std::vector<TChild> Children;
    Children.reserve(Entries.size());
    int Counter = 0;
    for (const TFolderEntry& Entry : Entries) {
        TChild Child;
        Child.Source = Source + "/" + Entry.Name;
        Child.IsDirectory = Entry.Type == TFileType::ftDirectory;
        Child.Special = Entry.Type == TFileType::ftSpecial;
        Child.Size = 0;
        std::string Name = Entry.Name;
        if (!Child.IsDirectory && !Child.Special) {
            const TFileStatus Status = ReadFileStatus(Child.Source);
            Child.Size = Status.Size;
            if (!Request.NameMask.empty()) {
                Name = ApplyNameMask(Entry.Name, Request.NameMask, ++Counter, Source + "/", DosTimeOf(Status));
                Outcome.MaskedNames = true;
            }
        }
        Child.Target = Target + "/" + Name;
        Children.push_back(std::move(Child));
    }
    return Children;
}

bool TCopyJob::TransferChildren(const std::vector<TChild>& Children, TJobKind Way)
{
    bool Result = true;
    for (const TChild& Child : Children) {
        if (Child.Special) {
            Fail(SpecialFileText(Child.Source));
            Result = false;
            continue;
        }
        const bool Done = Way == jkCopy ? CopyEntry(Child.Source, Child.Target, Child.IsDirectory, Child.Size)
                                        : MoveEntry(Child.Source, Child.Target, Child.IsDirectory);
        if (!Done)
            Result = false;
    }
    return Result;
}

bool TCopyJob::CopyEntry(const std::string& Source, const std::string& Target, bool IsDirectory, std::uint64_t Size)
{
    Gate.Step(Source, Kind == jkCopy ? std::int64_t(BytesProcessed / 1024) + ItemsDone : ItemsDone);
    if (IsDirectory)
        return CopyDirectory(Source, Target);
    BytesProcessed += Size;
    const bool Copied = CopyFile(Source, Target, Size);
    if (Copied)
        Outcome.BytesCopied += Size;
    return Copied;
}

bool TCopyJob::CopyDirectory(const std::string& Source, const std::string& Target)
{
    bool Created = false;
    std::vector<TChild> Children;
    TFileStatus SourceStatus;
    try {
        SourceStatus = ReadFileStatus(Source);
        const TFileStatus TargetStatus = ReadFileStatus(Target);
        if (!TargetStatus.IsDirectory()) {
            // Owner access while the contents go in; the source's mode comes at the end.
            CreateDirectory(Target, 0700);
            Created = true;
        }
        Children = ChildrenOf(Source, Target);
    } catch (const EFileSystem& Error) {
        Fail(Error.Message());
        return false;
    }
    bool Result = TransferChildren(Children, jkCopy);
    if (Created) {
        try {
            SetFolderModeAndTime(Target, SourceStatus);
        } catch (const EFileSystem& Error) {
            Fail(Error.Message());
            Result = false;
        }
    }
    return Result;
}

bool TCopyJob::CopyFile(const std::string& Source, std::string Target, std::uint64_t Size)
{
    try {
        if (ReadFileStatus(Source).Type == TFileType::ftSpecial) {
            Fail(SpecialFileText(Source));
            return false;
        }
        bool Replace = false;
        if (ReadFileStatus(Target).Exists()) {
            switch (Policy.Decide(Target, IsSameFile(Source, Target), !SingleFile, TConflictQuestion::cqWithRename)) {
            case TConflictDecision::cdSkip: return false;
            case TConflictDecision::cdRename: Target = MakeCopyName(Target); break;
            case TConflictDecision::cdOverwrite: Replace = true; break;
            }
        }
        CopyData(Source, Target, Replace, Size);
        return true;
    } catch (const EFileSystem& Error) {
        Fail(Error.Message());
        return false;
    }
}

void TCopyJob::CopyData(const std::string& Source, const std::string& Target, bool Replace, std::uint64_t Size)
{
    const TCopyTarget Mode = Replace ? TCopyTarget::ctReplace : TCopyTarget::ctCreateNew;
    if (Size < ChunkSize) {
        CopyFileWithTimes(Source, Target, Mode, ChunkSize, {});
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
    CopyFileWithTimes(Source, Target, Mode, ChunkSize, [&](std::uint64_t BytesDone) {
        const std::int64_t Done = std::int64_t((BytesDone + ChunkSize - 1) / ChunkSize);
        const std::int64_t Elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - Started).count();
        Window.SetFileProgress(Done, "ETA: " + FormatClock(EstimateRemaining(Done, Blocks, Elapsed)));
        if (Kind == jkCopy)  // the main bar moves with the blocks, not only per file
            Window.SetPosition(std::int64_t((BytesProcessed - Size + BytesDone) / 1024) + ItemsDone);
        Gate.CheckAbort();
    });
}

bool TCopyJob::MoveEntry(const std::string& Source, const std::string& Target, bool IsDirectory)
{
    Gate.Step(Source, ItemsDone);
    return IsDirectory ? MoveDirectory(Source, Target) : MoveFile(Source, Target);
}

bool TCopyJob::MoveDirectory(const std::string& Source, const std::string& Target)
{
    bool Created = false;
    TFileStatus SourceStatus;
    std::vector<TChild> Children;
    try {
        SourceStatus = ReadFileStatus(Source);
        if (!ReadFileStatus(Target).IsDirectory()) {
            try {
                RenameNoReplace(Source, Target);
                return true;
            } catch (const EFileSystem&) {
                // Another device (or a refused rename): move the contents one by one.
            }
            CreateDirectory(Target, 0700);
            Created = true;
        }
        Children = ChildrenOf(Source, Target);
    } catch (const EFileSystem& Error) {
        Fail(Error.Message());
        return false;
    }
    bool Result = TransferChildren(Children, jkMove);
    try {
        if (Created)
            SetFolderModeAndTime(Target, SourceStatus);
        // Only an empty folder goes: whatever was skipped stays where it was.
        RemoveDirectory(Source);
    } catch (const EFileSystem& Error) {
        Fail(Error.Message());
        return false;
    }
    return Result;
}

bool TCopyJob::MoveFile(const std::string& Source, const std::string& Target)
{
    try {
        bool Replace = false;
        if (ReadFileStatus(Target).Exists()) {
            if (Policy.Decide(Target, IsSameFile(Source, Target), !SingleFile, TConflictQuestion::cqWithoutRename) ==
                TConflictDecision::cdSkip)
                return false;
            Replace = true;
        }
        try {
            if (Replace)
                RenameReplace(Source, Target);
            else
                RenameNoReplace(Source, Target);
            return true;
        } catch (const EFileSystem& Error) {
            if (Error.ErrorNumber != EXDEV)
                throw;
        }
        // Another device: the source goes only once its copy is complete and closed.
        const TFileStatus Status = ReadFileStatus(Source);
        if (Status.Type == TFileType::ftSpecial)
            throw EFileSystem(SpecialFileText(Source), EINVAL);
        CopyData(Source, Target, Replace, Status.Size);
        RemoveFile(Source);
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
    const std::string Verb = Recycle ? "Recycle" : "Delete";
    const std::string Location =
        Request.SourceDirectory.empty() ? "" : " from \"" + WithoutTrailingSlash(Request.SourceDirectory) + "\"";
    Gate.Window().SetMaximum(std::int64_t(Request.Items.size()));
    bool AllDirectories = false;
    bool FilesConfirmed = false;
    std::int64_t Done = 0;
    using enum TAnswer;
    for (std::size_t Index = Request.Items.size(); Index-- > 0;) {
        const TOperationItem& Item = Request.Items[Index];
        if (Item.IsDirectory && !AllDirectories) {
            const TAnswer Answer = Questions.Ask(TQuestionStyle::qsStandard,
                                                 Verb + " directory \"" + Item.Caption + "\" and all contents?",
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
            const std::string Message =
                Request.Items.size() == 1
                    ? Verb + " \"" + Item.Caption + "\"" + Location + "?"
                    : Verb + " " + std::to_string(Request.Items.size()) + " selected items" + Location + "?";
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
