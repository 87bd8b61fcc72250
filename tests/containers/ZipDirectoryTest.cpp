// Our own central-directory reader against the library's listing: archives made by the
// real zip tool (folders, modes, links, odd-second times, UTF-8 and raw byte names,
// forced ZIP64) and by Python's zipfile (more than 65535 members, an empty archive) must
// give exactly the same table of contents; an archive the reader is not sure of is left
// to the library, damaged ones give the library's error, and a file changed after it was
// listed is never extracted by the old member numbers.
#include "containers/ZIPArchiveWrapper.h"
#include "containers/ZipDirectory.h"

#include "support/TempDir.h"

#include "ContainerTestTools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace tavrolin;
using namespace tavrolin::test;
namespace fs = std::filesystem;

namespace {

// Every field of every entry, one line each, so a difference shows where it is.
std::vector<std::string> Contents(const TArchiveWrapper& Zip)
{
    std::vector<std::string> Lines;
    for (const auto& [Key, Record] : Zip.Entries) {
        char Fields[160];
        std::snprintf(Fields, sizeof Fields, " name=%zu attr=%#x dos=%#x size=%lld member=%u modified=%.9f",
                      Record.Name.size(), Record.Attributes, Record.DosTime, static_cast<long long>(Record.Size),
                      Record.SpecialFolder, Record.Modified);
        Lines.push_back(Key + " [" + Record.Name + "]" + Fields);
    }
    return Lines;
}

// Lists Archive both ways; true when both listings are equal. OwnReader tells which one
// the fast listing came from.
void ExpectSameListing(const fs::path& Archive, bool OwnReader, size_t MinimumEntries)
{
    SCOPED_TRACE(Archive.filename().string());
    const TZIPArchiveWrapper Fast(Archive.string(), {});
    const TZIPArchiveWrapper Library(Archive.string(), {}, TZipListing::Library);
    EXPECT_EQ(Fast.ListedByOwnReader(), OwnReader);
    EXPECT_FALSE(Library.ListedByOwnReader());
    EXPECT_GE(Library.Entries.size(), MinimumEntries);
    EXPECT_EQ(Contents(Fast), Contents(Library));
}

// A folder of files with these raw names (any bytes but "/" and NUL).
void WriteRawNames(const fs::path& Folder, const std::vector<std::string>& Names)
{
    fs::create_directories(Folder);
    for (const std::string& Name : Names)
        std::ofstream(Folder / Name) << Name.size();
}

TEST(ZipDirectory, ListsExactlyAsTheLibraryDoes)
{
    TTempDir Dir;
    // Every byte from 0x01 to 0xff in some name, in runs that are no UTF-8, so the
    // library's code page conversion applies; and a name that is UTF-8 without a flag.
    std::vector<std::string> RawNames{"plain.txt", "tab\there", "del\x7f", "utf8-\xc3\xa9t\xc3\xa9"};
    for (int First = 1; First < 256; First += 16) {
        std::string Name = "raw";
        for (int Byte = First; Byte < First + 16 && Byte < 256; ++Byte)
            if (Byte != '/' && Byte != '\t')
                Name += char(Byte);
        RawNames.push_back(Name + "\xff");
    }
    WriteRawNames(Dir / "raw/r", RawNames);

    Dir.WriteFile("tree/d/one.txt", "1");
    Dir.WriteFile("tree/d/sub/two.txt", std::string(70000, 'x'));
    Dir.WriteFile("tree/d/.hidden", "h");
    Dir.MakeDir("tree/d/empty");
    Dir.WriteFile("tree/run.sh", "#!/bin/sh\n");
    fs::permissions(Dir / "tree/run.sh", fs::perms(0755));
    fs::create_symlink("d/one.txt", Dir / "tree/link");
    Dir.WriteFile("utf8/\xc3\xbcml\xc3\xa4ut/\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.txt", "u");
    Dir.WriteFile("utf8/\xe6\x97\xa5\xe6\x9c\xac.txt", "j");
    RunShell("cd '" + Dir.Path().string() + "' && touch -d '2021-03-04 05:06:07' tree/d/one.txt" +
             " && touch -d '1999-12-31 23:59:59' tree/run.sh && touch -d '2024-07-01 12:00:01' tree/d/sub/two.txt");

    const std::string In = "cd '" + Dir.Path().string() + "/";
    struct TCase {
        std::string Archive, Command;
        bool OwnReader;
        size_t MinimumEntries;
    };
    const std::vector<TCase> Cases{
        {"tree.zip", In + "tree' && zip -qry ../tree.zip .", true, 8},
        {"tree-stored.zip", In + "tree' && zip -qr0 ../tree-stored.zip d", true, 6},
        {"forced64.zip", In + "tree' && zip -qr -fz ../forced64.zip .", true, 8},
        {"utf8.zip", In + "utf8' && LC_ALL=C.UTF-8 zip -qr ../utf8.zip .", true, 3},
        {"raw.zip", In + "raw' && LC_ALL=C zip -qr ../raw.zip r", true, RawNames.size()},
        {"comment.zip", In + "tree' && zip -qr ../comment.zip d && echo 'a comment' | zip -qz ../comment.zip", true, 6},
        // An end record's signature inside the comment: the library weighs both, ours stands back.
        {"two-ends.zip", In + "tree' && zip -qr ../two-ends.zip d && printf 'PK\\005\\006 and more than eighteen bytes' | zip -qz ../two-ends.zip",
         false, 6},
        {"many.zip",
         In + "' && /usr/bin/python3 -c \"import zipfile\nwith zipfile.ZipFile('many.zip','w') as z:\n"
              " [z.writestr('d%02d/f%05d' % (i % 7, i), b'') for i in range(70000)]\"",
         true, 70007},
        {"empty.zip", In + "' && /usr/bin/python3 -c \"import zipfile; zipfile.ZipFile('empty.zip','w').close()\"",
         true, 0},
        // Unicode path fields: one that fits its name, one written for other bytes, one of
        // an unknown version; only the first replaces the stored name.
        {"unicode-field.zip",
         In + "' && /usr/bin/python3 -c \"import struct, zipfile, zlib\n"
              "def field(version, name, text):\n"
              " data = struct.pack('<BI', version, zlib.crc32(name)) + text.encode()\n"
              " return struct.pack('<HH', 0x7075, len(data)) + data\n"
              "with zipfile.ZipFile('unicode-field.zip', 'w') as z:\n"
              " for name, extra in [('cafe.txt', field(1, b'cafe.txt', 'caf\\u00e9.txt')),\n"
              "                     ('other.txt', field(1, b'else', 'wrong.txt')), ('v2.txt', field(2, b'v2.txt', 'x.txt'))]:\n"
              "  info = zipfile.ZipInfo(name); info.extra = extra; z.writestr(info, name)\"",
         true, 3},
    };
    for (const TCase& Case : Cases) {
        RunShell(Case.Command);
        ExpectSameListing(Dir / Case.Archive, Case.OwnReader, Case.MinimumEntries);
    }
}

TEST(ZipDirectory, DamagedArchivesGiveTheLibrarysError)
{
    TTempDir Dir;
    Dir.WriteFile("src/a.txt", "aaaa");
    Dir.WriteFile("src/b/c.txt", "cc");
    RunShell("cd '" + (Dir / "src").string() + "' && zip -qr ../good.zip .");
    const std::string Good = TTempDir::ReadFile(Dir / "good.zip");
    const size_t End = Good.rfind("PK\x05\x06");
    const size_t Central = Good.find("PK\x01\x02");
    ASSERT_NE(End, std::string::npos);
    ASSERT_NE(Central, std::string::npos);
    struct TCase {
        std::string Name, Bytes;
    };
    std::string PastEnd = Good;
    PastEnd[End + 19] = '\x7f';  // the directory's offset far beyond the file
    std::string BadHeader = Good;
    BadHeader[Central + 2] = 'X';
    std::string LongName = Good;
    LongName[Central + 28] = '\xff';  // a name running past the directory
    const std::vector<TCase> Cases{
        {"tiny.zip", "PK\x05\x06"},
        {"truncated.zip", Good.substr(0, Central + 20) + Good.substr(End)},
        {"past-end.zip", PastEnd},
        {"bad-header.zip", BadHeader},
        {"long-name.zip", LongName},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string Path = Dir.WriteFile(Case.Name, Case.Bytes).string();
        TZipDirectory Reader;
        EXPECT_FALSE(Reader.Read(Case.Bytes.size(), [&Case](std::uint64_t Offset, void* Buffer, std::size_t Count) {
            if (Offset >= Case.Bytes.size())
                return size_t(0);
            const size_t Got = std::min(Count, Case.Bytes.size() - size_t(Offset));
            std::copy_n(Case.Bytes.data() + Offset, Got, static_cast<char*>(Buffer));
            return Got;
        }));
        std::string Fast, Library;
        try {
            TZIPArchiveWrapper Zip(Path, {});
        } catch (const Exception& Error) {
            Fast = Error.Message();
        }
        try {
            TZIPArchiveWrapper Zip(Path, {}, TZipListing::Library);
        } catch (const Exception& Error) {
            Library = Error.Message();
        }
        EXPECT_EQ(Fast, Library);
        EXPECT_NE(Fast.find("Cannot open"), std::string::npos) << Fast;
    }
}

TEST(ZipDirectory, AFileReplacedAfterListingIsListedAgainNotExtracted)
{
    TTempDir Dir;
    Dir.WriteFile("one/a.txt", "old a");
    Dir.WriteFile("one/b.txt", "old b");
    Dir.WriteFile("two/b.txt", "new b");
    Dir.WriteFile("two/a.txt", "new a");
    RunShell("cd '" + (Dir / "one").string() + "' && zip -q ../one.zip a.txt b.txt");
    RunShell("cd '" + (Dir / "two").string() + "' && zip -q ../two.zip b.txt a.txt");
    TZIPArchiveWrapper Zip((Dir / "one.zip").string(), {});
    ASSERT_TRUE(Zip.ListedByOwnReader());
    fs::rename(Dir / "two.zip", Dir / "one.zip");

    Dir.MakeDir("out");
    {
        TContainerBatch Batch(Zip, {});
        ASSERT_TRUE(Zip.ExtractEntry("a.txt", (Dir / "out/a.txt").string(), {}, ckFile));
        EXPECT_EQ(Zip.ExecuteOperation({}), 1);
        EXPECT_NE(Zip.ErrorText.find("changed by another program"), std::string::npos) << Zip.ErrorText;
    }
    EXPECT_FALSE(fs::exists(Dir / "out/a.txt"));
    {
        // The new listing names the new members, and extracting now gives the right one.
        TContainerBatch Batch(Zip, {});
        ASSERT_TRUE(Zip.ExtractEntry("a.txt", (Dir / "out/a.txt").string(), {}, ckFile));
        EXPECT_EQ(Zip.ExecuteOperation({}), 0) << Zip.ErrorText;
    }
    EXPECT_EQ(TTempDir::ReadFile(Dir / "out/a.txt"), "new a");
}

}  // namespace
