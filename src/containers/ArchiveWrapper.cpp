#include "containers/ArchiveWrapper.h"

#include "panels/DirectoryViewUtils.h"
#include "panels/FileListModel.h"
#include "platform/Exceptions.h"
#include "platform/TextTable.h"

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
            throw Exception(ProgramMessage("SDirectoryNotFound"));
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

std::string TArchiveWrapper::LastPathPart(const std::string& Key)
{
    const size_t End = Key.size() - (!Key.empty() && Key.back() == '/' ? 1 : 0);
    const size_t Slash = End == 0 ? std::string::npos : Key.rfind('/', End - 1);
    const size_t Start = Slash == std::string::npos ? 0 : Slash + 1;
    return Key.substr(Start, End - Start);
}

void TArchiveWrapper::AddMissingFolders()
{
    // Folders that have members but no record of their own; sorted keys let each folder
    // be compared with the previous key's folder only.
    std::vector<std::string> Missing;
    std::string_view Previous;
    for (const auto& [Key, Record] : Entries) {
        const size_t Slash = Key.rfind('/', Key.size() - (Key.back() == '/' && Key.size() >= 2 ? 2 : 1));
        if (Slash == std::string::npos)
            continue;
        const std::string_view Folder(Key.data(), Slash + 1);
        if (Previous.size() >= Folder.size() && Previous.compare(0, Folder.size(), Folder) == 0)
            continue;
        size_t Common = 0;
        while (Common < Folder.size() && Common < Previous.size() && Folder[Common] == Previous[Common])
            ++Common;
        for (size_t Part = Folder.find('/', 0); Part != std::string_view::npos; Part = Folder.find('/', Part + 1))
            if (Part + 1 > Common)
                Missing.emplace_back(Folder.substr(0, Part + 1));
        Previous = Folder;
    }
    for (const std::string& Key : Missing) {
        TFindRecord Record;
        Record.Name = LastPathPart(Key);
        Record.Attributes = faDirectory | (Record.Name[0] == '.' ? std::uint32_t(faHidden) : 0u);
        Entries.emplace(Key, std::move(Record));
    }
}

bool TArchiveWrapper::PlanExtraction(const std::string& PathInside, const std::string& LocalDestination,
                                     const TConfirmEntryEvent& Confirm, int Kind,
                                     const TExtractionVisitor& Visit) const
{
    auto Found = Kind == ckDirectory ? Entries.end() : Entries.find(PathInside);
    if (Found == Entries.end())
        Found = Entries.find(WithTrailingSlash(PathInside));
    if (Found == Entries.end())
        return false;
    const std::string Destination = RemoveTrailingDelimiter(LocalDestination);
    if (Found->first.back() != '/') {
        std::string Target = Destination;
        if (Confirm && !Confirm(Target, true, Found->second.Size))
            return false;
        Visit(Found, ExtractFileDir(Target), ExtractFileName(Target));
        return true;
    }
    // The folder that holds the destination is the root, so a link in place of the
    // folder itself is never followed.
    const std::string Root = ExtractFileDir(Destination);
    const std::string Top = ExtractFileName(Destination);
    const std::string& Prefix = Found->first;
    Visit(Found, Root, Top);
    for (auto Next = std::next(Found); Next != Entries.end() && Next->first.compare(0, Prefix.size(), Prefix) == 0;
         ++Next) {
        std::string Relative = RemoveTrailingDelimiter(Next->first.substr(Prefix.size()));
        if (Next->first.back() != '/' && Confirm) {
            std::string Target = Destination + "/" + Relative;
            if (!Confirm(Target, true, Next->second.Size))
                continue;
            const size_t Slash = Relative.rfind('/');
            Relative = (Slash == std::string::npos ? std::string() : Relative.substr(0, Slash + 1)) +
                       ExtractFileName(Target);
        }
        Visit(Next, Root, Top + "/" + Relative);
    }
    return true;
}

}  // namespace tavrolin
