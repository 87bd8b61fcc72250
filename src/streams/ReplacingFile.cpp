#include "streams/ReplacingFile.h"

#include "platform/FileRemoval.h"
#include "platform/FileSystem.h"
#include "platform/TextTable.h"
#include "streams/BufStream.h"

#include <random>

namespace tavrolin {

TReplacingFile::TReplacingFile(const std::string& FileName) : Target(FileName)
{
    TFileStatus Status = ReadFileStatus(Target);
    if (Status.Type == TFileType::ftSymlink) {
        const std::string Resolved = CanonicalPath(FileName);
        if (!Resolved.empty()) {
            Target = Resolved;
            Status = ReadFileStatus(Target);
        }
    }
    if (Status.Type != TFileType::ftMissing && Status.Type != TFileType::ftRegular) {
        Buffered = OpenBufferedFile(Target, true);
        return;
    }
    Replacing = Status.Exists();
    KeptMode = Status.Mode;
    Temporary = Target + ".partial-" + std::to_string(std::random_device()());
    try {
        WriteNewFile(Temporary, {}, Replacing ? 0600 : 0666);
    } catch (const EFileSystem& Error) {
        Temporary.clear();
        throw EInOutError(ProgramMessage("SErrorOpeningFile", {Target, SystemErrorText(Error.ErrorNumber)}));
    }
    try {
        auto Opened = std::make_unique<TFileStream>(Temporary, faRead | faWrite | faShareRead);
        Buffered = new TBufferedStream(0, Opened.get(), TBufferedStream::DefaultBufferSize);
        File = Opened.release();
    } catch (...) {
        Discard();
        throw;
    }
}

TReplacingFile::~TReplacingFile()
{
    TFilterStream::FreeChain(Buffered);
    Discard();
}

void TReplacingFile::Commit()
{
    Buffered->Finish();
    if (Temporary.empty())
        return;
    if (Replacing) {
        File->Flush();
        SetPermissions(Temporary, KeptMode);
    }
    TFilterStream::FreeChain(Buffered);
    Buffered = nullptr;
    RenameReplace(Temporary, Target);
    Temporary.clear();
}

void TReplacingFile::Discard()
{
    if (Temporary.empty())
        return;
    try {
        RemoveFile(Temporary);
    } catch (const std::exception&) {
        // The failure that brought us here is the one to report.
    }
    Temporary.clear();
}

}  // namespace tavrolin
