#include "panels/ColumnTexts.h"
#include "panels/DirectoryViewUtils.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <gtest/gtest.h>

namespace tavrolin {
namespace {

TEST(ColumnTexts, SizeTextAtItsBoundaries)
{
    const struct {
        uint64_t Size;
        const char* Text;
    } Cases[] = {
        {0, "0 KB"},
        {1, "1 KB"},
        {1024, "1 KB"},
        {1025, "1 KB"},
        {1535, "1 KB"},
        {1536, "2 KB"},
        {1048576, "1,024 KB"},
        {1023999999, "1,000,000 KB"},
        {1024000000, "977 MB"},
        {1048576ull * 1000 + 524287, "1,000 MB"},
        {1048576ull * 1000 + 524288, "1,001 MB"},
        {UINT64_MAX, "17,592,186,044,416 MB"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(SizeText(Case.Size, QStringLiteral(",")).toStdString(), Case.Text) << Case.Size;
    EXPECT_EQ(SizeText(1234567890123, QStringLiteral(".")).toStdString(), "1.177.376 MB");
    EXPECT_EQ(SizeText(5000000, QString()).toStdString(), "4883 KB");
}

TEST(ColumnTexts, SizeColumnShowsZeroOnlyForFiles)
{
    const struct {
        TFileEntryKind Kind;
        uint64_t Size;
        const char* Text;
    } Cases[] = {
        {ekFile, 0, "0 KB"}, {ekDirectory, 0, ""}, {ekDirectory, 4096, "4 KB"}, {ekParent, 0, ""}, {ekSpecialFolder, 0, ""},
    };
    for (const auto& Case : Cases) {
        TFileEntry Entry;
        Entry.Kind = Case.Kind;
        Entry.Size = Case.Size;
        EXPECT_EQ(SizeColumnText(Entry, QStringLiteral(",")).toStdString(), Case.Text);
    }
}

TEST(ColumnTexts, AttributeLettersInFixedOrder)
{
    const struct {
        uint32_t Attributes;
        const char* Text;
    } Cases[] = {
        {0, ""}, {faReadOnly, "R"}, {faHidden, "H"}, {faSystem | faArchive, "SA"},
        {faArchive | faHidden | faReadOnly | faSystem | faDirectory, "RHSA"}, {faDirectory | faReparsePoint, ""},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(AttributesText(Case.Attributes).toStdString(), Case.Text) << Case.Attributes;
}

TEST(ColumnTexts, FallbackTypeTexts)
{
    const struct {
        const char* Name;
        TFileEntryKind Kind;
        const char* Text;
    } Cases[] = {
        {"..", ekParent, ".."}, {"docs", ekDirectory, "Folder"}, {"Desktop", ekSpecialFolder, "Folder"},
        {"notes.txt", ekFile, "TXT File"}, {"archive.longextension", ekFile, "LONGEX File"}, {"README", ekFile, "File"},
    };
    for (const auto& Case : Cases) {
        TFileEntry Entry;
        Entry.Name = Case.Name;
        Entry.Kind = Case.Kind;
        Entry.Extension = ExtensionOf(Entry.Name, Entry.Kind);
        EXPECT_EQ(FallbackTypeText(Entry).toStdString(), Case.Text) << Case.Name;
    }
}

TEST(ColumnTexts, ModifiedTextIsTheLocalesDateAndTime)
{
    const char* const Names[] = {"C", "en_US", "en_GB", "de_DE", "fr_FR", "fi_FI", "ja_JP", "ko_KR", "ar_EG",
                                 "fa_IR", "hi_IN", "zh_CN", "nl_NL", "pt_BR", "bg_BG", "en_AU"};
    const int Times[][3] = {{0, 0, 0}, {9, 5, 7}, {12, 0, 59}, {13, 45, 1}, {23, 59, 59}, {10, 10, 10}};
    for (const char* Name : Names) {
        const QLocale Locale{QString::fromLatin1(Name)};
        const TModifiedFormatter Formatter{Locale};
        QString TimeFormat = Locale.timeFormat(QLocale::LongFormat);
        TimeFormat.remove(QLatin1Char('t'));
        TimeFormat = TimeFormat.trimmed();
        for (const auto& Time : Times) {
            const QString Expected = Locale.toString(QDate(2023, 11, 5), Locale.dateFormat(QLocale::ShortFormat)) +
                                     QLatin1Char(' ') + Locale.toString(QTime(Time[0], Time[1], Time[2]), TimeFormat);
            EXPECT_EQ(Formatter.Text(ModifiedFromCivil(2023, 11, 5, Time[0], Time[1], Time[2])).toStdString(),
                      Expected.toStdString())
                << Name;
        }
    }
}

TEST(ColumnTexts, ModifiedTextShowsDatesBefore1980AndMidnight)
{
    TModifiedFormatter Formatter{QLocale::c()};
    EXPECT_EQ(Formatter.Text(0).toStdString(), "");
    const QString Old = Formatter.Text(ModifiedFromCivil(1969, 7, 20, 20, 17, 40));
    EXPECT_TRUE(Old.contains(QStringLiteral("1969"))) << Old.toStdString();
    EXPECT_TRUE(Old.contains(QStringLiteral("20:17:40"))) << Old.toStdString();
    const QString Midnight = Formatter.Text(ModifiedFromCivil(2024, 2, 29, 0, 0, 0));
    EXPECT_TRUE(Midnight.contains(QStringLiteral("00:00:00"))) << Midnight.toStdString();
}

TEST(ColumnTexts, SelectionLabelTexts)
{
    const struct {
        int64_t Count;
        uint64_t Size;
        const char* Text;
    } Cases[] = {
        {0, 0, ""},
        {1, 0, " 1 item selected"},
        {4, 0, " 4 items selected"},
        {3, 6000, " 6,000 bytes (6 KB) in 3 selected items"},
        {1, 1023, " 1,023 bytes in 1 selected item"},
        {1, 1024, " 1,024 bytes (1 KB) in 1 selected item"},
        {2, 1024000000, " 1,024,000,000 bytes (977 MB) in 2 selected items"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(SelectionLabelText(Case.Count, Case.Size, QStringLiteral(",")).toStdString(), Case.Text);
}

TEST(FileEntry, DateConversionsRoundTrip)
{
    EXPECT_DOUBLE_EQ(ModifiedFromCivil(1899, 12, 30, 0, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(ModifiedFromCivil(1900, 1, 1, 12, 0, 0), 2.5);
    const struct {
        uint32_t Dos;
        bool Valid;
    } Cases[] = {
        {0, false},
        {(44u << 25) | (2u << 21) | (29u << 16) | (13u << 11) | (45u << 5) | 10u, true},  // 2024-02-29 13:45:20
        {(43u << 25) | (2u << 21) | (29u << 16), false},                                  // 2023 has no 29 February
        {(44u << 25) | (13u << 21) | (1u << 16), false},                                  // month 13
        {(44u << 25) | (1u << 21) | (1u << 16) | (24u << 11), false},                     // hour 24
    };
    for (const auto& Case : Cases) {
        const double Modified = ModifiedFromDos(Case.Dos);
        EXPECT_EQ(Modified != 0, Case.Valid) << Case.Dos;
        if (Case.Valid) {
            EXPECT_EQ(DosFromModified(Modified), Case.Dos);
        }
    }
    EXPECT_EQ(DosFromModified(ModifiedFromCivil(1979, 12, 31, 23, 59, 59)), 0u);
    const TCivilTime Time = CivilFromModified(ModifiedFromCivil(1601, 1, 1, 6, 30, 15.25));
    EXPECT_EQ(Time.Year, 1601);
    EXPECT_EQ(Time.Hour, 6);
    EXPECT_EQ(Time.Minute, 30);
    EXPECT_EQ(Time.Second, 15);
    EXPECT_EQ(Time.Millisecond, 250);
}

TEST(FileEntry, KindAndExtensionFromFindRecord)
{
    const struct {
        TFindRecord Record;
        TFileEntryKind Kind;
        const char* Extension;
    } Cases[] = {
        {{"..", faDirectory, 0, 0, 0, 0}, ekParent, ""},
        {{"src", faDirectory, 0, 0, 0, 0}, ekDirectory, "."},
        {{"Desktop", 0, 0, -1, 16, 0}, ekSpecialFolder, ""},
        {{"photo.jpeg", 0, 0, 10, 0, 0}, ekFile, "JPEG"},
        {{"a.b.tar.gz", 0, 0, 10, 0, 0}, ekFile, "GZ"},
        {{"x.abcdefgh", 0, 0, 10, 0, 0}, ekFile, "ABCDEF"},
        {{"dir.d\\name", 0, 0, 10, 0, 0}, ekFile, ""},
        {{"noext", 0, 0, 10, 0, 0}, ekFile, ""},
    };
    for (const auto& Case : Cases) {
        const TFileEntry Entry = EntryFromFindRecord(Case.Record);
        EXPECT_EQ(Entry.Kind, Case.Kind) << Case.Record.Name;
        EXPECT_EQ(std::string(Entry.ExtensionText()), Case.Extension) << Case.Record.Name;
    }
    EXPECT_EQ(EntryFromFindRecord({"Pictures", 0, 0, -1, 39, 0}).SpecialFolder, 39u);
    EXPECT_EQ(EntryFromFindRecord({"big", 0, 0, -5, 0, 0}).Size, 0u);
}

}  // namespace
}  // namespace tavrolin
