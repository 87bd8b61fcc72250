#include "containers/ArchiveWrapper.h"

#include "panels/FileListView.h"
#include "platform/Exceptions.h"

namespace tavrolin {

void TArchiveWrapper::ListDirectoryFromEntries(const std::string& PathInside, TFileListView& List) const
{
    std::string Prefix;
    auto Position = Entries.begin();
    if (!PathInside.empty() && PathInside != "/" && PathInside != "\\") {
        Prefix = PathInside;
        if (Prefix.back() == '\\')
            Prefix.back() = '/';
        if (Prefix.back() != '/')
            Prefix += '/';
        Position = Entries.find(Prefix);
        if (Position == Entries.end())
            throw Exception("Directory not found");
        ++Position;
    }
    List.BeginUpdate();
    struct TEndUpdate {
        TFileListView& List;
        ~TEndUpdate() { List.EndUpdate(); }
    } EndUpdate{List};
    // Entries is sorted byte-wise, so a folder's contents follow its own key directly.
    while (Position != Entries.end() && Position->first.compare(0, Prefix.size(), Prefix) == 0) {
        const TFindRecord& Record = Position->second;
        if (List.IncludeHiddenFiles() || (Record.Attributes & (faHidden | faSystem)) == 0)
            List.AddEntry(Record, false);
        const bool IsFolder = (Record.Attributes & faDirectory) != 0;
        const std::string Key = Position->first;
        ++Position;
        while (IsFolder && Position != Entries.end() && Position->first.compare(0, Key.size(), Key) == 0)
            ++Position;
    }
}

}  // namespace tavrolin
