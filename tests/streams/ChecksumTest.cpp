#include "StreamTestData.h"

#include "streams/Adler32.h"
#include "streams/CRC32Stream.h"
#include "streams/MemStream.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace tavrolin::test {
namespace {

TEST(Checksum, KnownValues)
{
    struct TCase {
        std::string Text;
        uint32_t Crc;
        uint32_t Adler;
    };
    const TCase Cases[] = {
        {"", 0x00000000u, 0x00000001u},
        {"a", 0xE8B7BE43u, 0x00620062u},
        {"123456789", 0xCBF43926u, 0x091E01DEu},
        {"Wikipedia", 0xADAAC02Eu, 0x11E60398u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u, 0x5BDC0FDAu},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(CRC32(0, Case.Text.data(), Case.Text.size()), Case.Crc);
        EXPECT_EQ(Adler32(1, Case.Text.data(), Case.Text.size()), Case.Adler);
        TAdler32 Adler;
        for (char Character : Case.Text)
            AdlerUpdateByte(Adler, uint8_t(Character));
        EXPECT_EQ(AdlerChecksum(Adler), Case.Adler);
        // AdlerValue lies in memory most significant byte first, as in the zlib trailer.
        const uint32_t Value = AdlerValue(Adler);
        const auto* Bytes = reinterpret_cast<const uint8_t*>(&Value);
        EXPECT_EQ(Bytes[0], uint8_t(Case.Adler >> 24));
        EXPECT_EQ(Bytes[3], uint8_t(Case.Adler));
    }
}

TEST(Checksum, AgreesWithZlibAtEverySize)
{
    const std::string Data = RandomBytes(300000, 17) + std::string(70000, '\xFF');
    for (size_t Size : {1u, 15u, 16u, 17u, 63u, 64u, 255u, 256u, 257u, 5551u, 5552u, 5553u, 65536u, 370000u}) {
        for (size_t Offset : {0u, 1u, 7u}) {
            SCOPED_TRACE(std::to_string(Size) + " at " + std::to_string(Offset));
            const auto* Bytes = reinterpret_cast<const Bytef*>(Data.data() + Offset);
            const size_t Count = std::min(Size, Data.size() - Offset);
            EXPECT_EQ(CRC32(0, Bytes, Count), crc32(0, Bytes, uInt(Count)));
            EXPECT_EQ(Adler32(1, Bytes, Count), adler32(1, Bytes, uInt(Count)));
            // Continuing from a previous value equals one pass.
            const size_t Half = Count / 2;
            EXPECT_EQ(CRC32(CRC32(0, Bytes, Half), Bytes + Half, Count - Half), crc32(0, Bytes, uInt(Count)));
            TAdler32 Adler;
            AdlerUpdate(Adler, Bytes, Half);
            AdlerUpdate(Adler, Bytes + Half, Count - Half);
            EXPECT_EQ(AdlerChecksum(Adler), adler32(1, Bytes, uInt(Count)));
        }
    }
}

TEST(Checksum, CrcStreamCountsWhatPasses)
{
    const std::string Data = SampleText(10000);
    TMemStream Memory;
    TCRC32Stream Writer(&Memory);
    Writer.Write(Data.data(), int64_t(Data.size()));
    EXPECT_EQ(Writer.CRCValue(), CRC32(0, Data.data(), Data.size()));
    Writer.ResetCRC();
    EXPECT_EQ(Writer.CRCValue(), 0u);
    Writer.UpdateCRC("123456789", 9);
    EXPECT_EQ(Writer.CRCValue(), 0xCBF43926u);

    Memory.Seek(0);
    TCRC32Stream Reader(&Memory);
    EXPECT_TRUE(Reader.CanRead() && Reader.CanWrite());
    std::string Back(Data.size(), '\0');
    Reader.Read(Back.data(), int64_t(Back.size()));
    EXPECT_EQ(Back, Data);
    EXPECT_EQ(Reader.CRCValue(), CRC32(0, Data.data(), Data.size()));
}

}  // namespace
}  // namespace tavrolin::test
