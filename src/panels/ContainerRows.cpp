#include "panels/ContainerRows.h"

#include "panels/DirectoryViewUtils.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/TextTable.h"

namespace tavrolin {

std::string ExtractContainerRow(TArchiveWrapper& Container, const std::string& PathInside, const std::string& Folder,
                                std::string& LastFile, const TProgressCallback& Progress)
{
    if (Folder.empty())
        throw Exception(ProgramMessage("SNoPrivateTemp"));
    if (!LastFile.empty()) {
        try {
            RemoveFile(LastFile);
        } catch (const Exception&) {
        }
        LastFile.clear();
    }
    CreateFolderPath(Folder);
    const std::string Name = ExtractFileName(PathInside);
    if (Name.empty() || Name == "." || Name == "..")
        throw Exception(ProgramMessage("SDirectoryNotFound"));
    const std::string Target = WithTrailingSlash(Folder) + Name;
    TContainerBatch Batch(Container, Progress);
    if (!Container.ExtractEntry(PathInside, Target, {}, ckFile))
        throw Exception(ProgramMessage("SNotFoundIn", {PathInside, Container.ArchivePath}));
    if (Container.ExecuteOperation(Progress) > 0 || !ReadFileStatus(Target).Exists())
        throw Exception(Container.ErrorText.empty() ? ProgramMessage("SNotExtracted", {Name}) : Container.ErrorText);
    LastFile = Target;
    return Target;
}

}  // namespace tavrolin
