#include "containers/ArchiveWrapper.h"

#include "panels/FileListModel.h"
#include "platform/Exceptions.h"

namespace tavrolin {

void TArchiveWrapper::ListDirectoryFromEntries(const std::string& PathInside, TFileListModel& List) const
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
        TFileListModel& List;
        ~TEndUpdate() { List.EndUpdate(); }
    } EndUpdate{List};
    // Entries is sorted byte-wise, so a folder's contents follow its own key directly.
    while (Position != Entries.end() && Position->first.compare(0, Prefix.size(), Prefix) == 0) {
        const TFindRecord& Record = Position->second;
        if (List.IncludeHiddenFiles || (Record.Attributes & (faHidden | faSystem)) == 0)
            List.AddEntry(Record, false);
        const std::string& Key = Position->first;
        if (!Key.empty() && Key.back() == '/') {
            // Skip the folder's whole subtree at once: every key below "a/" sorts before "a0".
            std::string End = Key;
            End.back() = char('/' + 1);
            Position = Entries.lower_bound(End);
        } else {
            ++Position;
        }
    }
}

}  // namespace tavrolin
