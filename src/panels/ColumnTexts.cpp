#include "panels/ColumnTexts.h"

#include "platform/TextTable.h"

#include <QDate>
#include <QTime>

#include <atomic>

namespace tavrolin {

QString GroupThousands(uint64_t Value, const QString& Separator)
{
    const QString Digits = QString::number(Value);
    QString Result;
    Result.reserve(Digits.size() + Digits.size() / 3 * Separator.size());
    for (qsizetype I = 0; I < Digits.size(); ++I) {
        if (I > 0 && (Digits.size() - I) % 3 == 0)
            Result += Separator;
        Result += Digits[I];
    }
    return Result;
}

QString SizeText(uint64_t Size, const QString& Separator)
{
    if (Size == 0)
        return QStringLiteral("0 KB");
    if (Size <= 1024)
        return QStringLiteral("1 KB");
    if (Size < 1024000000)
        return GroupThousands((Size + 512) / 1024, Separator) + QStringLiteral(" KB");
    return GroupThousands(Size / 1048576 + (Size % 1048576 >= 524288), Separator) + QStringLiteral(" MB");
}

QString SizeColumnText(const TFileEntry& Entry, const QString& Separator)
{
    if (Entry.Kind != ekFile && Entry.Size == 0)
        return QString();
    return SizeText(Entry.Size, Separator);
}

QString AttributesText(uint32_t Attributes)
{
    QString Text;
    if (Attributes & faReadOnly)
        Text += 'R';
    if (Attributes & faHidden)
        Text += 'H';
    if (Attributes & faSystem)
        Text += 'S';
    if (Attributes & faArchive)
        Text += 'A';
    return Text;
}

QString FallbackTypeText(const TFileEntry& Entry)
{
    if (Entry.Kind == ekParent)
        return QStringLiteral("..");
    if (Entry.Kind != ekFile)
        return ProgramText("SFolderType");
    if (Entry.Extension[0])
        return ProgramText("SExtensionFile", {QString::fromUtf8(Entry.ExtensionText())});
    return ProgramText("SFileType");
}

TModifiedFormatter::TModifiedFormatter(const QLocale& Locale)
    : Locale(Locale), DateFormat(Locale.dateFormat(QLocale::ShortFormat)),
      TimeFormat(Locale.timeFormat(QLocale::LongFormat))
{
    static std::atomic<std::uint64_t> Formatters{0};
    Serial = ++Formatters;
    // The long format names the time zone; the column shows the local time without it.
    TimeFormat.remove(QLatin1Char('t'));
    TimeFormat = TimeFormat.trimmed();
    // Formats of hour, minute and second fields and other characters are written here
    // (a tenth of the library's time on a 100,000-row listing, bench-list.sh); "h"
    // without AM/PM counts the hours of the whole day, as "H" does. Any other format,
    // or digits other than 0-9, go through the library.
    FastTime = Locale.zeroDigit() == QStringLiteral("0");
    for (qsizetype At = 0; FastTime && At < TimeFormat.size();) {
        const QChar C = TimeFormat[At];
        qsizetype Run = 1;
        while (At + Run < TimeFormat.size() && TimeFormat[At + Run] == C)
            ++Run;
        if (C == QLatin1Char('H') || C == QLatin1Char('h') || C == QLatin1Char('m') || C == QLatin1Char('s')) {
            if (Run > 2)
                FastTime = false;
            TimeFields.push_back({char(C.toLatin1() == 'h' ? 'H' : C.toLatin1()), int(Run), QString()});
        } else if (C.isLetter() || C == QLatin1Char('\'')) {
            FastTime = false;  // AM/PM, milliseconds, quoting: the library knows them
        } else {
            TimeFields.push_back({0, 0, QString(Run, C)});
        }
        At += Run;
    }
}

QString TModifiedFormatter::TimeText(int Hour, int Minute, int Second) const
{
    if (!FastTime)
        return Locale.toString(QTime(Hour, Minute, Second), TimeFormat);
    QString Text;
    Text.reserve(12);
    for (const TTimeField& Field : TimeFields) {
        const int Value = Field.Kind == 'H' ? Hour : Field.Kind == 'm' ? Minute : Second;
        if (!Field.Kind) {
            Text += Field.Literal;
            continue;
        }
        if (Value >= 10 || Field.Width == 2)
            Text += QLatin1Char(char('0' + Value / 10));
        Text += QLatin1Char(char('0' + Value % 10));
    }
    return Text;
}

QString TModifiedFormatter::Text(double Modified) const
{
    if (Modified == 0)
        return QString();
    const TCivilTime Time = CivilFromModified(Modified);
    // Rows of one folder share few days: the date text of the last day is kept (per
    // thread, as formatters are shared).
    thread_local struct {
        std::uint64_t Formatter = 0;
        int Day = 0;
        QString Text;
    } LastDate;
    const int Day = (Time.Year * 16 + Time.Month) * 32 + Time.Day;
    if (LastDate.Formatter != Serial || LastDate.Day != Day) {
        LastDate.Text = Locale.toString(QDate(Time.Year, Time.Month, Time.Day), DateFormat) + QLatin1Char(' ');
        LastDate.Formatter = Serial;
        LastDate.Day = Day;
    }
    return LastDate.Text + TimeText(Time.Hour, Time.Minute, Time.Second);
}

}  // namespace tavrolin
