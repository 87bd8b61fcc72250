// The read-only archives on libarchive, made in the test by the real tar, bsdtar, xorriso,
// dpkg-deb and ar and by Python's tarfile: listing and extraction across formats and compressions, names
// that try to leave the destination, links inside and outside, a truncated archive, and
// the write commands left off.
#include "containers/ContainerOpener.h"
#include "containers/LibArchiveWrapper.h"
#include "panels/FileListModel.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace tavrolin;
using namespace tavrolin::test;
namespace fs = std::filesystem;

namespace {

void RunShell(const std::string& Command)
{
    ASSERT_EQ(std::system(Command.c_str()), 0) << Command;
}

std::vector<std::string> Listed(TArchiveWrapper& Archive, const std::string& Path)
{
    TFileListModel Model;
    Model.IncludeHiddenFiles = true;
    Archive.ListDirectory(Path, Model);
    std::vector<std::string> Names;
    for (int Row = 0; Row < Model.Count(); ++Row)
        Names.push_back(Model.Entry(Row)->Name + (Model.Entry(Row)->Kind == ekDirectory ? "/" : ""));
    std::sort(Names.begin(), Names.end());
    return Names;
}

std::vector<std::string> TreeOf(const fs::path& Folder)
{
    std::vector<std::string> Names;
    for (auto It = fs::recursive_directory_iterator(Folder); It != fs::recursive_directory_iterator(); ++It)
        Names.push_back(It->path().lexically_relative(Folder).string() +
                        (It->is_symlink() ? "@" : It->is_directory() ? "/" : ""));
    std::sort(Names.begin(), Names.end());
    return Names;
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
    EXPECT_EQ(TreeOf(Dir / "dest"), (std::vector<std::string>{"inner/", "inner/abs.txt", "inner/d/", "inner/d/inside@",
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
    EXPECT_EQ(TreeOf(Dir / "dest"),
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
        EXPECT_EQ(TreeOf(Dir / "out"), std::vector<std::string>{});
    } catch (const Exception& Error) {
        Message = Error.Message();
    }
    EXPECT_FALSE(Message.empty());
    EXPECT_THROW(TLibArchiveWrapper((Dir.WriteFile("plain.tar", "no archive here")).string(), {}), Exception);
}

}  // namespace
