#pragma once
// Shortcut files: "*.shortcut" text files in the shortcuts folder whose first line is the
// target (a folder ending in "/", an "ftp://" location, or a program with parameters);
// any other file there is a shortcut to itself.
//
// FTP locations carry a stored password only in sealed form ("{sealed}" followed by the
// sealed text, platform/SecretKey), never in the clear. Program targets become an
// argument list: they are never handed to a shell.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrolin {

enum class TShortcutKind : std::uint8_t { skFolder, skFTP, skProgram };

TShortcutKind ShortcutKind(const std::string& Target);
bool IsShortcutFileName(const std::string& Name);  // ".shortcut", any case

// The target of a file in the shortcuts folder: the first line of a ".shortcut" file,
// the file's own path otherwise. Nothing when the file cannot be read.
std::optional<std::string> ReadShortcutTarget(const std::string& Path);
// Writes Target as the file's single line (CR LF ended), replacing an older file only
// once the new one is complete. Raises EFileSystem.
void WriteShortcutFile(const std::string& Path, const std::string& Target);

// The fields of the FTP shortcut dialog.
struct TFTPShortcutFields {
    std::string Host;
    int Port = 21;
    bool Passive = true;
    std::string Directory;
    std::string User;
    bool StorePassword = false;
    std::string Password;  // plain, in memory only
};

// "ftp://" [user [":" sealed password] "@"] host [":" [port] ["P"]] ["/" directory].
std::string BuildFTPLocation(const TFTPShortcutFields& Fields);
// The fields of a location; a sealed password is opened, a plain one taken as it is.
// Raises Exception when a sealed password cannot be opened (another user's key).
TFTPShortcutFields ParseFTPLocation(const std::string& Location);
// The location with the password in the clear, for opening the connection only.
std::string OpenableFTPLocation(const std::string& Location);
// The location as shown to the user: a stored password, sealed or not, left out.
std::string FTPLocationWithoutPassword(const std::string& Location);

// A program target: a program path and the parameter text. A program in double quotes
// is taken as it is; without quotes the program is the whole target when that names a
// file, else the first run of words that names a file, else the first word.
struct TProgramTarget {
    std::string Program;
    std::string Parameters;
};
TProgramTarget SplitProgramTarget(const std::string& Target);

// The arguments of a program target. The parameter text is split into words as the
// shell would (quotes group, nothing is expanded); the first word holding "%1" takes the
// files (a word that is exactly "%1" becomes one argument per file), and without a "%1"
// the files are appended when AppendFiles; the first "%2" likewise takes Other. A
// placeholder without a value is dropped.
std::vector<std::string> ProgramArguments(const std::string& Parameters, const std::vector<std::string>& Files,
                                          const std::string& Other, bool AppendFiles);

}  // namespace tavrolin
