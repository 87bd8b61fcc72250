#include "panels/FileOperations.h"

#include "panels/DirectoryViewUtils.h"
#include "panels/NameMask.h"
#include "platform/DirectoryListing.h"
#include "platform/FileSystem.h"
#include "ui/ProgramTexts.h"

#include <algorithm>

namespace tavrolin {

namespace {

void ReportFailures(TOperationQuestions& Questions, const TOperationOutcome& Outcome, const std::string& Verb)
{
    if (Outcome.Failures > 0)
        Questions.Inform(TReportKind::rkInformation, FailureReport(Outcome.Failures, Verb, Outcome.LastErrorText));
}

// Adds what one accepted entry brought: the bytes the container confirmed, else the
// listed size of a file; a folder without confirmed bytes leaves the total unknown.
void CountTransferred(TContainerOutcome& Outcome, std::int64_t ConfirmedBytes, const TOperationItem& Item)
{
    if (ConfirmedBytes >= 0)
        Outcome.BytesCopied += std::uint64_t(ConfirmedBytes);
    else if (!Item.IsDirectory)
        Outcome.BytesCopied += Item.Size;
    else
        Outcome.KnownSize = false;
}

// Removes Folder and the folders below it that hold nothing any more.
bool RemoveEmptyFolders(const std::string& Folder)
{
    bool Empty = true;
    for (const TFolderEntry& Entry : ReadFolderEntries(Folder))
        if (Entry.Type != TFileType::ftDirectory || !RemoveEmptyFolders(Folder + "/" + Entry.Name))
            Empty = false;
    if (!Empty)
        return false;
    try {
        RemoveDirectory(Folder);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace

TDestination ParseDestination(const std::string& Text, const std::string& BaseDirectory, bool ItemsCarryFullPaths)
{
    std::string Path = Text;
    std::replace(Path.begin(), Path.end(), '\\', '/');
    TDestination Destination;
    if (!ItemsCarryFullPaths && !IsDirectoryPath(AbsolutePath(Path, BaseDirectory))) {
        const std::size_t Slash = Path.rfind('/');
        Destination.NameMask = Slash == std::string::npos ? Path : Path.substr(Slash + 1);
        if (!Destination.NameMask.empty())
            Path = Slash == std::string::npos ? BaseDirectory : Path.substr(0, Slash + 1);
    }
    Destination.Directory = WithTrailingSlash(AbsolutePath(Path, BaseDirectory));
    if (!IsDirectoryPath(Destination.Directory))
        throw Exception(ProgramText("SDestinationNotFound").toStdString());
    return Destination;
}

TOperationOutcome RunLocalTransfer(TCopyJob::TJobKind Kind, TOperationRequest Request, TOperationQuestions& Questions,
                                   TOperationProgress& Progress, TOverwriteMode& Mode)
{
    TCopyJob Job(Kind, std::move(Request), Questions, Progress);
    struct TKeepMode {
        TCopyJob& Job;
        TOverwriteMode& Mode;
        TCopyJob::TJobKind Kind;
        ~TKeepMode() { if (Kind == TCopyJob::jkCopy) Mode = Job.OverwriteMode(); }
    } KeepMode{Job, Mode, Kind};
    TOperationOutcome Outcome = Job.Run();
    ReportFailures(Questions, Outcome, Kind == TCopyJob::jkCopy ? "copied" : "moved");
    return Outcome;
}

TOperationOutcome RunDelete(TOperationRequest Request, bool Recycle, TOperationQuestions& Questions,
                            TOperationProgress& Progress)
{
    TDeleteJob Job(std::move(Request), Recycle, Questions, Progress);
    TOperationOutcome Outcome = Job.Run();
    if (Outcome.Failures > 0)
        Questions.Inform(TReportKind::rkInformation,
                         FailedFilesText(Outcome.Failures, "deleted") + Outcome.LastErrorText);
    return Outcome;
}

void TContainerConfirmation::Accept(std::int64_t Size)
{
    Gate.Window().SetPosition(++Steps);
    if (Size < 0 || ConfirmedBytes < 0)
        ConfirmedBytes = -1;
    else
        ConfirmedBytes += Size;
}

bool TContainerConfirmation::ConfirmExtract(std::string& Destination, bool AllowRename, std::int64_t Size)
{
    Gate.Step(Destination, -1, true);
    if (Policy.Mode != owOverwriteAll && ReadFileStatus(Destination).Exists()) {
        const TConflictDecision Decision =
            Policy.Decide(Destination, false, true,
                          AllowRename ? TConflictQuestion::cqWithRename : TConflictQuestion::cqWithoutRename);
        if (Decision == TConflictDecision::cdSkip)
            return false;
        if (Decision == TConflictDecision::cdRename)
            Destination = MakeCopyName(Destination);
    }
    Accept(Size);
    return true;
}

bool TContainerConfirmation::ConfirmPut(const std::string& Destination, bool Exists, std::int64_t Size)
{
    Gate.Step(Destination, -1, true);
    if (Exists && Policy.Mode != owOverwriteAll &&
        Policy.Decide(Destination, false, true, TConflictQuestion::cqWithoutRename) == TConflictDecision::cdSkip)
        return false;
    Accept(Size);
    return true;
}

TConfirmEntryEvent TContainerConfirmation::ExtractEvent()
{
    return [this](std::string& Name, bool Flag, std::int64_t Size) { return ConfirmExtract(Name, Flag, Size); };
}

TConfirmEntryEvent TContainerConfirmation::PutEvent()
{
    return [this](std::string& Name, bool Flag, std::int64_t Size) { return ConfirmPut(Name, Flag, Size); };
}

TProgressCallback TContainerConfirmation::KeepAlive()
{
    return [this] { Gate.CheckAbort(); };
}

TProgressCallback TContainerConfirmation::Step()
{
    return [this] {
        Gate.CheckAbort();
        Gate.Window().SetPosition(++Steps);
    };
}

TContainerOutcome TransferOutOfContainer(TArchiveWrapper& Container, bool Move, TOperationRequest Request,
                                         TOperationQuestions& Questions, TOperationProgress& Progress,
                                         TOverwriteMode& Mode)
{
    TContainerOutcome Outcome;
    Outcome.Succeeded.assign(Request.Items.size(), false);
    TStopwatch Stopwatch;
    TOverwritePolicy Policy(Questions, &Stopwatch);
    TProgressGate Gate(Progress);
    TContainerConfirmation Confirmation(Policy, Gate);
    Progress.SetMaximum(std::int64_t(Request.Items.size()));
    Stopwatch.StartStopwatch();
    {
        TContainerBatch Batch(Container, Confirmation.KeepAlive());
        int MaskCounter = 0;
        const std::size_t Count = Request.Items.size();
        for (std::size_t Step = 0; Step < Count; ++Step) {
            // A move removes rows, so it goes from the last row up.
            const std::size_t Index = Move ? Count - 1 - Step : Step;
            const TOperationItem& Item = Request.Items[Index];
            Confirmation.ConfirmedBytes = 0;
            std::string Target = Request.DestinationDirectory + Item.Caption;
            if (!Item.IsDirectory && !Request.NameMask.empty()) {
                Target = Request.DestinationDirectory +
                         ApplyNameMask(Item.Caption, Request.NameMask, ++MaskCounter, "", Item.FileTime);
                Outcome.MaskedNames = true;
            }
            const std::string Inside = Request.SourceDirectory + Item.Caption;
            const int Kind = Item.IsDirectory ? ckDirectory : ckFile;
            const bool Accepted = Move ? Container.MoveOutEntry(Inside, Target, Confirmation.ExtractEvent(), Kind)
                                       : Container.ExtractEntry(Inside, Target, Confirmation.ExtractEvent(), Kind);
            if (!Accepted)
                continue;
            Outcome.Succeeded[Index] = true;
            CountTransferred(Outcome, Confirmation.ConfirmedBytes, Item);
        }
        Progress.SetPosition(0);
        Progress.SetLabel("");
        Confirmation.Steps = 0;
        Outcome.Failures = Container.ExecuteOperation(Confirmation.Step());
        Outcome.LastErrorText = Container.ErrorText;
    }
    Outcome.ElapsedMs = Stopwatch.StopStopwatch();
    Mode = Policy.Mode;
    ReportFailures(Questions, Outcome, Move ? "moved" : "copied");
    return Outcome;
}

TContainerOutcome TransferIntoContainer(TArchiveWrapper& Container, const std::string& PathInside, bool Move,
                                        TOperationRequest Request, TOperationQuestions& Questions,
                                        TOperationProgress& Progress, TOverwriteMode& Mode)
{
    const std::string Inside = WithTrailingSlash(PathInside);
    const std::size_t Count = Request.Items.size();
    const std::string Question =
        ProgramText(Move ? "SMoveItems" : "SCopyItems",
                    {QString::number(Count), QString::fromLatin1(PluralSuffix(std::int64_t(Count)))})
            .toStdString() +
        "\n" + ProgramText("SDestination").toStdString() + " " + Container.ArchivePath + Inside;
    if (Questions.Ask(TQuestionStyle::qsStandard, Question, {TAnswer::anOK, TAnswer::anCancel}) != TAnswer::anOK)
        throw EAbort();

    TContainerOutcome Outcome;
    Outcome.Succeeded.assign(Count, false);
    TStopwatch Stopwatch;
    TOverwritePolicy Policy(Questions, &Stopwatch);
    TProgressGate Gate(Progress);
    TContainerConfirmation Confirmation(Policy, Gate);
    Progress.SetMaximum(std::int64_t(Count));
    {
        TContainerBatch Batch(Container, Confirmation.KeepAlive());
        Stopwatch.StartStopwatch();
        for (std::size_t Index = Count; Index-- > 0;) {
            const TOperationItem& Item = Request.Items[Index];
            Confirmation.ConfirmedBytes = 0;
            const std::string Local = Request.SourceDirectory + Item.Caption;
            if (!Container.PutEntry(Local, Inside + Item.Caption, Confirmation.PutEvent(),
                                    Item.IsDirectory ? ckDirectory : ckFile))
                continue;
            Outcome.Succeeded[Index] = true;
            CountTransferred(Outcome, Confirmation.ConfirmedBytes, Item);
        }
        Progress.SetPosition(0);
        Confirmation.Steps = 0;
        Outcome.Failures = Container.ExecuteOperation(Confirmation.Step());
        Outcome.LastErrorText = Container.ErrorText;
        // A move deletes exactly the local files the container stored: a file skipped at
        // a question, or one that failed, stays with the folders that hold it.
        if (Move) {
            for (const std::string& Path : Container.StoredFiles) {
                try {
                    RemoveFile(Path);
                } catch (const Exception& Error) {
                    ++Outcome.Failures;
                    Outcome.LastErrorText = Error.Message();
                }
            }
            for (std::size_t Index = 0; Index < Count; ++Index) {
                const std::string Local = Request.SourceDirectory + Request.Items[Index].Caption;
                if (Request.Items[Index].IsDirectory && Outcome.Succeeded[Index])
                    RemoveEmptyFolders(Local);
                if (ReadFileStatus(Local).Exists())
                    Outcome.Succeeded[Index] = false;
            }
        }
    }
    Outcome.ElapsedMs = Stopwatch.StopStopwatch();
    Mode = Policy.Mode;
    if (Outcome.Failures > 0) {
        std::string Message = FailedFilesText(Outcome.Failures, Move ? "moved" : "copied");
        if (!Outcome.LastErrorText.empty())
            Message += ".\n" + Outcome.LastErrorText;
        Questions.Inform(TReportKind::rkError, Message);
    }
    return Outcome;
}

}  // namespace tavrolin
