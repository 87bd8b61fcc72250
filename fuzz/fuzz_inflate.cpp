// Inflate differential: the program's inflater and zlib's must accept and reject the same
// raw Deflate streams and give the same output. Output is capped, so that bombs end.
#include "streams/Deflate.h"
#include "streams/MemStream.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr size_t OutputCap = 4 << 20;

enum TVerdict { vAccepted, vRejected, vCapped };

TVerdict Ours(const uint8_t* Data, size_t Size, std::string& Output)
{
    tavrolin::TMemStream Memory;
    Memory.Write(Data, int64_t(Size));
    Memory.Seek(0);
    tavrolin::TDeflateStream Inflate(&Memory, tavrolin::dmDecompress);
    Inflate.SetStrict(false);
    char Block[65536];
    try {
        while (Output.size() < OutputCap) {
            const int64_t Got = Inflate.Read(Block, sizeof Block);
            if (Got == 0)
                break;
            Output.append(Block, size_t(Got));
        }
    } catch (const tavrolin::Exception&) {
        return vRejected;
    }
    if (Output.size() >= OutputCap)
        return vCapped;
    return Inflate.FinalBlockDone() ? vAccepted : vRejected;
}

TVerdict Zlib(const uint8_t* Data, size_t Size, std::string& Output)
{
    z_stream Z{};
    inflateInit2(&Z, -15);
    Output.resize(OutputCap);
    Z.next_in = const_cast<Bytef*>(Data);
    Z.avail_in = uInt(Size);
    Z.next_out = reinterpret_cast<Bytef*>(Output.data());
    Z.avail_out = uInt(Output.size());
    const int Result = inflate(&Z, Z_FINISH);
    Output.resize(Z.total_out);
    inflateEnd(&Z);
    if (Result == Z_STREAM_END)
        return vAccepted;
    if (Z.avail_out == 0 && Result != Z_DATA_ERROR)
        return vCapped;
    return vRejected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    std::string OurOutput, ZlibOutput;
    const TVerdict Mine = Ours(Data, Size, OurOutput);
    const TVerdict Theirs = Zlib(Data, Size, ZlibOutput);
    if (Mine == vCapped || Theirs == vCapped)
        return 0;
    if (Mine != Theirs)
        std::abort();
    if (Mine == vAccepted && OurOutput != ZlibOutput)
        std::abort();
    return 0;
}
