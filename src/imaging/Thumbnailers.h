#pragma once
// The thumbnailer programs installed on the desktop: "*.thumbnailer" entries in
// $XDG_DATA_HOME/thumbnailers and every $XDG_DATA_DIRS/thumbnailers, each a
// "[Thumbnailer Entry]" with TryExec, Exec and MimeType. A program runs with an argument
// list made from Exec (quoting as in desktop entries, never through a shell; %i input
// path, %u input URI, %o output file, %s size, %% a percent sign) and a time limit; its
// PNG output is read back. Any thread may call RunThumbnailer.

#include <QImage>

#include <chrono>
#include <string>
#include <vector>

namespace tavrolin {

struct TThumbnailerEntry {
    std::string Program;               // the first Exec word
    std::vector<std::string> Arguments;  // the other Exec words, field codes unexpanded
    std::vector<std::string> MimeTypes;
};

// Splits an Exec value into words; false when its quoting is broken.
bool SplitExecLine(const std::string& Exec, std::vector<std::string>& Words);
// One entry file's contents; false when it is no usable entry.
bool ParseThumbnailerEntry(const std::string& Contents, TThumbnailerEntry& Entry);

// The entries found, read once (the first folder naming a MIME type wins).
const std::vector<TThumbnailerEntry>& InstalledThumbnailers();
// For tests: read the folders again.
void ReloadThumbnailers();

// Runs the thumbnailer for Path's MIME type (by content and name) at Size; a null
// image when there is none, it fails, or it runs past Limit (it is then killed).
QImage RunThumbnailer(const std::string& Path, int Size,
                      std::chrono::milliseconds Limit = std::chrono::milliseconds(10000));

}  // namespace tavrolin
