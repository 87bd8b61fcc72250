#pragma once
// Type texts and icon names of file-list rows from the MIME database: by name alone
// first, by the file's first bytes only when the name says nothing and the caller
// allows it. Results are kept in one table that the rows index.

#include "panels/FileEntry.h"

#include <QMimeDatabase>
#include <QString>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrolin {

class TTypeNames {
public:
    TTypeNames();
    // Index of the row's type (never 0, which means "not known yet"). FullPath may be
    // empty; then the disk is never read.
    uint16_t Resolve(const TFileEntry& Entry, const std::string& FullPath);
    const QString& Text(uint16_t Index) const { return Texts[Index < Texts.size() ? Index : 0]; }
    const QString& IconName(uint16_t Index) const { return Icons[Index < Icons.size() ? Index : 0]; }

private:
    uint16_t Intern(const QString& Text, const QString& Icon);
    QMimeDatabase Database;
    std::vector<QString> Texts, Icons;
    std::unordered_map<std::string, uint16_t> ByExtension;  // upper-case extension of files
    std::unordered_map<QString, uint16_t> ByText;
};

}  // namespace tavrolin
