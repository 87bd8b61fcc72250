#include "panels/TypeNames.h"

#include "panels/ColumnTexts.h"
#include "platform/TextTable.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeType>
#include <QStandardPaths>

#include <algorithm>

namespace tavrolin {

namespace {

std::string AsciiLower(std::string_view Text)
{
    std::string Lower(Text);
    for (char& C : Lower)
        if (C >= 'A' && C <= 'Z')
            C = char(C - 'A' + 'a');
    return Lower;
}

bool HasWildcard(std::string_view Pattern)
{
    return Pattern.find_first_of("*?[") != std::string_view::npos;
}

// The class at Pattern[At] ("[" already seen at At - 1); moves At past its "]". An
// unclosed "[" stands for itself.
bool MatchesClass(char C, std::string_view Pattern, std::size_t& At, bool& Closed)
{
    std::size_t I = At;
    const bool Negated = I < Pattern.size() && (Pattern[I] == '!' || Pattern[I] == '^');
    if (Negated)
        ++I;
    bool Found = false;
    for (bool First = true; I < Pattern.size() && (First || Pattern[I] != ']'); First = false) {
        const char Low = Pattern[I];
        char High = Low;
        if (I + 2 < Pattern.size() && Pattern[I + 1] == '-' && Pattern[I + 2] != ']') {
            High = Pattern[I + 2];
            I += 3;
        } else {
            ++I;
        }
        if (static_cast<unsigned char>(C) >= static_cast<unsigned char>(Low) &&
            static_cast<unsigned char>(C) <= static_cast<unsigned char>(High))
            Found = true;
    }
    Closed = I < Pattern.size();
    if (!Closed)
        return C == '[';
    At = I + 1;
    return Found != Negated;
}

}  // namespace

bool MatchesGlob(std::string_view Text, std::string_view Pattern)
{
    // Iterative matching: on a mismatch, the last "*" takes one more character.
    std::size_t T = 0, P = 0;
    std::size_t StarPattern = std::string_view::npos, StarText = 0;
    while (T < Text.size()) {
        if (P < Pattern.size() && Pattern[P] == '*') {
            StarPattern = ++P;
            StarText = T;
            continue;
        }
        bool Step = false;
        std::size_t Next = P + 1;
        if (P < Pattern.size()) {
            if (Pattern[P] == '?') {
                Step = true;
            } else if (Pattern[P] == '[') {
                bool Closed = false;
                std::size_t At = P + 1;
                Step = MatchesClass(Text[T], Pattern, At, Closed);
                if (Closed)
                    Next = At;
            } else {
                Step = Pattern[P] == Text[T];
            }
        }
        if (Step) {
            ++T;
            P = Next;
        } else if (StarPattern != std::string_view::npos) {
            P = StarPattern;
            T = ++StarText;
        } else {
            return false;
        }
    }
    while (P < Pattern.size() && Pattern[P] == '*')
        ++P;
    return P == Pattern.size();
}

void TMimeGlobs::AddPatternsOfGlobsFile(std::string_view Text, std::vector<std::string>& Patterns)
{
    while (!Text.empty()) {
        const std::size_t End = std::min(Text.find('\n'), Text.size());
        std::string_view Line = Text.substr(0, End);
        Text.remove_prefix(std::min(End + 1, Text.size()));
        if (!Line.empty() && Line.back() == '\r')
            Line.remove_suffix(1);
        if (Line.empty() || Line[0] == '#')
            continue;
        const std::size_t TypeStart = Line.find(':');
        const std::size_t PatternStart = TypeStart == std::string_view::npos ? TypeStart : Line.find(':', TypeStart + 1);
        if (PatternStart == std::string_view::npos)
            continue;
        const std::string_view Pattern = Line.substr(PatternStart + 1);
        Patterns.emplace_back(Pattern);
        const std::size_t Flags = Pattern.find(':');
        if (Flags != std::string_view::npos)
            Patterns.emplace_back(Pattern.substr(0, Flags));
    }
}

const TMimeGlobs& TMimeGlobs::Instance()
{
    static const TMimeGlobs Globs = [] {
        std::vector<std::string> Patterns;
        bool Complete = true;
        for (const QString& Folder : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                                               QStandardPaths::LocateDirectory)) {
            if (!QFileInfo::exists(Folder + QStringLiteral("/mime.cache")))
                continue;
            QFile File(Folder + QStringLiteral("/globs2"));
            if (!File.open(QIODevice::ReadOnly)) {
                Complete = false;
                break;
            }
            const QByteArray Text = File.readAll();
            AddPatternsOfGlobsFile(std::string_view(Text.constData(), std::size_t(Text.size())), Patterns);
        }
        if (!Complete || Patterns.empty()) {
            // No compiled database to read (the library then uses one of its own).
            Patterns.clear();
            for (const QMimeType& Type : QMimeDatabase().allMimeTypes())
                for (const QString& Pattern : Type.globPatterns())
                    Patterns.push_back(Pattern.toStdString());
        }
        return TMimeGlobs(Patterns);
    }();
    return Globs;
}

TMimeGlobs::TMimeGlobs(const std::vector<std::string>& AllPatterns)
{
    std::vector<std::string> Patterns;  // those that go to Others
    for (const std::string& Text : AllPatterns) {
        std::string Pattern = AsciiLower(Text);
        if (Pattern.empty())
            continue;
        // The library folds the case of other letters too, by rules this table does not
        // follow: such a pattern is taken to match every name (none are known to exist).
        if (std::any_of(Pattern.begin(), Pattern.end(), [](char C) { return static_cast<unsigned char>(C) >= 0x80; })) {
            Patterns.push_back("*");
            continue;
        }
        if (!HasWildcard(Pattern)) {
            Literals.insert(Pattern);
            continue;
        }
        const std::string_view Tail = std::string_view(Pattern).substr(1);
        if (Pattern[0] == '*' && !Tail.empty() && Tail[0] == '.' && !HasWildcard(Tail)) {
            // "*.ext" needs nothing here: every name ending in ".ext" is asked by its
            // suffix anyway. Longer suffixes decide more of the name.
            const std::size_t LastDot = Tail.rfind('.');
            if (LastDot != 0)
                LongSuffixes[std::string(Tail.substr(LastDot + 1))].emplace_back(Tail);
            continue;
        }
        Patterns.push_back(Pattern);
    }
    for (auto& [Key, Suffixes] : LongSuffixes) {
        std::sort(Suffixes.begin(), Suffixes.end(), [](const std::string& A, const std::string& B) {
            return A.size() != B.size() ? A.size() > B.size() : A < B;
        });
        Suffixes.erase(std::unique(Suffixes.begin(), Suffixes.end()), Suffixes.end());
    }
    std::sort(Patterns.begin(), Patterns.end());
    Patterns.erase(std::unique(Patterns.begin(), Patterns.end()), Patterns.end());
    for (const std::string& Pattern : Patterns) {
        const auto Plain = [](char C) { return C != '*' && C != '?' && C != '[' && C != ']' ? C : '\0'; };
        Others.push_back({Pattern, Plain(Pattern.front()), Plain(Pattern.back())});
    }
    for (const std::string& Literal : Literals)
        LongestLiteral = std::max(LongestLiteral, Literal.size());
}

bool TMimeGlobs::MatchesWholeName(std::string_view LowerName) const
{
    if (LowerName.size() <= LongestLiteral && Literals.find(LowerName) != Literals.end())
        return true;
    for (const TOtherPattern& Other : Others) {
        if (LowerName.empty() || (Other.First && LowerName.front() != Other.First) ||
            (Other.Last && LowerName.back() != Other.Last))
            continue;
        if (MatchesGlob(LowerName, Other.Pattern))
            return true;
    }
    return false;
}

std::string TMimeGlobs::SuffixKey(std::string_view Name) const
{
    const std::string Lower = AsciiLower(Name);
    if (Name.empty() || MatchesWholeName(Lower))
        return "/" + std::string(Name);
    const std::size_t Dot = Name.rfind('.');
    if (Dot == std::string_view::npos)
        return std::string();
    // Only suffix patterns can match now; they match any name that ends in the same text.
    std::size_t SuffixStart = Dot;
    if (!LongSuffixes.empty()) {
        const auto Long = LongSuffixes.find(std::string_view(Lower).substr(Dot + 1));
        if (Long != LongSuffixes.end())
            for (const std::string& Suffix : Long->second)
                if (Lower.size() >= Suffix.size() && Lower.compare(Lower.size() - Suffix.size(), Suffix.size(), Suffix) == 0) {
                    SuffixStart = Name.size() - Suffix.size();
                    break;
                }
    }
    std::string Key = "x";
    Key += Name.substr(SuffixStart);
    return Key;
}

bool TMimeGlobs::KeyIsSafe(std::string_view Key) const
{
    // The stand-in name must not match more than the name itself does.
    return Key.empty() || Key[0] == '/' || !MatchesWholeName(AsciiLower(Key));
}

std::string TMimeGlobs::KeyOf(std::string_view Name) const
{
    std::string Key = SuffixKey(Name);
    return KeyIsSafe(Key) ? Key : "/" + std::string(Name);
}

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

uint16_t TTypeNames::AnswerOf(const std::string& Key)
{
    const auto [Known, New] = ByKey.try_emplace(Key, uint16_t(0));
    if (New && !Key.empty()) {
        if (!TMimeGlobs::Instance().KeyIsSafe(Key))
            return Known->second = UnsafeKey;
        const QString Name = QString::fromUtf8(Key[0] == '/' ? Key.substr(1) : Key);
        const QMimeType Type = Database.mimeTypeForFile(Name, QMimeDatabase::MatchExtension);
        if (Type.isValid() && !Type.isDefault())
            Known->second = Intern(Type.comment(), Type.iconName());
    }
    return Known->second;
}

uint16_t TTypeNames::Resolve(const TFileEntry& Entry, const std::string& FullPath)
{
    if (Entry.Kind == ekParent)
        return Intern(QStringLiteral(".."), QStringLiteral("go-up"));
    if (Entry.Kind != ekFile)
        return Intern(ProgramText("SFolderType"), QStringLiteral("folder"));
    const TMimeGlobs& Globs = TMimeGlobs::Instance();
    std::string Key = Globs.SuffixKey(Entry.Name);
    uint16_t Index = AnswerOf(Key);
    if (Index == UnsafeKey)
        Index = AnswerOf("/" + Entry.Name);
    if (Index)
        return Index;
    // The name says nothing: the file's first bytes may, each file for itself.
    if (!FullPath.empty()) {
        const QMimeType Type = Database.mimeTypeForFile(QString::fromUtf8(FullPath), QMimeDatabase::MatchContent);
        if (Type.isValid() && !Type.isDefault())
            return Intern(Type.comment(), Type.iconName());
    }
    if (Key.empty()) {
        // Without a dot the text is always "File".
        if (!PlainFile)
            PlainFile = Intern(FallbackTypeText(Entry), QStringLiteral("application-octet-stream"));
        return PlainFile;
    }
    return Intern(FallbackTypeText(Entry), QStringLiteral("application-octet-stream"));
}

}  // namespace tavrolin
