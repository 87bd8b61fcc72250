#include "containers/ArchiveWrapper.h"

namespace tavrolin {

TArchiveWrapper::TArchiveWrapper(std::string ArchivePath) : ArchivePath(std::move(ArchivePath)) {}

TArchiveWrapper::~TArchiveWrapper() = default;

void TArchiveWrapper::MakeDirectory(const std::string&) {}

void TArchiveWrapper::BeginOperation(const TProgressCallback&)
{
    ErrorText.clear();
}

int TArchiveWrapper::ExecuteOperation(const TProgressCallback&)
{
    return 0;
}

void TArchiveWrapper::EndOperation() {}

bool TArchiveWrapper::RenameEntry(const std::string&, const std::string&)
{
    return false;
}

bool TArchiveWrapper::DeleteEntry(const std::string&, int)
{
    return false;
}

bool TArchiveWrapper::ExtractEntry(const std::string&, const std::string&, const TConfirmEntryEvent&, int)
{
    return false;
}

bool TArchiveWrapper::PutEntry(const std::string&, const std::string&, const TConfirmEntryEvent&, int)
{
    return false;
}

bool TArchiveWrapper::MoveOutEntry(const std::string& PathInside, const std::string& LocalDestination,
                                   const TConfirmEntryEvent& Confirm, int Kind)
{
    if (!Can(caMoveOut))
        return false;
    return ExtractEntry(PathInside, LocalDestination, Confirm, Kind) && DeleteEntry(PathInside, Kind);
}

}  // namespace tavrolin
