#pragma once
// Type texts and icon names of file-list rows from the MIME database: by name alone
// first, by the file's first bytes only when the name says nothing and the caller
// allows it. Results are kept in one table that the rows index.
//
// Asking the database by name compiles its glob patterns on every call (about 50 us a
// name), so names are first sorted by the glob table of TMimeGlobs, built once: a name
// that no pattern can match never reaches the database, and the database's answer for
// the other names is kept under the part of the name that decides it (usually the text
// from the last dot), so each distinct suffix is asked once.

#include "panels/FileEntry.h"

#include <QMimeDatabase>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tavrolin {

// The glob patterns of every MIME type, sorted for matching without regular expressions:
// literal names in a hash, "*.a.b" patterns by the part after their last dot, and the
// few others matched by a small glob matcher. All of it ignores case (the database keeps
// the case of a few patterns, which only makes it answer fewer names), so a name is
// never taken for one that no pattern matches when the database would match it.
class TMimeGlobs {
public:
    // The table of the process's MIME database, built on first use from the "globs2"
    // files beside its caches (the database's own list of every type's patterns takes
    // about 100 ms to load), or from that list when a cache has no such file.
    static const TMimeGlobs& Instance();
    explicit TMimeGlobs(const std::vector<std::string>& Patterns);

    // The patterns of a "globs2" file: lines "weight:type:pattern[:flags]", "#" comments.
    // A pattern that holds a ":" is given both whole and cut at the ":", since only a
    // table with too many patterns is safe.
    static void AddPatternsOfGlobsFile(std::string_view Text, std::vector<std::string>& Patterns);

    // What decides the database's answer by name: an empty key when no pattern can match
    // the name; else a name that the database answers in the same way and that many
    // names share ("x" followed by the name's matching suffix); else "/" and the name,
    // which must be asked itself.
    std::string KeyOf(std::string_view Name) const;
    // KeyOf in two steps, for callers that keep the answers of keys: SuffixKey as KeyOf,
    // but without checking that "x" and the suffix matches no more patterns than the name;
    // KeyIsSafe checks that (once per key is enough).
    std::string SuffixKey(std::string_view Name) const;
    bool KeyIsSafe(std::string_view Key) const;

private:
    // Whether a literal or a wildcard pattern other than "*.suffix" may match the name.
    bool MatchesWholeName(std::string_view LowerName) const;

    // A pattern of Others with the bytes a name must begin and end with ("readme*": 'r';
    // "*~": '~'), 0 where the pattern begins or ends with a wildcard.
    struct TOtherPattern {
        std::string Pattern;
        char First, Last;
    };

    struct THash {
        using is_transparent = void;
        std::size_t operator()(std::string_view Text) const { return std::hash<std::string_view>()(Text); }
    };
    std::unordered_set<std::string, THash, std::equal_to<>> Literals;  // lower-case names
    // By the text after the last dot: ".tar.gz" under "gz".
    std::unordered_map<std::string, std::vector<std::string>, THash, std::equal_to<>> LongSuffixes;
    std::vector<TOtherPattern> Others;                                     // lower-case patterns with wildcards
    std::size_t LongestLiteral = 0;
};

// Glob matching of "*", "?" and "[...]" classes ("[!...]" negated, ranges a-z) over
// bytes; both sides are expected in the same case.
bool MatchesGlob(std::string_view Text, std::string_view Pattern);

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
    // The database's answer by name for a key of TMimeGlobs::SuffixKey, asked once: 0 when
    // it knows nothing, UnsafeKey when the name itself must be asked.
    static constexpr uint16_t UnsafeKey = 0xFFFF;
    uint16_t AnswerOf(const std::string& Key);
    QMimeDatabase Database;
    std::vector<QString> Texts, Icons;
    // The answers of AnswerOf (key "" for names no pattern matches).
    std::unordered_map<std::string, uint16_t> ByKey;
    std::unordered_map<QString, uint16_t> ByText;
    uint16_t PlainFile = 0;  // the text of files whose name has no dot and matches no pattern
};

}  // namespace tavrolin
