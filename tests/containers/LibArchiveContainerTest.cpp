// The read-only archives on libarchive, made in the test by the real tar, bsdtar, xorriso,
// dpkg-deb and ar and by Python's tarfile: listing and extraction across formats and compressions, names
// that try to leave the destination, links inside and outside, a truncated archive, and
// the write commands left off.
#include "containers/ArchiveSignature.h"
#include "containers/ContainerOpener.h"
#include "containers/LibArchiveWrapper.h"
#include "panels/FileListModel.h"

#include "support/TempDir.h"

#include "ContainerTestTools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace tavrolin;
using namespace tavrolin::test;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Listed(TArchiveWrapper& Archive, const std::string& Path)
{
    return ListedNames(Archive, Path, true);
}

int ExtractAll(TArchiveWrapper& Archive, const fs::path& Destination)
{
    TContainerBatch Batch(Archive, {});
    for (const std::string& Name : Listed(Archive, "")) {
        const bool Folder = Name.back() == '/';
        const std::string Plain = Folder ? Name.substr(0, Name.size() - 1) : Name;
        Archive.ExtractEntry(Plain, (Destination / Plain).string(), {}, Folder ? ckDirectory : ckFile);
    }
    return Archive.ExecuteOperation({});
}

TEST(LibArchiveContainer, EveryFormatListsAndExtracts)
{
    TTempDir Dir;
    Dir.WriteFile("src/top/a.txt", "alpha");
    Dir.WriteFile("src/top/sub/b.txt", std::string(70000, 'b'));
    const std::string Src = "cd '" + (Dir / "src").string() + "' && ";
    const std::vector<std::pair<std::string, std::string>> Archives = {
        {"t.tar", "tar -cf ../t.tar top"},
        {"t.tar.gz", "tar -czf ../t.tar.gz top"},
        {"t.tgz", "tar -czf ../t.tgz top"},
        {"t.tar.bz2", "tar -cjf ../t.tar.bz2 top"},
        {"t.tar.xz", "tar -cJf ../t.tar.xz top"},
        {"t.tar.zst", "tar --zstd -cf ../t.tar.zst top"},
        {"t.7z", "bsdtar --format 7zip -cf ../t.7z top"},
        {"t.iso", "bsdtar --format iso9660 -cf ../t.iso top"},
        {"x.iso", "xorriso -as mkisofs -quiet -R -J -o ../x.iso ."},
        {"plain.iso", "xorriso -as mkisofs -quiet -o ../plain.iso ."},
        {"t.cpio", "bsdtar --format newc -cf ../t.cpio top"},
    };
    for (const auto& [Name, Command] : Archives) {
        RunShell(Src + Command);
        const TContainerLocation Location = ContainerLocationOf((Dir / Name).string() + "/top/sub");
        ASSERT_EQ(Location.Kind, TContainerKind::Archive) << Name;
        TLibArchiveWrapper Archive(Location.ArchivePath, {});
        EXPECT_EQ(Archive.Capabilities, caExtract) << "no adding or deleting: " << Name;
        EXPECT_EQ(Listed(Archive, "top"), (std::vector<std::string>{"a.txt", "sub/"})) << Name;
        const fs::path Out = Dir / ("out-" + Name);
        fs::create_directories(Out);
        EXPECT_EQ(ExtractAll(Archive, Out), 0) << Name << ": " << Archive.ErrorText;
        EXPECT_EQ(TTempDir::ReadFile(Out / "top/sub/b.txt"), std::string(70000, 'b')) << Name;
    }
}

TEST(LibArchiveContainer, NamesAndLinksStayInside)
{
    TTempDir Dir;
    RunShell("/usr/bin/python3 -c \"import tarfile,io,sys\n"
             "t=tarfile.open(sys.argv[1],'w:gz')\n"
             "def add(name, data=b'x', kind=tarfile.REGTYPE, link=''):\n"
             "    i=tarfile.TarInfo(name); i.type=kind; i.linkname=link; i.size=len(data) if kind==tarfile.REGTYPE else 0\n"
             "    t.addfile(i, io.BytesIO(data) if kind==tarfile.REGTYPE else None)\n"
             "add('../up.txt'); add('/abs.txt'); add('d/ok.txt')\n"
             "add('d/inside', kind=tarfile.SYMTYPE, link='ok.txt')\n"
             "add('d/climbs', kind=tarfile.SYMTYPE, link='../../outside.txt')\n"
             "add('d/absolute', kind=tarfile.SYMTYPE, link='/etc/passwd')\n"
             "add('d/hard', kind=tarfile.LNKTYPE, link='d/ok.txt')\n"
             "add('d/fifo', kind=tarfile.FIFOTYPE)\n"
             "t.close()\" '" +
             (Dir / "evil.tar.gz").string() + "'");
    TLibArchiveWrapper Archive((Dir / "evil.tar.gz").string(), {});
    Dir.MakeDir("dest/inner");
    // The two outside links, the hard link and the FIFO are skipped and counted.
    EXPECT_EQ(ExtractAll(Archive, Dir / "dest/inner"), 4);
    EXPECT_EQ(TreeOf(Dir / "dest", "@"), (std::vector<std::string>{"inner/", "inner/abs.txt", "inner/d/", "inner/d/inside@",
                                                              "inner/d/ok.txt", "inner/up.txt"}));
    EXPECT_EQ(fs::read_symlink(Dir / "dest/inner/d/inside"), "ok.txt");
    EXPECT_FALSE(fs::exists(Dir / "up.txt"));
    EXPECT_FALSE(fs::exists(Dir / "outside.txt"));

    const struct {
        const char* Link;
        const char* Target;
        bool Inside;
    } Cases[] = {
        {"a", "b", true},           {"d/a", "../b", true},   {"d/a", "../../b", false}, {"a", "/etc", false},
        {"d/e/a", "../x/../y", true}, {"a", "./../b", false}, {"a", "", false},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(LinkStaysInside(Case.Link, Case.Target), Case.Inside) << Case.Link << " -> " << Case.Target;
}

TEST(LibArchiveContainer, DebianPackageShowsItsDataMemberAsAFolder)
{
    TTempDir Dir;
    Dir.WriteFile("pkg/DEBIAN/control", "Package: demo\nVersion: 1.0\nArchitecture: all\n"
                                        "Maintainer: Test <test@example.org>\nDescription: demo\n");
    Dir.WriteFile("pkg/usr/share/demo/a.txt", "alpha");
    Dir.WriteFile("pkg/usr/share/demo/big.bin", std::string(300000, 'z'));
    for (const std::string Compression : {"gzip", "xz", "zstd", "none"}) {
        const std::string Member = Compression == "none" ? "data.tar" : Compression == "gzip" ? "data.tar.gz"
                                   : Compression == "xz"   ? "data.tar.xz"
                                                           : "data.tar.zst";
        const fs::path Package = Dir / ("demo-" + Compression + ".deb");
        RunShell("dpkg-deb --root-owner-group -Z" + Compression + " --build '" + (Dir / "pkg").string() + "' '" +
                 Package.string() + "' >/dev/null");
        const TContainerLocation Location = ContainerLocationOf(Package.string() + "/" + Member + "/usr/share");
        ASSERT_EQ(Location.Kind, TContainerKind::Archive) << Compression;
        EXPECT_EQ(Location.InsidePath, Member + "/usr/share") << Compression;
        TLibArchiveWrapper Archive(Location.ArchivePath, {});
        EXPECT_EQ(Archive.Capabilities, caExtract) << Compression;
        const std::vector<std::string> Root = Listed(Archive, "");
        EXPECT_NE(std::find(Root.begin(), Root.end(), Member + "/"), Root.end()) << Compression;
        EXPECT_NE(std::find(Root.begin(), Root.end(), "debian-binary"), Root.end()) << Compression;
        EXPECT_EQ(Listed(Archive, Member + "/usr/share/demo"), (std::vector<std::string>{"a.txt", "big.bin"}))
            << Compression;
        const fs::path Out = Dir / ("out-" + Compression);
        fs::create_directories(Out);
        EXPECT_EQ(ExtractAll(Archive, Out), 0) << Compression << ": " << Archive.ErrorText;
        EXPECT_EQ(TTempDir::ReadFile(Out / Member / "usr/share/demo/a.txt"), "alpha") << Compression;
        EXPECT_EQ(TTempDir::ReadFile(Out / Member / "usr/share/demo/big.bin"), std::string(300000, 'z'))
            << Compression;
        EXPECT_EQ(TTempDir::ReadFile(Out / "debian-binary"), "2.0\n") << Compression;
    }
}

TEST(LibArchiveContainer, PackageDataNamesStayInside)
{
    TTempDir Dir;
    RunShell("cd '" + Dir.Path().string() + "' && printf '2.0\\n' > debian-binary && " +
             "/usr/bin/python3 -c \"import tarfile,io\n"
             "t=tarfile.open('data.tar.gz','w:gz')\n"
             "def add(name, kind=tarfile.REGTYPE, link=''):\n"
             "    i=tarfile.TarInfo(name); i.type=kind; i.linkname=link; i.size=1 if kind==tarfile.REGTYPE else 0\n"
             "    t.addfile(i, io.BytesIO(b'x') if kind==tarfile.REGTYPE else None)\n"
             "add('./../../up.txt'); add('/abs.txt'); add('./ok/a.txt')\n"
             "add('./ok/climbs', kind=tarfile.SYMTYPE, link='../../../outside.txt')\n"
             "t.close()\" && tar -czf control.tar.gz debian-binary && "
             "ar rc evil.deb debian-binary control.tar.gz data.tar.gz");
    TLibArchiveWrapper Archive((Dir / "evil.deb").string(), {});
    EXPECT_EQ(Listed(Archive, "data.tar.gz"), (std::vector<std::string>{"abs.txt", "ok/", "up.txt"}));
    Dir.MakeDir("dest/inner");
    // The climbing link is skipped and counted.
    EXPECT_EQ(ExtractAll(Archive, Dir / "dest/inner"), 1);
    EXPECT_EQ(TreeOf(Dir / "dest", "@"),
              (std::vector<std::string>{"inner/", "inner/control.tar.gz", "inner/data.tar.gz/",
                                        "inner/data.tar.gz/abs.txt", "inner/data.tar.gz/ok/",
                                        "inner/data.tar.gz/ok/a.txt", "inner/data.tar.gz/up.txt",
                                        "inner/debian-binary"}));
    EXPECT_FALSE(fs::exists(Dir / "up.txt"));
    EXPECT_FALSE(fs::exists(Dir / "outside.txt"));
}

TEST(LibArchiveContainer, TruncatedArchiveIsAClearErrorAndWritesNothingFinal)
{
    TTempDir Dir;
    RunShell("head -c 3000000 /dev/urandom > '" + (Dir / "big.bin").string() + "'");
    RunShell("cd '" + Dir.Path().string() + "' && tar -czf whole.tar.gz big.bin && head -c 1500000 whole.tar.gz > cut.tar.gz");
    std::string Message;
    try {
        TLibArchiveWrapper Archive((Dir / "cut.tar.gz").string(), {});
        Dir.MakeDir("out");
        EXPECT_EQ(ExtractAll(Archive, Dir / "out"), 1);
        Message = Archive.ErrorText;
        EXPECT_EQ(TreeOf(Dir / "out", "@"), std::vector<std::string>{});
    } catch (const Exception& Error) {
        Message = Error.Message();
    }
    EXPECT_FALSE(Message.empty());
    EXPECT_THROW(TLibArchiveWrapper((Dir.WriteFile("plain.tar", "no archive here")).string(), {}), Exception);
}

TEST(LibArchiveContainer, NamelessFilesOpenByTheirFirstBytes)
{
    TTempDir Dir;
    Dir.WriteFile("src/top/a.txt", "alpha");
    Dir.WriteFile("src/top/sub/b.txt", std::string(70000, 'b'));
    Dir.WriteFile("pkg/DEBIAN/control", "Package: demo\nVersion: 1.0\nArchitecture: all\n"
                                        "Maintainer: Test <test@example.org>\nDescription: demo\n");
    Dir.WriteFile("pkg/top/a.txt", "alpha");
    Dir.WriteFile("pkg/top/sub/b.txt", std::string(70000, 'b'));
    Dir.MakeDir("n");
    const std::string In = "cd '" + (Dir / "src").string() + "' && ";
    // Each command writes the file ../n/NAME, whose name says nothing of its kind.
    const struct {
        const char* Name;
        std::string Command;
        TContainerKind Kind;
    } Cases[] = {
        {"gnu-tar", "tar -cf ../n/gnu-tar top", TContainerKind::Archive},
        {"posix-tar", "tar --format=posix -cf ../n/posix-tar top", TContainerKind::Archive},
        {"old-tar", "tar --format=v7 -cf ../n/old-tar top", TContainerKind::Archive},  // no "ustar": the checksum
        {"gzip-tar", "tar -czf ../n/gzip-tar top", TContainerKind::Archive},
        {"bzip2-tar", "tar -cjf ../n/bzip2-tar top", TContainerKind::Archive},
        {"xz-tar", "tar -cJf ../n/xz-tar top", TContainerKind::Archive},
        {"zstd-tar", "tar --zstd -cf ../n/zstd-tar top", TContainerKind::Archive},
        {"seven", "bsdtar --format 7zip -cf ../n/seven top", TContainerKind::Archive},
        {"disc", "xorriso -as mkisofs -quiet -R -o ../n/disc .", TContainerKind::Archive},
        {"newc", "bsdtar --format newc -cf ../n/newc top", TContainerKind::Archive},
        {"odc", "bsdtar --format odc -cf ../n/odc top", TContainerKind::Archive},
        {"binary-cpio", "bsdtar --format bin -cf ../n/binary-cpio top", TContainerKind::Archive},
        {"package", "dpkg-deb --root-owner-group --build ../pkg ../n/package >/dev/null", TContainerKind::Archive},
        {"zipped", "zip -qr ../n/zipped.zip top && mv ../n/zipped.zip ../n/zipped", TContainerKind::ZIP},
        {"empty-zip", "/usr/bin/python3 -c \"import zipfile; zipfile.ZipFile('../n/empty-zip', 'w').close()\"",
         TContainerKind::ZIP},
        {"rar4", "/usr/bin/python3 '" TAVROLIN_SOURCE_DIR "/tests/support/make_stored_rar.py' 4 ../n/rar4 "
                 "top/a.txt=top/a.txt top/sub/b.txt=top/sub/b.txt", TContainerKind::RAR},
        {"rar5", "/usr/bin/python3 '" TAVROLIN_SOURCE_DIR "/tests/support/make_stored_rar.py' 5 ../n/rar5 "
                 "top/a.txt=top/a.txt top/sub/b.txt=top/sub/b.txt", TContainerKind::RAR},
        // A compressed stream of something else, random bytes, and files too short to tell.
        {"gzip-text", "gzip -c top/sub/b.txt > ../n/gzip-text", TContainerKind::None},
        {"xz-text", "xz -c top/sub/b.txt > ../n/xz-text", TContainerKind::None},
        {"random", "/usr/bin/python3 -c \"import random; r = random.Random(17); "
                   "open('../n/random', 'wb').write(bytes(r.randrange(256) for _ in range(40000)))\"",
         TContainerKind::None},
        {"cut-tar", "tar -cf ../n/whole top && head -c 300 ../n/whole > ../n/cut-tar && rm ../n/whole",
         TContainerKind::None},
        {"short", "printf 'PK\\003' > ../n/short", TContainerKind::None},
        {"empty", ": > ../n/empty", TContainerKind::None},
        {"fifo", "mkfifo ../n/fifo", TContainerKind::None},  // never waited on
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        RunShell(In + Case.Command);
        const std::string File = (Dir / "n" / Case.Name).string();
        EXPECT_EQ(ContainerKindOfContent(File), Case.Kind);
        // The file itself stays a file; only a path past it names its inside.
        EXPECT_EQ(ContainerLocationOf(File).Kind, TContainerKind::None);
        const TContainerLocation Location = ContainerLocationOf(File + "/");
        EXPECT_EQ(Location.Kind, Case.Kind);
        if (Case.Kind == TContainerKind::None || std::string(Case.Name) == "empty-zip")
            continue;
        EXPECT_TRUE(Location.ByContent);
        EXPECT_EQ(Location.ArchivePath, File);
        // A package shows its data member as the folder that holds the tree.
        const std::string Top = std::string(Case.Name) == "package" ? "data.tar.xz/top" : "top";
        const TContainerLocation Inside = ContainerLocationOf(File + "/" + Top + "/sub");
        EXPECT_EQ(Inside.InsidePath, Top + "/sub");
        TFileListModel Model;
        std::unique_ptr<TArchiveWrapper> Container;
        ListContainerLocation(ContainerLocationOf(File + "/" + Top), Model, Container, {}, false);
        std::vector<std::string> Names;
        for (int Row = 0; Row < Model.Count(); ++Row)
            Names.push_back(Model.Entry(Row)->Name);
        std::sort(Names.begin(), Names.end());
        EXPECT_EQ(Names, (std::vector<std::string>{"a.txt", "sub"}));
        const fs::path Out = Dir / ("out-" + std::string(Case.Name));
        {
            TContainerBatch Batch(*Container, {});
            EXPECT_TRUE(Container->ExtractEntry(Top + "/sub", (Out / "sub").string(), {}, ckDirectory));
            EXPECT_EQ(Container->ExecuteOperation({}), 0) << Container->ErrorText;
        }
        EXPECT_EQ(TTempDir::ReadFile(Out / "sub/b.txt"), std::string(70000, 'b'));
    }
}

TEST(LibArchiveContainer, SignaturesOfFirstBytes)
{
    std::string Header(512, '\0');
    Header.replace(0, 5, "a.txt");
    Header.replace(100, 7, "0000644");
    Header.replace(124, 11, "00000000005");
    const auto WithChecksum = [](std::string Block, int Delta) {
        unsigned Sum = 0;
        Block.replace(148, 8, "        ");
        for (const unsigned char Character : Block)
            Sum += Character;
        char Field[8];
        std::snprintf(Field, sizeof Field, "%06o", Sum + unsigned(Delta));
        Block.replace(148, 7, std::string(Field, 6) + '\0');
        return Block;
    };
    std::string Iso(ArchiveSignatureBytes, '\0');
    Iso.replace(32769, 5, "CD001");
    const struct {
        const char* Label;
        std::string Start;
        TArchiveSignature Signature;
    } Cases[] = {
        {"old tar", WithChecksum(Header, 0), TArchiveSignature::Tar},
        {"old tar, wrong checksum", WithChecksum(Header, 1), TArchiveSignature::None},
        {"old tar, cut", WithChecksum(Header, 0).substr(0, 511), TArchiveSignature::None},
        {"zero block", std::string(512, '\0'), TArchiveSignature::None},
        {"ISO 9660", Iso, TArchiveSignature::Iso9660},
        {"ISO 9660, cut", Iso.substr(0, 32772), TArchiveSignature::None},
        {"gzip", std::string("\x1F\x8B\x08\0\0\0\0\0", 8), TArchiveSignature::Compressed},
        {"bzip2", "BZh91AY&SY", TArchiveSignature::Compressed},
        {"not bzip2", "BZhx", TArchiveSignature::None},
        {"binary cpio", std::string("\xC7\x71", 2) + std::string(18, '\0') + "\x02" + std::string(5, '\0') + "a" +
                            std::string(1, '\0'), TArchiveSignature::Cpio},
        {"binary cpio, name not ended", std::string("\xC7\x71", 2) + std::string(18, '\0') + "\x02" +
                                            std::string(5, '\0') + "ab", TArchiveSignature::None},
        {"ar but no package", "!<arch>\nfoo.o/", TArchiveSignature::None},
        {"text", "hello, world\n", TArchiveSignature::None},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(ArchiveSignatureOf(Case.Start), Case.Signature) << Case.Label;
}

TEST(LibArchiveContainer, ArchiveCutAfterOpeningLeavesNoPartFile)
{
    TTempDir Dir;
    RunShell("head -c 400000 /dev/urandom > '" + (Dir / "second.bin").string() + "'");
    Dir.WriteFile("first.txt", "first");
    RunShell("cd '" + Dir.Path().string() + "' && tar -cf whole.tar first.txt second.bin && cp whole.tar t.tar");
    for (const bool Existing : {false, true}) {
        SCOPED_TRACE(Existing ? "over an old file" : "new names");
        // The table of contents is read from the whole archive, which is cut before extracting.
        RunShell("cp '" + (Dir / "whole.tar").string() + "' '" + (Dir / "t.tar").string() + "'");
        TLibArchiveWrapper Archive((Dir / "t.tar").string(), {});
        RunShell("truncate -s 200000 '" + (Dir / "t.tar").string() + "'");
        const fs::path Out = Dir / (Existing ? "over" : "fresh");
        fs::create_directories(Out);
        if (Existing)
            Dir.WriteFile((Out / "second.bin").lexically_relative(Dir.Path()).string(), "old contents");
        EXPECT_EQ(ExtractAll(Archive, Out), 1);
        EXPECT_FALSE(Archive.ErrorText.empty());
        EXPECT_EQ(TTempDir::ReadFile(Out / "first.txt"), "first");
        if (Existing) {
            EXPECT_EQ(TTempDir::ReadFile(Out / "second.bin"), "old contents");
        }
        EXPECT_EQ(TreeOf(Out, "@"), Existing ? (std::vector<std::string>{"first.txt", "second.bin"})
                                        : std::vector<std::string>{"first.txt"});
    }
}

}  // namespace
