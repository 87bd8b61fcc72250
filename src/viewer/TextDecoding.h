#pragma once
// Turning the bytes of a file into the lines the text view shows.

#include "viewer/ViewChoice.h"

#include <QString>
#include <QStringList>

#include <string_view>

namespace tavrolin {

// The 8-bit code page of undecoded texts: Windows-1252 (the five unassigned bytes stay
// the control characters of the same value).
QString DecodeWindows1252(std::string_view Bytes);

// The text of a file: UTF-16 without its mark (big-endian swapped); otherwise, when
// DecodeUTF8 is set and the bytes are valid UTF-8 giving a non-empty text, that text
// (a UTF-8 mark dropped); otherwise the bytes in the 8-bit code page.
QString DecodeViewerText(std::string_view Bytes, TTextEncoding Encoding, bool DecodeUTF8);

// The lines of a text: a line ends at a line feed, a carriage return directly before it
// is dropped, and a lone carriage return ends a line too. A final line end adds no
// empty line.
QStringList SplitViewerLines(const QString& Text);
// The same lines joined by line feeds, made in place (no list of lines on the way).
QString JoinViewerLines(QString Text);

}  // namespace tavrolin
