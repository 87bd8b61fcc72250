// The copy of one file against the ways it used to lose data: killed half-way, a target
// that appears meanwhile, holes written out, attributes and owner dropped.
#include "platform/FileCopy.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace tavrolin;
using namespace tavrolin::test;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> NamesIn(const fs::path& Folder)
{
    std::vector<std::string> Names;
    for (const auto& Entry : fs::directory_iterator(Folder))
        Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
}

// A file of Size bytes whose only data are the given pieces (offset, length); the rest
// is holes.
void WriteSparse(const fs::path& Path, std::uint64_t Size, const std::vector<std::pair<std::uint64_t, std::size_t>>& Pieces)
{
    const int Fd = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(Fd, 0);
    for (const auto& [Offset, Length] : Pieces) {
        const std::string Data(Length, char('a' + Offset % 26));
        ASSERT_EQ(pwrite(Fd, Data.data(), Data.size(), off_t(Offset)), ssize_t(Data.size()));
    }
    ASSERT_EQ(ftruncate(Fd, off_t(Size)), 0);
    close(Fd);
}

std::uint64_t BlocksOf(const fs::path& Path)
{
    struct stat Info;
    return stat(Path.c_str(), &Info) == 0 ? std::uint64_t(Info.st_blocks) : 0;
}

std::string AttributeOf(const fs::path& Path, const char* Name)
{
    char Value[256];
    const ssize_t Length = getxattr(Path.c_str(), Name, Value, sizeof Value);
    return Length < 0 ? std::string("<none>") : std::string(Value, std::size_t(Length));
}

}  // namespace

TEST(FileCopySafety, AKilledCopyLeavesNothingUnderTheFinalName)
{
    // An unnamed temporary file leaves nothing at all; a named one (file systems without
    // unnamed files) leaves only its hidden temporary name.
    for (const bool Named : {false, true}) {
        TTempDir Dir;
        const fs::path Source = Dir.WriteFile("big.bin", std::string(8 << 20, 'b'));
        const fs::path Out = Dir.MakeDir("out");
        const fs::path Target = Out / "big.bin";
        int Pipe[2];
        ASSERT_EQ(pipe(Pipe), 0);
        const pid_t Child = fork();
        ASSERT_GE(Child, 0);
        if (Child == 0) {
            // Half-way through, the child tells the parent and waits to be killed.
            close(Pipe[0]);
            try {
                TCopyOptions Options;
                Options.BlockSize = 1 << 20;
                Options.NamedTemporary = Named;
                Options.OnBlock = [&](std::uint64_t Done) {
                    if (Done == 4u << 20) {
                        (void)!write(Pipe[1], "h", 1);
                        for (;;)
                            pause();
                    }
                };
                CopyFileAt(TDirectory::Open(Dir.Path().string()), "big.bin", TDirectory::Open(Out.string()),
                           "big.bin", Options);
            } catch (...) {
            }
            _exit(3);
        }
        close(Pipe[1]);
        char Signal = 0;
        ASSERT_EQ(read(Pipe[0], &Signal, 1), 1);
        close(Pipe[0]);
        kill(Child, SIGKILL);
        int Status = 0;
        waitpid(Child, &Status, 0);
        ASSERT_TRUE(WIFSIGNALED(Status));

        EXPECT_FALSE(fs::exists(Target)) << Named;
        const std::vector<std::string> Left = NamesIn(Out);
        if (Named) {
            EXPECT_EQ(Left, std::vector<std::string>{".big.bin.partial-1"});
        } else {
            EXPECT_TRUE(Left.empty());
        }
        for (const std::string& Name : Left)
            EXPECT_TRUE(IsCopyTemporaryName(Name)) << Name;
        // The next run sees no finished file and copies it whole.
        CopyFileWithTimes(Source.string(), Target.string(), TCopyTarget::ctCreateNew, 0, {});
        EXPECT_EQ(fs::file_size(Target), 8u << 20);
        EXPECT_EQ(TTempDir::ReadFile(Target), TTempDir::ReadFile(Source));
    }
}

TEST(FileCopySafety, ATargetThatAppearsDuringTheCopyIsNeverReplaced)
{
    TTempDir Dir;
    const fs::path Source = Dir.WriteFile("s", std::string(3 << 20, 's'));
    const fs::path Target = Dir / "t";
    for (const bool Named : {false, true}) {
        int Error = 0;
        try {
            TCopyOptions Options;
            Options.BlockSize = 1 << 20;
            Options.NamedTemporary = Named;
            Options.OnBlock = [&](std::uint64_t Done) {
                if (Done == 1u << 20)
                    Dir.WriteFile("t", "arrived meanwhile");
            };
            const TDirectory Folder = TDirectory::Open(Dir.Path().string());
            CopyFileAt(Folder, "s", Folder, "t", Options);
        } catch (const EFileSystem& Failure) {
            Error = Failure.ErrorNumber;
        }
        EXPECT_EQ(Error, EEXIST) << Named;
        EXPECT_EQ(TTempDir::ReadFile(Target), "arrived meanwhile") << Named;
        EXPECT_EQ(NamesIn(Dir.Path()), (std::vector<std::string>{"s", "t"})) << Named;
        fs::remove(Target);
    }
}

TEST(FileCopySafety, HolesStayHoles)
{
    TTempDir Dir;
    constexpr std::uint64_t MiB = 1 << 20;
    const struct {
        const char* Title;
        std::uint64_t Size;
        std::vector<std::pair<std::uint64_t, std::size_t>> Pieces;
    } Cases[] = {
        {"data in the middle, hole at the end", 64 * MiB, {{32 * MiB, 4096}}},
        {"data at both ends", 48 * MiB, {{0, 8192}, {48 * MiB - 4096, 4096}}},
        {"only a hole", 16 * MiB, {}},
        {"many pieces", 40 * MiB, {{1 * MiB, 100}, {5 * MiB, 70000}, {17 * MiB + 5, 3}, {39 * MiB, 4096}}},
    };
    for (const auto& Case : Cases) {
        const fs::path Source = Dir / "sparse";
        const fs::path Target = Dir / "copy";
        WriteSparse(Source, Case.Size, Case.Pieces);
        std::vector<std::uint64_t> Seen;
        CopyFileWithTimes(Source.string(), Target.string(), TCopyTarget::ctCreateNew, 16 * MiB,
                          [&](std::uint64_t Done) { Seen.push_back(Done); });
        EXPECT_EQ(fs::file_size(Target), Case.Size) << Case.Title;
        EXPECT_LE(BlocksOf(Target), BlocksOf(Source) + 8) << Case.Title;  // + metadata blocks
        EXPECT_LT(BlocksOf(Target) * 512, Case.Size / 4) << Case.Title;
        EXPECT_TRUE(TTempDir::ReadFile(Target) == TTempDir::ReadFile(Source)) << Case.Title;
        // Progress covers the holes too and ends at the size.
        ASSERT_FALSE(Seen.empty()) << Case.Title;
        EXPECT_EQ(Seen.back(), Case.Size) << Case.Title;
        EXPECT_TRUE(std::is_sorted(Seen.begin(), Seen.end())) << Case.Title;
        fs::remove(Source);
        fs::remove(Target);
    }
}

TEST(FileCopySafety, ExtendedAttributesAclsAndOwnerAreKept)
{
    TTempDir Dir;
    const fs::path Source = Dir.WriteFile("s", "data");
    if (setxattr(Source.c_str(), "user.comment", "kept", 4, 0) != 0)
        GTEST_SKIP() << "the temporary folder takes no extended attributes: " << std::strerror(errno);
    // An access ACL (user 1234 may read) in the kernel's form: a version, then entries of
    // tag, permissions and id.
    struct TEntry {
        std::uint16_t Tag, Permissions;
        std::uint32_t Id;
    };
    const TEntry Entries[] = {{0x01, 6, 0xffffffff}, {0x02, 4, 1234}, {0x04, 4, 0xffffffff}, {0x10, 4, 0xffffffff},
                              {0x20, 4, 0xffffffff}};
    std::string Acl(4, '\0');
    Acl[0] = 2;
    Acl.append(reinterpret_cast<const char*>(Entries), sizeof Entries);
    const bool HasAcl = setxattr(Source.c_str(), "system.posix_acl_access", Acl.data(), Acl.size(), 0) == 0;
    const bool Root = geteuid() == 0;
    if (Root) {
        ASSERT_EQ(chown(Source.c_str(), 1234, 5678), 0);
    }
    fs::permissions(Source, fs::perms(0640));

    for (const TCopyTarget Mode : {TCopyTarget::ctCreateNew, TCopyTarget::ctReplace}) {
        const fs::path Target = Dir / "t";
        if (Mode == TCopyTarget::ctReplace)
            Dir.WriteFile("t", "old");
        CopyFileWithTimes(Source.string(), Target.string(), Mode, 0, {});
        EXPECT_EQ(AttributeOf(Target, "user.comment"), "kept");
        if (HasAcl) {
            // The mode set above is part of the ACL now; the copy has the source's.
            EXPECT_EQ(AttributeOf(Target, "system.posix_acl_access"), AttributeOf(Source, "system.posix_acl_access"));
            EXPECT_NE(AttributeOf(Target, "system.posix_acl_access").find(std::string("\xd2\x04\0\0", 4)),
                      std::string::npos);
        }
        struct stat Info;
        ASSERT_EQ(stat(Target.c_str(), &Info), 0);
        EXPECT_EQ(Info.st_mode & 07777, 0640u);
        if (Root) {
            EXPECT_EQ(Info.st_uid, 1234u);
            EXPECT_EQ(Info.st_gid, 5678u);
        }
        fs::remove(Target);
    }
}

TEST(FileCopySafety, TemporaryNames)
{
    const struct {
        const char* Name;
        bool Temporary;
    } Cases[] = {
        {".report.txt.partial-1", true}, {".a.partial-12", true},  {"report.txt.partial-1", false},
        {".report.partial-", false},     {".report.partial-x", false}, {".partial-1", false},
        {"report.txt", false},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(IsCopyTemporaryName(Case.Name), Case.Temporary) << Case.Name;
    EXPECT_EQ(CopyTemporaryName("report.txt", 3), ".report.txt.partial-3");
    // A name at the file system's limit still gets a temporary name within it.
    const std::string Long(255, 'n');
    const std::string Temporary = CopyTemporaryName(Long, 7);
    EXPECT_EQ(Temporary.size(), 255u);
    EXPECT_TRUE(IsCopyTemporaryName(Temporary));
}
