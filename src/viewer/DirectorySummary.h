#pragma once
// The directory view's listing: sub-folders by name, then files with their sizes, in
// natural name order, and the total size at the end.

#include <QStringList>

#include <string>

namespace tavrolin {

// Raises when the folder cannot be read. Separator groups the digits of the sizes.
QStringList DirectorySummaryLines(const std::string& Folder, const QString& Separator);

}  // namespace tavrolin
