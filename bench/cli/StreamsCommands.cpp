// tavrolin-bench deflate|inflate|zlib-deflate|zlib-inflate IN OUT, crc32|adler32 FILE:
// the program's own Deflate and checksums over whole files, for timing and outside checks.
#include "BenchCommand.h"

#include "platform/TextTable.h"
#include "streams/Adler32.h"
#include "streams/BufStream.h"
#include "streams/CRC32Stream.h"
#include "streams/Deflate.h"
#include "streams/ReplacingFile.h"
#include "streams/ZlibStream.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace tavrolin::bench {
namespace {

struct TChainDeleter {
    void operator()(TBaseStream* Stream) const { TFilterStream::FreeChain(Stream); }
};
using TChain = std::unique_ptr<TBaseStream, TChainDeleter>;

constexpr int64_t BlockSize = 1 << 20;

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
    // A failed run leaves an existing OUT as it was.
    TReplacingFile Out(Arguments[1]);
    std::unique_ptr<TBaseStream> Encoder;
    if (Zlib)
        Encoder = std::make_unique<TZlibStream>(&Out.Stream(), dmCompress);
    else
        Encoder = std::make_unique<TDeflateStream>(&Out.Stream(), dmCompress);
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
    // A failed run leaves an existing OUT as it was.
    TReplacingFile Out(Arguments[1]);
    if (Zlib) {
        TZlibStream Decoder(In.get(), dmDecompress);
        CopyAll(Decoder, Out.Stream());
        if (!Decoder.TrailerChecked())
            throw EInOutError(ProgramMessage(ReadLessThanExpectedText));
    } else {
        TDeflateStream Decoder(In.get(), dmDecompress);
        CopyAll(Decoder, Out.Stream());
        if (!Decoder.FinalBlockDone())
            throw EInOutError(ProgramMessage(ReadLessThanExpectedText));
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
