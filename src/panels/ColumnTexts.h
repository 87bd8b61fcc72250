#pragma once
// The texts of the file list's columns that follow from an entry's data alone.

#include "panels/FileEntry.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <vector>

namespace tavrolin {

// Digits of Value with Separator inserted every three digits from the right.
QString GroupThousands(uint64_t Value, const QString& Separator);

// "0 KB"; "1 KB" for 1..1024 bytes; rounded KB up to 1,023,999,999 bytes; rounded MB above.
QString SizeText(uint64_t Size, const QString& Separator);

// Size column: files always show their size; other rows only a size that is not 0.
QString SizeColumnText(const TFileEntry& Entry, const QString& Separator);

// "R", "H", "S", "A" for the bits that are set, in that order.
QString AttributesText(uint32_t Attributes);

// Type text when no type name is known: "Folder", "EXT File" or "File"; ".." for the parent row.
QString FallbackTypeText(const TFileEntry& Entry);

// Date in the locale's short date format and time in its long time format (without
// the time zone); empty for 0.
class TModifiedFormatter {
public:
    explicit TModifiedFormatter(const QLocale& Locale);
    QString Text(double Modified) const;

private:
    QString TimeText(int Hour, int Minute, int Second) const;

    QLocale Locale;
    QString DateFormat, TimeFormat;
    std::uint64_t Serial;  // tells formatters apart for the date kept by Text
    // TimeFormat as fields: 'H', 'm' or 's' with the width 1 or 2, or a literal (Kind 0);
    // used when FastTime is set.
    struct TTimeField {
        char Kind;
        int Width;
        QString Literal;
    };
    std::vector<TTimeField> TimeFields;
    bool FastTime = false;
};

}  // namespace tavrolin
