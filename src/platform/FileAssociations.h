#pragma once
// File format associations on the freedesktop model. The program that opens a type is the
// first desktop entry listed for the type's MIME name under [Default Applications] in
// $XDG_CONFIG_HOME/mimeapps.list; the program's desktop entry is its name without blanks,
// lower-cased, plus ".desktop" ("tavrolin.desktop"). An extension the MIME database does
// not know gets a MIME definition of our own in $XDG_DATA_HOME/mime/packages/.

#include <string>

namespace tavrolin {

// ".jpg" for "jpg", "JPG" and ".Jpg": lower case with a leading dot.
std::string NormalizeExtension(const std::string& Extension);
// "tavrolin.desktop" for "Tavrolin" (blanks removed, ASCII lower-cased).
std::string DesktopEntryId(const std::string& ProgramName);

// The MIME type that files with this extension have: our own definition's when there is
// one, else the MIME database's; empty when neither knows it.
std::string MimeTypeForExtension(const std::string& Extension);

// True when the program's desktop entry is the default application of the extension's
// MIME type. Any read failure gives false.
bool IsAssociatedWith(const std::string& Extension, const std::string& ProgramName);

// Makes the program the default application of the extension's type (ProgramName not
// empty) or takes it away again (ProgramName empty; ".ico", ".cur" and ".ani" are never
// taken away). Other programs listed for the type stay behind ours. A type the database
// does not know is defined first, described by Description (else "EXT file"), with an
// image type for IconIndex 1. Without an installed desktop entry that starts ProgramPath
// (default: the running program), a desktop entry of the user's own is written. Files are
// replaced atomically; raises EFileSystem when one cannot be written.
void AssociateExtension(const std::string& Extension, const std::string& ProgramName,
                        const std::string& Description = {}, int IconIndex = 0,
                        const std::string& ProgramPath = {});

}  // namespace tavrolin
