// Deflate round trip: the input's first bytes choose write sizes and block-type switches,
// the rest is the data. zlib's inflater and the program's own must both give it back.
#include "streams/Deflate.h"
#include "streams/MemStream.h"

#include <zlib.h>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 4)
        return 0;
    const uint8_t* Plan = Data;
    const size_t PlanSize = 4;
    const std::string Input(reinterpret_cast<const char*>(Data + PlanSize), Size - PlanSize);

    tavrolin::TMemStream Compressed;
    {
        tavrolin::TDeflateStream Deflate(&Compressed, tavrolin::dmCompress);
        size_t Done = 0;
        size_t Turn = 0;
        while (Done < Input.size()) {
            const uint8_t Step = Plan[Turn++ % PlanSize];
            // Low bits: the write size, 1 to 4096 bytes on a rough log scale; the top bits
            // switch the block type now and then, or end the block.
            const size_t WriteSize = size_t(1) << (Step & 7) | (Step >> 3 & 7);
            const size_t Take = std::min(WriteSize * 17, Input.size() - Done);
            if ((Step >> 6) == 1)
                Deflate.SetBlockType(tavrolin::TDeflateBlockType(Step % 3));
            else if ((Step >> 6) == 2)
                Deflate.Flush();
            Deflate.Write(Input.data() + Done, int64_t(Take));
            Done += Take;
        }
        Deflate.Finish();
    }
    const std::string Stream = Compressed.Contents();

    z_stream Z{};
    inflateInit2(&Z, -15);
    std::string Output(Input.size() + 1, '\0');
    Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Stream.data()));
    Z.avail_in = uInt(Stream.size());
    Z.next_out = reinterpret_cast<Bytef*>(Output.data());
    Z.avail_out = uInt(Output.size());
    if (inflate(&Z, Z_FINISH) != Z_STREAM_END || Z.total_out != Input.size())
        std::abort();
    inflateEnd(&Z);
    Output.resize(Input.size());
    if (Output != Input)
        std::abort();

    Compressed.Seek(0);
    tavrolin::TDeflateStream Inflate(&Compressed, tavrolin::dmDecompress);
    std::string Back(Input.size(), '\0');
    if (Inflate.Read(Back.data(), int64_t(Back.size())) != int64_t(Back.size()) || Back != Input ||
        Inflate.Available() != 0 || !Inflate.FinalBlockDone())
        std::abort();
    return 0;
}
