#pragma once
// Test inputs and the zlib reference calls shared by the stream tests.

#include "platform/TextTable.h"
#include "streams/Streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tavrolin::test {

// Deterministic inputs of the kinds Deflate meets: text, PNG-like rows, noise, runs.
std::string SampleText(size_t Size);
std::string SampleRows(size_t Size);
std::string RandomBytes(size_t Size, uint32_t Seed);
std::string RepeatedPattern(size_t PatternSize, size_t Count);

// Raw Deflate (no header) by zlib at Level with Strategy; WindowBits -15 unless given.
std::string ZlibDeflate(const std::string& Data, int Level, int Strategy = 0, int WindowBits = -15);
// Raw inflate by zlib: true and the output when zlib reaches the stream end.
bool ZlibInflate(const std::string& Compressed, std::string& Output, int WindowBits = -15);

// The program's own Deflate over a memory stream; WriteSizes cycles through the sizes of
// the individual writes (empty: one write).
std::string OurDeflate(const std::string& Data, int BlockType = 0, const std::vector<size_t>& WriteSizes = {});
// The program's own inflate of the whole input, strict: raises for corrupt or short data.
std::string OurInflate(const std::string& Compressed);

// Equal bytes; on a difference reports the sizes and the first differing offset instead
// of both strings.
testing::AssertionResult SameBytes(const std::string& Actual, const std::string& Expected);

// A stream whose data arrives in parts, as from a pipe or a download.
class TArrivingStream : public TBaseStream {
public:
    explicit TArrivingStream(std::string Data) : Data(std::move(Data)) { IsReadable = true; }
    void Arrive(size_t Count) { Limit = std::min(Data.size(), Limit + Count); }
    int64_t Read(void* Buffer, int64_t Count) override
    {
        const size_t Take = std::min<size_t>(size_t(Count), Limit - Next);
        std::memcpy(Buffer, Data.data() + Next, Take);
        Next += Take;
        if (int64_t(Take) < Count && IsStrict)
            throw EInOutError(ProgramMessage(ReadLessThanExpectedText));
        return int64_t(Take);
    }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Available() override { return int64_t(Limit - Next); }

private:
    std::string Data;
    size_t Limit = 0;
    size_t Next = 0;
};

}  // namespace tavrolin::test
