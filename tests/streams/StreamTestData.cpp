#include "StreamTestData.h"

#include "platform/TextTable.h"
#include "streams/Deflate.h"
#include "streams/MemStream.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace tavrolin::test {

namespace {

uint32_t NextRandom(uint32_t& State)
{
    State ^= State << 13;
    State ^= State >> 17;
    State ^= State << 5;
    return State;
}

}  // namespace

std::string SampleText(size_t Size)
{
    static const char* const Words[] = {"stream", "block",  "window", "return", "const", "int", "the",
                                        "Huffman", "length", "of",     "for",    "(",     ")",   ";\n",
                                        "{",       "}",      "=",      "Count",  "+=",    "if",  " "};
    std::string Text;
    uint32_t State = 12345;
    while (Text.size() < Size) {
        Text += Words[NextRandom(State) % (sizeof Words / sizeof *Words)];
        Text += ' ';
    }
    Text.resize(Size);
    return Text;
}

std::string SampleRows(size_t Size)
{
    // Filtered rows of a smooth picture with noise: small values around zero.
    std::string Rows(Size, '\0');
    uint32_t State = 777;
    for (size_t i = 0; i < Size; ++i) {
        if (i % 301 == 0) {
            Rows[i] = char(i / 301 % 5);
            continue;
        }
        const int Noise = int(NextRandom(State) % 9) - 4;
        Rows[i] = char(uint8_t(Noise + int((i / 97) % 3)));
    }
    return Rows;
}

std::string RandomBytes(size_t Size, uint32_t Seed)
{
    std::string Bytes(Size, '\0');
    uint32_t State = Seed | 1;
    for (char& Byte : Bytes)
        Byte = char(NextRandom(State));
    return Bytes;
}

std::string RepeatedPattern(size_t PatternSize, size_t Count)
{
    const std::string Pattern = RandomBytes(PatternSize, 99);
    std::string Result;
    for (size_t i = 0; i < Count; ++i)
        Result += Pattern;
    return Result;
}

std::string ZlibDeflate(const std::string& Data, int Level, int Strategy, int WindowBits)
{
    z_stream Z{};
    if (deflateInit2(&Z, Level, Z_DEFLATED, WindowBits, 8, Strategy) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string Output(deflateBound(&Z, uLong(Data.size())) + 64, '\0');
    Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
    Z.avail_in = uInt(Data.size());
    Z.next_out = reinterpret_cast<Bytef*>(Output.data());
    Z.avail_out = uInt(Output.size());
    const int Result = deflate(&Z, Z_FINISH);
    Output.resize(Z.total_out);
    deflateEnd(&Z);
    if (Result != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return Output;
}

bool ZlibInflate(const std::string& Compressed, std::string& Output, int WindowBits)
{
    z_stream Z{};
    if (inflateInit2(&Z, WindowBits) != Z_OK)
        throw std::runtime_error("inflateInit2");
    Output.clear();
    Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Compressed.data()));
    Z.avail_in = uInt(Compressed.size());
    char Block[65536];
    int Result;
    do {
        Z.next_out = reinterpret_cast<Bytef*>(Block);
        Z.avail_out = sizeof Block;
        Result = inflate(&Z, Z_NO_FLUSH);
        Output.append(Block, sizeof Block - Z.avail_out);
    } while (Result == Z_OK);
    inflateEnd(&Z);
    return Result == Z_STREAM_END;
}

std::string OurDeflate(const std::string& Data, int BlockType, const std::vector<size_t>& WriteSizes)
{
    TMemStream Memory;
    {
        TDeflateStream Deflate(&Memory, dmCompress);
        Deflate.SetBlockType(TDeflateBlockType(BlockType));
        size_t Done = 0;
        size_t Turn = 0;
        while (Done < Data.size()) {
            const size_t Size = WriteSizes.empty() ? Data.size() : std::max<size_t>(1, WriteSizes[Turn++ % WriteSizes.size()]);
            const size_t Take = std::min(Size, Data.size() - Done);
            Deflate.Write(Data.data() + Done, int64_t(Take));
            Done += Take;
        }
        Deflate.Finish();
    }
    return Memory.Contents();
}

std::string OurInflate(const std::string& Compressed)
{
    TMemStream Memory;
    Memory.Write(Compressed.data(), int64_t(Compressed.size()));
    Memory.Seek(0);
    TDeflateStream Inflate(&Memory, dmDecompress);
    std::string Output;
    char Block[70000];
    while (!Inflate.EndOfStream()) {
        const int64_t Got = Inflate.Read(Block, int64_t(std::min<int64_t>(sizeof Block, Inflate.Available())));
        Output.append(Block, size_t(Got));
    }
    if (!Inflate.FinalBlockDone())
        throw EInOutError(ProgramMessage(ReadLessThanExpectedText));
    return Output;
}

testing::AssertionResult SameBytes(const std::string& Actual, const std::string& Expected)
{
    if (Actual == Expected)
        return testing::AssertionSuccess();
    size_t First = 0;
    while (First < Actual.size() && First < Expected.size() && Actual[First] == Expected[First])
        ++First;
    return testing::AssertionFailure() << "got " << Actual.size() << " bytes, expected " << Expected.size()
                                       << ", first difference at " << First;
}

}  // namespace tavrolin::test
