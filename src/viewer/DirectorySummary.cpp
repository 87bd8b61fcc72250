#include "viewer/DirectorySummary.h"

#include "panels/ColumnTexts.h"
#include "panels/NaturalOrder.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace tavrolin {

QStringList DirectorySummaryLines(const std::string& Folder, const QString& Separator)
{
    const std::string Base = Folder.empty() || Folder.back() == '/' ? Folder : Folder + "/";
    std::vector<std::string> Directories;
    std::vector<std::pair<std::string, uint64_t>> Files;
    for (const TFolderEntry& Entry : ReadFolderEntries(Base)) {
        TFileStatus Status;
        try {
            Status = ReadFileStatus(Base + Entry.Name);
        } catch (const std::exception&) {
            // An entry that cannot be looked at is listed without a size.
        }
        if (Entry.Type == TFileType::ftDirectory || Status.IsDirectory())
            Directories.push_back(Entry.Name);
        else
            Files.emplace_back(Entry.Name, Status.Size);
    }
    auto Natural = [](const std::string& A, const std::string& B) { return NaturalCompare(A, B) < 0; };
    // Merge sorts: the natural order is not transitive for every set of names (very long
    // digit runs, case pairs outside ASCII), and std::sort may then read past its range.
    std::stable_sort(Directories.begin(), Directories.end(), Natural);
    std::stable_sort(Files.begin(), Files.end(), [&](const auto& A, const auto& B) { return Natural(A.first, B.first); });
    QStringList Lines;
    for (const std::string& Name : Directories)
        Lines << QString::fromUtf8(Name.data(), qsizetype(Name.size()));
    uint64_t Total = 0;
    for (const auto& [Name, Size] : Files) {
        Total += Size;
        Lines << QString::fromUtf8(Name.data(), qsizetype(Name.size())).leftJustified(44) + QStringLiteral(" | ") +
                     SizeText(Size, Separator).rightJustified(10);
    }
    if (!Lines.isEmpty())
        Lines << QString();
    Lines << SizeText(Total, Separator);
    return Lines;
}

}  // namespace tavrolin
