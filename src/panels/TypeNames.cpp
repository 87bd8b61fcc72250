#include "panels/TypeNames.h"

#include "panels/ColumnTexts.h"

namespace tavrolin {

TTypeNames::TTypeNames()
{
    Texts.emplace_back();
    Icons.emplace_back();
}

uint16_t TTypeNames::Intern(const QString& Text, const QString& Icon)
{
    auto Found = ByText.find(Text);
    if (Found != ByText.end())
        return Found->second;
    if (Texts.size() >= 0xFFFF)
        return 1;
    const uint16_t Index = uint16_t(Texts.size());
    Texts.push_back(Text);
    Icons.push_back(Icon);
    ByText.emplace(Text, Index);
    return Index;
}

uint16_t TTypeNames::Resolve(const TFileEntry& Entry, const std::string& FullPath)
{
    if (Entry.Kind == ekParent)
        return Intern(QStringLiteral(".."), QStringLiteral("go-up"));
    if (Entry.Kind != ekFile)
        return Intern(QStringLiteral("Folder"), QStringLiteral("folder"));
    const std::string Extension(Entry.ExtensionText());
    if (!Extension.empty()) {
        auto Cached = ByExtension.find(Extension);
        if (Cached != ByExtension.end())
            return Cached->second;
    }
    QMimeType Type = Database.mimeTypeForFile(QString::fromUtf8(Entry.Name), QMimeDatabase::MatchExtension);
    const bool FromName = !Type.isDefault();
    if (!FromName && !FullPath.empty())
        Type = Database.mimeTypeForFile(QString::fromUtf8(FullPath), QMimeDatabase::MatchContent);
    uint16_t Index;
    if (Type.isValid() && !Type.isDefault())
        Index = Intern(Type.comment(), Type.iconName());
    else
        Index = Intern(FallbackTypeText(Entry), QStringLiteral("application-octet-stream"));
    if (!Extension.empty() && (FromName || FullPath.empty()))
        ByExtension.emplace(Extension, Index);
    return Index;
}

}  // namespace tavrolin
