#include "platform/Folders.h"

#include "platform/Exceptions.h"
#include "platform/TextTable.h"

#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrolin {

namespace {

std::string WithTrailingSlash(std::string Path)
{
    if (Path.empty() || Path.back() != '/')
        Path += '/';
    return Path;
}

bool IsPrivateFolderOfOurs(const std::string& Path)
{
    struct stat Status {};
    if (lstat(Path.c_str(), &Status) != 0)
        return false;
    return S_ISDIR(Status.st_mode) && Status.st_uid == geteuid() && (Status.st_mode & 077) == 0;
}

std::string SystemTempFolder()
{
    const char* Tmp = std::getenv("TMPDIR");
    if (Tmp && Tmp[0] == '/')
        return WithTrailingSlash(Tmp);
    return "/tmp/";
}

// Removes every entry of the open folder Fd, then closes it.
void RemoveContents(int Fd) noexcept
{
    DIR* Dir = fdopendir(Fd);
    if (!Dir) {
        close(Fd);
        return;
    }
    while (dirent* Entry = readdir(Dir)) {
        const std::string_view Name = Entry->d_name;
        if (Name == "." || Name == "..")
            continue;
        if (unlinkat(dirfd(Dir), Entry->d_name, 0) == 0)
            continue;
        const int Child = openat(dirfd(Dir), Entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (Child < 0)
            continue;
        RemoveContents(Child);
        unlinkat(dirfd(Dir), Entry->d_name, AT_REMOVEDIR);
    }
    closedir(Dir);
}

}  // namespace

std::string ProgramFolder()
{
    std::error_code Error;
    const std::filesystem::path Exe = std::filesystem::read_symlink("/proc/self/exe", Error);
    if (Error)
        return "/";
    return WithTrailingSlash(Exe.parent_path().string());
}

std::string InstalledDataFolder()
{
    // Installed under any prefix: PREFIX/bin/tavrolin reads PREFIX/share/tavrolin/.
    std::error_code Error;
    const std::filesystem::path Beside =
        std::filesystem::path(ProgramFolder()).parent_path().parent_path() / "share" / "tavrolin";
    if (std::filesystem::is_directory(Beside, Error))
        return WithTrailingSlash(Beside.lexically_normal().string());
    return "/usr/share/tavrolin/";
}

std::string DataFolderFor(const std::string& Name)
{
    struct stat Status {};
    const std::string Local = ProgramFolder();
    if (stat((Local + Name).c_str(), &Status) == 0)
        return Local;
    return InstalledDataFolder();
}

std::string UserRuntimeFolder()
{
    const char* Runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!Runtime || Runtime[0] != '/' || !IsPrivateFolderOfOurs(Runtime))
        return {};
    return WithTrailingSlash(Runtime);
}

std::string PrivateSocketFolder()
{
    std::string Folder = UserRuntimeFolder();
    if (!Folder.empty())
        return Folder;
    Folder = SystemTempFolder() + "tavrolin-" + std::to_string(CurrentUserId());
    if (mkdir(Folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // An existing folder counts only when nobody else could have made or changed it.
    return IsPrivateFolderOfOurs(Folder) ? WithTrailingSlash(Folder) : std::string();
}

std::string CreateTempFolder()
{
    std::string Base = UserRuntimeFolder();
    if (Base.empty())
        Base = SystemTempFolder();
    std::string Pattern = Base + "Tavrolin-XXXXXX";
    if (!mkdtemp(Pattern.data()))
        throw Exception(ProgramMessage("STempFolderCreate", {Base, SystemErrorText(errno)}));
    return WithTrailingSlash(Pattern);
}

void RemoveFolderTree(const std::string& Path) noexcept
{
    if (Path.empty())
        return;
    std::string Folder = Path;
    while (Folder.size() > 1 && Folder.back() == '/')
        Folder.pop_back();
    const int Fd = open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (Fd < 0) {
        unlink(Folder.c_str());
        return;
    }
    RemoveContents(Fd);
    rmdir(Folder.c_str());
}

std::string SpecialFolderPath(TSpecialFolder Folder)
{
    QStandardPaths::StandardLocation Location = QStandardPaths::HomeLocation;
    switch (Folder) {
    case TSpecialFolder::sfHome: Location = QStandardPaths::HomeLocation; break;
    case TSpecialFolder::sfDesktop: Location = QStandardPaths::DesktopLocation; break;
    case TSpecialFolder::sfDocuments: Location = QStandardPaths::DocumentsLocation; break;
    case TSpecialFolder::sfDownloads: Location = QStandardPaths::DownloadLocation; break;
    case TSpecialFolder::sfPictures: Location = QStandardPaths::PicturesLocation; break;
    case TSpecialFolder::sfMusic: Location = QStandardPaths::MusicLocation; break;
    case TSpecialFolder::sfVideos: Location = QStandardPaths::MoviesLocation; break;
    case TSpecialFolder::sfConfig: Location = QStandardPaths::GenericConfigLocation; break;
    }
    const QString Found = QStandardPaths::writableLocation(Location);
    return Found.isEmpty() ? std::string() : WithTrailingSlash(Found.toStdString());
}

unsigned CurrentUserId()
{
    return static_cast<unsigned>(geteuid());
}

}  // namespace tavrolin
