// Container subcommands: the container code without windows.
//   extract LOCATION DEST [--overwrite=yes|no|rename]   an entry (or the whole root) into DEST
//   put FILE... LOCATION                                 local files and folders into a container
// LOCATION is "archive.zip/dir/name", "archive.rar/dir" or "ftp://user:password@host:port/path".
// A location that needs a password prompt fails instead of waiting.
#include "BenchCommand.h"

#include "containers/ContainerOpener.h"
#include "panels/DirectoryViewUtils.h"
#include "panels/FileListModel.h"
#include "panels/OverwritePolicy.h"
#include "platform/AtomicFile.h"
#include "platform/DirectoryListing.h"
#include "platform/FileSystem.h"

#include <QElapsedTimer>

#include <cstdio>

namespace tavrolin::bench {
namespace {

enum class TOverwrite { Yes, No, Rename };

TContainerLocation RequireContainer(const std::string& Text)
{
    const TContainerLocation Location = ContainerLocationOf(Text);
    if (Location.Kind == TContainerKind::None)
        throw Exception("\"" + Text + "\" is no ZIP, RAR or FTP location");
    return Location;
}

std::string Joined(const std::string& Inside, const std::string& Name)
{
    return Inside.empty() || Inside == "/" ? (Inside + Name) : WithTrailingSlash(Inside) + Name;
}

struct TCounts {
    std::int64_t Files = 0;
    std::int64_t Bytes = 0;
};

int Finish(const char* Verb, TArchiveWrapper& Container, int Failures, const TCounts& Counts, QElapsedTimer& Clock)
{
    std::fprintf(stderr, "%s: %lld files, %lld bytes, %.1f ms\n", Verb, static_cast<long long>(Counts.Files),
                 static_cast<long long>(Counts.Bytes), Clock.nsecsElapsed() / 1e6);
    if (Failures > 0) {
        std::fprintf(stderr, "%s: %d file%s failed: %s\n", Verb, Failures, Failures == 1 ? "" : "s",
                     Container.ErrorText.c_str());
        return 1;
    }
    return 0;
}

int RunExtract(const std::vector<std::string>& Arguments)
{
    std::vector<std::string> Words;
    TOverwrite Overwrite = TOverwrite::No;
    for (const std::string& Word : Arguments) {
        if (Word == "--overwrite=yes")
            Overwrite = TOverwrite::Yes;
        else if (Word == "--overwrite=no")
            Overwrite = TOverwrite::No;
        else if (Word == "--overwrite=rename")
            Overwrite = TOverwrite::Rename;
        else if (Word.rfind("--", 0) == 0)
            throw Exception("unexpected argument \"" + Word + "\"");
        else
            Words.push_back(Word);
    }
    if (Words.size() != 2)
        throw Exception("usage: extract LOCATION DEST [--overwrite=yes|no|rename]");
    QElapsedTimer Clock;
    Clock.start();
    TContainerLocation Location = RequireContainer(Words[0]);
    const std::string Destination = WithTrailingSlash(AbsolutePath(Words[1], CurrentDirectory()));
    CreateFolderPath(Destination, 0777);

    // The entry's kind comes from a listing of its folder; the root extracts every row.
    const std::string Inside = RemoveTrailingDelimiter(Location.InsidePath);
    const bool WholeRoot = Inside.empty() || Inside == "/";
    const std::string Name = WholeRoot ? std::string() : ExtractFileName(Inside);
    const std::string Folder = WholeRoot ? Inside : Inside.substr(0, Inside.size() - Name.size());
    Location.InsidePath = Folder;
    std::unique_ptr<TArchiveWrapper> Container;
    TFileListModel Model;
    Model.IncludeHiddenFiles = true;
    ListContainerLocation(Location, Model, Container);

    TCounts Counts;
    const TConfirmEntryEvent Confirm = [&](std::string& Target, bool AllowRename, std::int64_t Size) {
        if (ReadFileStatus(Target).Exists()) {
            if (Overwrite == TOverwrite::No)
                return false;
            if (Overwrite == TOverwrite::Rename && AllowRename)
                Target = MakeCopyName(Target);
        }
        ++Counts.Files;
        Counts.Bytes += Size > 0 ? Size : 0;
        return true;
    };
    TContainerBatch Batch(*Container, {});
    bool Found = false;
    for (int Row = 0; Row < Model.Count(); ++Row) {
        const TFileEntry& Entry = *Model.Entry(Row);
        if (Entry.Kind == ekParent || (!WholeRoot && Entry.Name != Name))
            continue;
        Found = true;
        Container->ExtractEntry(Joined(Folder, Entry.Name), Destination + Entry.Name, Confirm,
                                Entry.Kind == ekFile ? ckFile : ckDirectory);
    }
    if (!Found && !WholeRoot)
        throw Exception("\"" + Name + "\" not found");
    const int Failures = Container->ExecuteOperation({});
    return Finish("extract", *Container, Failures, Counts, Clock);
}

int RunPut(const std::vector<std::string>& Arguments)
{
    if (Arguments.size() < 2)
        throw Exception("usage: put FILE... LOCATION");
    QElapsedTimer Clock;
    Clock.start();
    const TContainerLocation Location = RequireContainer(Arguments.back());
    std::unique_ptr<TArchiveWrapper> Container;
    TFileListModel Model;
    Model.IncludeHiddenFiles = true;
    ListContainerLocation(Location, Model, Container);
    if (!Container->Can(caPut))
        throw Exception("\"" + ShownContainerPrefix(Location) + "\" cannot take files");

    TCounts Counts;
    const TConfirmEntryEvent Confirm = [&Counts](std::string&, bool, std::int64_t Size) {
        ++Counts.Files;
        Counts.Bytes += Size > 0 ? Size : 0;
        return true;
    };
    TContainerBatch Batch(*Container, {});
    for (size_t Index = 0; Index + 1 < Arguments.size(); ++Index) {
        const std::string Local = RemoveTrailingDelimiter(AbsolutePath(Arguments[Index], CurrentDirectory()));
        if (!IsExistingPath(Local))
            throw Exception("\"" + Arguments[Index] + "\" not found");
        Container->PutEntry(Local, Joined(Location.InsidePath, ExtractFileName(Local)), Confirm,
                            IsDirectoryPath(Local) ? ckDirectory : ckFile);
    }
    const int Failures = Container->ExecuteOperation({});
    return Finish("put", *Container, Failures, Counts, Clock);
}

const TBenchCommandRegistrar ExtractCommand("extract", "LOCATION DEST [--overwrite=yes|no|rename]", RunExtract);
const TBenchCommandRegistrar PutCommand("put", "FILE... LOCATION", RunPut);

}  // namespace
}  // namespace tavrolin::bench
