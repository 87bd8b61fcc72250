// tavrolin-bench deflate|inflate|zlib-deflate|zlib-inflate IN OUT, crc32|adler32 FILE:
// the program's own Deflate and checksums over whole files, for timing and outside checks.
#include "BenchCommand.h"

#include "platform/FileRemoval.h"
#include "platform/FileSystem.h"
#include "streams/Adler32.h"
#include "streams/BufStream.h"
#include "streams/CRC32Stream.h"
#include "streams/Deflate.h"
#include "streams/ZlibStream.h"

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace tavrolin::bench {
namespace {

struct TChainDeleter {
    void operator()(TBaseStream* Stream) const { TFilterStream::FreeChain(Stream); }
};
using TChain = std::unique_ptr<TBaseStream, TChainDeleter>;

constexpr int64_t BlockSize = 1 << 20;

// OUT written through a new file beside it that replaces OUT only once every byte is
// written, so that a failed run (a full disk, corrupt input) leaves an existing OUT as
// it was. A link is followed to its file; a device or a pipe (/dev/null) is written
// directly.
class TOutputFile {
public:
    explicit TOutputFile(const std::string& Path) : Target(Path)
    {
        TFileStatus Status = ReadFileStatus(Target);
        if (Status.Type == TFileType::ftSymlink) {
            const std::string Resolved = CanonicalPath(Path);
            if (!Resolved.empty()) {
                Target = Resolved;
                Status = ReadFileStatus(Target);
            }
        }
        if (Status.Type != TFileType::ftMissing && Status.Type != TFileType::ftRegular) {
            Stream.reset(OpenBufferedFile(Target, true));
            return;
        }
        Replacing = Status.Exists();
        KeptMode = Status.Mode;
        Temporary = Target + ".partial-" + std::to_string(std::random_device()());
        try {
            WriteNewFile(Temporary, {}, Replacing ? 0600 : 0666);
        } catch (const EFileSystem& Error) {
            throw EInOutError("Error opening \"" + Target + "\" - " + SystemErrorText(Error.ErrorNumber));
        }
        try {
            auto Opened = std::make_unique<TFileStream>(Temporary, faRead | faWrite | faShareRead);
            Stream.reset(new TBufferedStream(0, Opened.get(), TBufferedStream::DefaultBufferSize));
            File = Opened.release();
        } catch (...) {
            Discard();
            throw;
        }
    }
    ~TOutputFile()
    {
        Stream.reset();
        Discard();
    }
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    TBaseStream& Out() { return *Stream; }

    // Finishes the chain and puts the new file in place of OUT.
    void Commit()
    {
        Stream->Finish();
        if (Temporary.empty())
            return;
        if (Replacing) {
            // A file that replaces another reaches the disk before the rename does.
            File->Flush();
            SetPermissions(Temporary, KeptMode);
        }
        Stream.reset();
        RenameReplace(Temporary, Target);
        Temporary.clear();
    }

private:
    void Discard()
    {
        if (Temporary.empty())
            return;
        try {
            RemoveFile(Temporary);
        } catch (const std::exception&) {
            // The failure that brought us here is the one to report.
        }
        Temporary.clear();
    }

    std::string Target;
    std::string Temporary;
    bool Replacing = false;
    uint32_t KeptMode = 0;
    TFileStream* File = nullptr;  // the end of Stream's chain
    TChain Stream;
};

// Copies Source to its end into Target in large blocks.
void CopyAll(TBaseStream& Source, TBaseStream& Target)
{
    Source.SetStrict(false);
    std::vector<char> Block(BlockSize);
    for (;;) {
        const int64_t Got = Source.Read(Block.data(), BlockSize);
        if (Got <= 0)
            break;
        Target.Write(Block.data(), Got);
    }
}

bool NeedTwoFiles(const std::vector<std::string>& Arguments)
{
    if (Arguments.size() == 2)
        return true;
    std::fprintf(stderr, "usage: IN OUT\n");
    return false;
}

int Compress(const std::vector<std::string>& Arguments, bool Zlib)
{
    if (!NeedTwoFiles(Arguments))
        return 2;
    TChain In(OpenBufferedFile(Arguments[0], false));
    TOutputFile Out(Arguments[1]);
    std::unique_ptr<TBaseStream> Encoder;
    if (Zlib)
        Encoder = std::make_unique<TZlibStream>(&Out.Out(), dmCompress);
    else
        Encoder = std::make_unique<TDeflateStream>(&Out.Out(), dmCompress);
    CopyAll(*In, *Encoder);
    Encoder->Finish();
    Encoder.reset();
    Out.Commit();
    return 0;
}

int Decompress(const std::vector<std::string>& Arguments, bool Zlib)
{
    if (!NeedTwoFiles(Arguments))
        return 2;
    TChain In(new TFileStream(Arguments[0], faRead | faShareRead));
    TOutputFile Out(Arguments[1]);
    if (Zlib) {
        TZlibStream Decoder(In.get(), dmDecompress);
        CopyAll(Decoder, Out.Out());
        if (!Decoder.TrailerChecked())
            throw EInOutError(ReadLessThanExpectedText);
    } else {
        TDeflateStream Decoder(In.get(), dmDecompress);
        CopyAll(Decoder, Out.Out());
        if (!Decoder.FinalBlockDone())
            throw EInOutError(ReadLessThanExpectedText);
    }
    Out.Commit();
    return 0;
}

template <typename TUpdate>
int Checksum(const std::vector<std::string>& Arguments, TUpdate Update)
{
    if (Arguments.size() != 1) {
        std::fprintf(stderr, "usage: FILE\n");
        return 2;
    }
    TFileStream In(Arguments[0], faRead | faShareRead);
    In.SetStrict(false);
    std::vector<char> Block(BlockSize);
    for (;;) {
        const int64_t Got = In.Read(Block.data(), BlockSize);
        if (Got <= 0)
            break;
        Update(Block.data(), size_t(Got));
    }
    return 0;
}

const TBenchCommandRegistrar DeflateCommand("deflate", "IN OUT", [](const auto& Arguments) { return Compress(Arguments, false); });
const TBenchCommandRegistrar InflateCommand("inflate", "IN OUT", [](const auto& Arguments) { return Decompress(Arguments, false); });
const TBenchCommandRegistrar ZlibDeflateCommand("zlib-deflate", "IN OUT",
                                                [](const auto& Arguments) { return Compress(Arguments, true); });
const TBenchCommandRegistrar ZlibInflateCommand("zlib-inflate", "IN OUT",
                                                [](const auto& Arguments) { return Decompress(Arguments, true); });
const TBenchCommandRegistrar Crc32Command("crc32", "FILE", [](const auto& Arguments) {
    uint32_t Crc = 0;
    const int Result = Checksum(Arguments, [&](const char* Bytes, size_t Count) { Crc = CRC32(Crc, Bytes, Count); });
    if (Result == 0)
        std::printf("%08x\n", Crc);
    return Result;
});
const TBenchCommandRegistrar Adler32Command("adler32", "FILE", [](const auto& Arguments) {
    TAdler32 Adler;
    const int Result = Checksum(Arguments, [&](const char* Bytes, size_t Count) { AdlerUpdate(Adler, Bytes, Count); });
    if (Result == 0)
        std::printf("%08x\n", AdlerChecksum(Adler));
    return Result;
});

}  // namespace
}  // namespace tavrolin::bench
