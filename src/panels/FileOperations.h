#pragma once
// The file operations of a directory panel without the panel: the destination text,
// local copy, move and delete with their one failure report at the end, and the panel's
// side of the container batches (copy or move out of a container, copy or move into one).
// The panel (DirectoryViewOperations.cpp) collects the rows and calls these; so do the
// tests and the bench tool.

#include "containers/ArchiveWrapper.h"
#include "panels/CopyJob.h"

#include <string>

namespace tavrolin {

struct TDestination {
    std::string Directory;  // absolute, ends with "/"
    std::string NameMask;   // empty when the text named a folder
};

// Splits the answer of the destination prompt. Relative text is taken against
// BaseDirectory (the panel's folder); when the text does not name a folder, the part
// after its last separator is a name mask ("/backup/*.bak", "new.txt"). "\" counts as a
// separator too. Raises "Destination directory not found".
TDestination ParseDestination(const std::string& Text, const std::string& BaseDirectory, bool ItemsCarryFullPaths);

// A local copy or move: runs the job and shows "%d file%s could not be copied" (or
// moved) with the last error text when files failed. Mode is the panel's answer mode,
// reset for a copy and left as the copy's answers made it.
TOperationOutcome RunLocalTransfer(TCopyJob::TJobKind Kind, TOperationRequest Request, TOperationQuestions& Questions,
                                   TOperationProgress& Progress, TOverwriteMode& Mode);

// Delete or recycle, with its questions and "%d file%s could not be deleted".
TOperationOutcome RunDelete(TOperationRequest Request, bool Recycle, TOperationQuestions& Questions,
                            TOperationProgress& Progress);

// The confirmation callbacks a container calls before it writes a file.
class TContainerConfirmation {
public:
    TContainerConfirmation(TOverwritePolicy& Policy, TProgressGate& Gate) : Policy(Policy), Gate(Gate) {}

    std::int64_t ConfirmedBytes = 0;  // negative once a size was unknown
    std::int64_t Steps = 0;           // position of the main bar

    bool ConfirmExtract(std::string& Destination, bool AllowRename, std::int64_t Size);
    bool ConfirmPut(const std::string& Destination, bool Exists, std::int64_t Size);
    TConfirmEntryEvent ExtractEvent();
    TConfirmEntryEvent PutEvent();
    // ProgressKeepAlive and ProgressStep of the batch protocol.
    TProgressCallback KeepAlive();
    TProgressCallback Step();

private:
    void Accept(std::int64_t Size);

    TOverwritePolicy& Policy;
    TProgressGate& Gate;
};

// Copy (or move, with caMoveOut) of rows out of a container. Request.SourceDirectory is
// the directory inside the container (empty or ending with "/"). The outcome's
// BytesCopied is only meaningful when KnownSize is left true.
struct TContainerOutcome : TOperationOutcome {
    bool KnownSize = true;
};
TContainerOutcome TransferOutOfContainer(TArchiveWrapper& Container, bool Move, TOperationRequest Request,
                                         TOperationQuestions& Questions, TOperationProgress& Progress,
                                         TOverwriteMode& Mode);

// Copy or move of local rows into Container under PathInside ("" or ending with "/").
// Asks for the OK first; false when the user said no. Request.SourceDirectory is the
// local folder of the rows.
TContainerOutcome TransferIntoContainer(TArchiveWrapper& Container, const std::string& PathInside, bool Move,
                                        TOperationRequest Request, TOperationQuestions& Questions,
                                        TOperationProgress& Progress, TOverwriteMode& Mode);

}  // namespace tavrolin
