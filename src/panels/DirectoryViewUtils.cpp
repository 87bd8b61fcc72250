#include "panels/DirectoryViewUtils.h"

#include "panels/ColumnTexts.h"
#include "platform/FileAssociations.h"
#include "platform/FileSystem.h"
#include "ui/ProgramTexts.h"

#include <algorithm>

namespace tavrolin {

bool IsPathDelimiter(char Character)
{
    return Character == '/' || Character == '\\';
}

std::string AddTrailingDelimiter(std::string_view Path)
{
    std::string Result(Path);
    if (!Result.empty() && !IsPathDelimiter(Result.back()))
        Result += '/';
    return Result;
}

std::string WithTrailingSlash(std::string_view Path)
{
    std::string Result(Path);
    if (!Result.empty() && Result.back() != '/')
        Result += '/';
    return Result;
}

std::string RemoveTrailingDelimiter(std::string_view Path)
{
    if (Path.size() >= 2 && IsPathDelimiter(Path.back()))
        Path.remove_suffix(1);
    return std::string(Path);
}

std::string ExtractFileName(std::string_view Path)
{
    const size_t Last = Path.find_last_of("/\\");
    return std::string(Last == std::string_view::npos ? Path : Path.substr(Last + 1));
}

std::string ExtractFileDir(std::string_view Path)
{
    const size_t Last = Path.find_last_of("/\\");
    if (Last == std::string_view::npos)
        return std::string();
    if (Last == 0)
        return "/";
    return std::string(Path.substr(0, Last));
}

std::string ParentPath(std::string_view Path)
{
    std::string Folder = RemoveTrailingDelimiter(Path);
    if (Folder.size() <= 1)
        return std::string();
    return ExtractFileDir(Folder);
}

std::string ExpandPath(std::string_view Text, std::string_view Base)
{
    // The panel also takes "\" as a separator; the resolving itself is the file system's.
    std::string Path(Text), Folder(Base);
    std::replace(Path.begin(), Path.end(), '\\', '/');
    std::replace(Folder.begin(), Folder.end(), '\\', '/');
    return AbsolutePath(Path, Folder);
}

bool MatchesWildcard(std::string_view Text, std::string_view Pattern)
{
    // Greedy matching with one back-tracking point: the last "*" seen.
    size_t T = 0, P = 0;
    size_t StarP = std::string_view::npos, StarT = 0;
    while (T < Text.size()) {
        if (P < Pattern.size() && (Pattern[P] == '?' || Pattern[P] == Text[T])) {
            ++T;
            ++P;
        } else if (P < Pattern.size() && Pattern[P] == '*') {
            StarP = P++;
            StarT = T;
        } else if (StarP != std::string_view::npos) {
            P = StarP + 1;
            T = ++StarT;
        } else {
            return false;
        }
    }
    while (P < Pattern.size() && Pattern[P] == '*')
        ++P;
    return P == Pattern.size();
}

std::string UpperCaseText(std::string_view Text)
{
    std::string Result(Text);
    for (char& Character : Result)
        if (Character >= 'a' && Character <= 'z')
            Character = char(Character - 'a' + 'A');
    return Result;
}

namespace {

constexpr std::pair<std::string_view, TContainerKind> ArchiveMarkers[] = {
    {".ZIP", TContainerKind::ZIP},          {".RAR", TContainerKind::RAR},         {".TAR", TContainerKind::Archive},
    {".TAR.GZ", TContainerKind::Archive},   {".TGZ", TContainerKind::Archive},     {".TAR.BZ2", TContainerKind::Archive},
    {".TBZ2", TContainerKind::Archive},     {".TAR.XZ", TContainerKind::Archive},  {".TXZ", TContainerKind::Archive},
    {".TAR.ZST", TContainerKind::Archive},  {".7Z", TContainerKind::Archive},      {".ISO", TContainerKind::Archive},
    {".CPIO", TContainerKind::Archive},     {".DEB", TContainerKind::Archive},
};

// The archive part of Location through the last Marker (".ZIP"), when that marker ends
// the text or is followed by a delimiter.
bool SplitArchive(std::string_view Location, std::string_view Upper, std::string_view Marker,
                  TContainerLocation& Result)
{
    size_t Found = Upper.rfind(Marker);
    while (Found != std::string_view::npos) {
        const size_t End = Found + Marker.size();
        if (End == Upper.size() || IsPathDelimiter(Upper[End])) {
            Result.ArchivePath = std::string(Location.substr(0, End));
            Result.InsidePath = End == Location.size() ? std::string() : std::string(Location.substr(End + 1));
            return true;
        }
        if (Found == 0)
            break;
        Found = Upper.rfind(Marker, Found - 1);
    }
    return false;
}

}  // namespace

TContainerLocation ParseContainerLocation(std::string_view Location,
                                          const std::function<bool(const std::string&)>& IsFile,
                                          const TContentKind& KindOfContent)
{
    TContainerLocation Result;
    const std::string Upper = UpperCaseText(Location);
    if (Upper.rfind("FTP://", 0) == 0) {
        std::string Text(Location);
        size_t From = 6;
        const size_t Colon = Text.find(':', 6);
        if (Colon != std::string::npos) {
            const size_t At = Text.find('@', Colon);
            if (At != std::string::npos)
                From = At;
        }
        std::replace(Text.begin() + std::ptrdiff_t(From), Text.end(), '\\', '/');
        const size_t Slash = Text.find('/', From);
        Result.Kind = TContainerKind::FTP;
        Result.ArchivePath = Text.substr(0, Slash);
        Result.InsidePath = Slash == std::string::npos ? std::string() : Text.substr(Slash);
        return Result;
    }
    // The marker that ends last wins.
    for (auto [Marker, Kind] : ArchiveMarkers) {
        TContainerLocation Candidate;
        if (SplitArchive(Location, Upper, Marker, Candidate) &&
            (Result.Kind == TContainerKind::None || Candidate.ArchivePath.size() > Result.ArchivePath.size()) &&
            IsFile(Candidate.ArchivePath)) {
            Candidate.Kind = Kind;
            Result = Candidate;
        }
    }
    if (Result.Kind != TContainerKind::None || !KindOfContent)
        return Result;
    // Only one part of a path can be a file: nothing exists below it.
    for (size_t Slash = Location.find('/', 1); Slash != std::string_view::npos; Slash = Location.find('/', Slash + 1)) {
        const std::string File(Location.substr(0, Slash));
        if (!IsFile(File))
            continue;
        const TContainerKind Kind = KindOfContent(File);
        if (Kind != TContainerKind::None && Kind != TContainerKind::FTP) {
            Result.Kind = Kind;
            Result.ArchivePath = File;
            Result.InsidePath = std::string(Location.substr(Slash + 1));
            Result.ByContent = true;
        }
        break;
    }
    return Result;
}

bool HasArchiveMarker(std::string_view Name)
{
    const std::string Upper = UpperCaseText(Name);
    for (const auto& Marker : ArchiveMarkers)
        if (Upper.size() > Marker.first.size() &&
            Upper.compare(Upper.size() - Marker.first.size(), Marker.first.size(), Marker.first) == 0)
            return true;
    return false;
}

bool NameSaysNothing(std::string_view Name)
{
    const size_t Dot = Name.rfind('.');
    if (Dot == std::string_view::npos || Dot == 0 || Dot + 1 == Name.size())
        return true;
    static const std::string_view Unspecific[] = {
        "application/gzip", "application/x-bzip", "application/x-bzip2", "application/x-xz",
        "application/zstd", "application/x-raw-disk-image", "application/x-trash",
    };
    const std::string Type = MimeTypeForExtension(std::string(Name.substr(Dot)));
    return Type.empty() || std::find(std::begin(Unspecific), std::end(Unspecific), Type) != std::end(Unspecific);
}

std::string ContainerLocationText(const TContainerLocation& Location)
{
    const std::string& Inside = Location.InsidePath;
    if (Inside.empty() || (Location.ByContent && Inside == "/"))
        return Location.ArchivePath + (Location.ByContent ? "/" : "");
    return Location.ArchivePath + (IsPathDelimiter(Inside[0]) ? "" : "/") + RemoveTrailingDelimiter(Inside);
}

QString SelectionLabelText(int64_t Count, uint64_t Size, const QString& Separator)
{
    if (Count <= 0)
        return QString();
    const QString Plural = Count == 1 ? QString() : QStringLiteral("s");
    if (Size > 0) {
        QString Text = QLatin1Char(' ') + GroupThousands(Size, Separator) + ProgramText("SBytes");
        if (Size >= 1024)
            Text += QStringLiteral(" (") + SizeText(Size, Separator) + QLatin1Char(')');
        return ProgramText("SSelectedBytes", {Text, QString::number(Count), Plural});
    }
    return QLatin1Char(' ') + ProgramText("SSelectedItems", {QString::number(Count), Plural});
}

void PushHistory(std::vector<std::string>& History, const std::string& Location, size_t Limit)
{
    History.erase(std::remove(History.begin(), History.end(), Location), History.end());
    History.insert(History.begin(), Location);
    if (History.size() > Limit)
        History.resize(Limit);
}

}  // namespace tavrolin
