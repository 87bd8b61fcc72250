// Deflate, inflate, CRC-32 and Adler-32 of the program side by side with zlib and
// libdeflate, on the three corpora of DeflateCorpora.h. bench/bench-deflate.sh prints the
// ratios. Counters: "bytes" is the uncompressed size, "compressed" the Deflate size.
#include "DeflateCorpora.h"

#include "streams/Adler32.h"
#include "streams/CRC32Stream.h"
#include "streams/Deflate.h"
#include "streams/MemStream.h"

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <functional>
#include <map>
#include <stdexcept>

namespace {

using namespace tavrolin;

const std::string& Corpus(int Index)
{
    static std::map<int, std::string> Cache;
    auto Found = Cache.find(Index);
    if (Found == Cache.end()) {
        std::string Data = Index == 0 ? bench::PhotoRows() : Index == 1 ? bench::ScreenshotRows() : bench::SourceText();
        Found = Cache.emplace(Index, std::move(Data)).first;
    }
    return Found->second;
}

const char* CorpusName(int Index)
{
    return Index == 0 ? "photo" : Index == 1 ? "screenshot" : "source";
}

std::string ZlibRaw(const std::string& Data, int Level)
{
    z_stream Z{};
    deflateInit2(&Z, Level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string Out(deflateBound(&Z, uLong(Data.size())), '\0');
    Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
    Z.avail_in = uInt(Data.size());
    Z.next_out = reinterpret_cast<Bytef*>(Out.data());
    Z.avail_out = uInt(Out.size());
    if (deflate(&Z, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("zlib deflate");
    Out.resize(Z.total_out);
    deflateEnd(&Z);
    return Out;
}

// Counts what the compressor writes and keeps nothing.
class TCountingSink : public TBaseStream {
public:
    TCountingSink() { IsWritable = true; }
    int64_t Write(const void*, int64_t Count) override
    {
        Bytes += Count;
        return Count;
    }
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Available() override { return 0; }
    int64_t Bytes = 0;
};

void SetCounters(benchmark::State& State, size_t Bytes, size_t Compressed)
{
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Bytes));
    State.counters["bytes"] = double(Bytes);
    State.counters["compressed"] = double(Compressed);
}

void InflateOurs(benchmark::State& State)
{
    const std::string& Data = Corpus(int(State.range(0)));
    const std::string Compressed = ZlibRaw(Data, 6);
    TMemStream Input;
    Input.Write(Compressed.data(), int64_t(Compressed.size()));
    std::string Out(Data.size(), '\0');
    for (auto _ : State) {
        Input.Seek(0);
        TDeflateStream Inflate(&Input, dmDecompress);
        Inflate.Read(Out.data(), int64_t(Out.size()));
        benchmark::DoNotOptimize(Out.data());
    }
    if (Out != Data)
        State.SkipWithError("output differs");
    SetCounters(State, Data.size(), Compressed.size());
}

void InflateZlib(benchmark::State& State)
{
    const std::string& Data = Corpus(int(State.range(0)));
    const std::string Compressed = ZlibRaw(Data, 6);
    std::string Out(Data.size(), '\0');
    for (auto _ : State) {
        z_stream Z{};
        inflateInit2(&Z, -15);
        Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Compressed.data()));
        Z.avail_in = uInt(Compressed.size());
        Z.next_out = reinterpret_cast<Bytef*>(Out.data());
        Z.avail_out = uInt(Out.size());
        inflate(&Z, Z_FINISH);
        inflateEnd(&Z);
        benchmark::DoNotOptimize(Out.data());
    }
    SetCounters(State, Data.size(), Compressed.size());
}

void InflateLibdeflate(benchmark::State& State)
{
    const std::string& Data = Corpus(int(State.range(0)));
    const std::string Compressed = ZlibRaw(Data, 6);
    std::string Out(Data.size(), '\0');
    libdeflate_decompressor* Decompressor = libdeflate_alloc_decompressor();
    for (auto _ : State) {
        libdeflate_deflate_decompress(Decompressor, Compressed.data(), Compressed.size(), Out.data(), Out.size(), nullptr);
        benchmark::DoNotOptimize(Out.data());
    }
    libdeflate_free_decompressor(Decompressor);
    SetCounters(State, Data.size(), Compressed.size());
}

void DeflateOurs(benchmark::State& State)
{
    const std::string& Data = Corpus(int(State.range(0)));
    int64_t Compressed = 0;
    for (auto _ : State) {
        TCountingSink Sink;
        TDeflateStream Deflate(&Sink, dmCompress);
        Deflate.Write(Data.data(), int64_t(Data.size()));
        Deflate.Finish();
        Compressed = Sink.Bytes;
    }
    SetCounters(State, Data.size(), size_t(Compressed));
}

void DeflateZlib(benchmark::State& State)
{
    const std::string& Data = Corpus(int(State.range(0)));
    size_t Compressed = 0;
    for (auto _ : State)
        Compressed = ZlibRaw(Data, 6).size();
    SetCounters(State, Data.size(), Compressed);
}

void DeflateLibdeflate(benchmark::State& State)
{
    const std::string& Data = Corpus(int(State.range(0)));
    libdeflate_compressor* Compressor = libdeflate_alloc_compressor(6);
    std::string Out(libdeflate_deflate_compress_bound(Compressor, Data.size()), '\0');
    size_t Compressed = 0;
    for (auto _ : State)
        Compressed = libdeflate_deflate_compress(Compressor, Data.data(), Data.size(), Out.data(), Out.size());
    libdeflate_free_compressor(Compressor);
    SetCounters(State, Data.size(), Compressed);
}

template <typename TFunction>
void Checksum(benchmark::State& State, TFunction Function)
{
    const std::string& Data = Corpus(2);
    for (auto _ : State)
        benchmark::DoNotOptimize(Function(reinterpret_cast<const uint8_t*>(Data.data()), Data.size()));
    SetCounters(State, Data.size(), 0);
}

void Crc32Ours(benchmark::State& State)
{
    Checksum(State, [](const uint8_t* Bytes, size_t Count) { return tavrolin::CRC32(0, Bytes, Count); });
}
void Crc32Zlib(benchmark::State& State)
{
    Checksum(State, [](const uint8_t* Bytes, size_t Count) { return crc32(0, Bytes, uInt(Count)); });
}
void Crc32Libdeflate(benchmark::State& State)
{
    Checksum(State, [](const uint8_t* Bytes, size_t Count) { return libdeflate_crc32(0, Bytes, Count); });
}
void Adler32Ours(benchmark::State& State)
{
    Checksum(State, [](const uint8_t* Bytes, size_t Count) { return tavrolin::Adler32(1, Bytes, Count); });
}
void Adler32Zlib(benchmark::State& State)
{
    Checksum(State, [](const uint8_t* Bytes, size_t Count) { return adler32(1, Bytes, uInt(Count)); });
}
void Adler32Libdeflate(benchmark::State& State)
{
    Checksum(State, [](const uint8_t* Bytes, size_t Count) { return libdeflate_adler32(1, Bytes, Count); });
}

void RegisterAll()
{
    const std::pair<const char*, void (*)(benchmark::State&)> PerCorpus[] = {
        {"Inflate/ours", InflateOurs},     {"Inflate/zlib", InflateZlib}, {"Inflate/libdeflate", InflateLibdeflate},
        {"Deflate/ours", DeflateOurs},     {"Deflate/zlib6", DeflateZlib}, {"Deflate/libdeflate6", DeflateLibdeflate},
    };
    for (int Index = 0; Index < 3; ++Index)
        for (const auto& [Name, Function] : PerCorpus)
            benchmark::RegisterBenchmark((std::string(Name) + "/" + CorpusName(Index)).c_str(), Function)
                ->Arg(Index)
                ->Unit(benchmark::kMillisecond);
    const std::pair<const char*, void (*)(benchmark::State&)> Checksums[] = {
        {"CRC32/ours", Crc32Ours},     {"CRC32/zlib", Crc32Zlib},     {"CRC32/libdeflate", Crc32Libdeflate},
        {"Adler32/ours", Adler32Ours}, {"Adler32/zlib", Adler32Zlib}, {"Adler32/libdeflate", Adler32Libdeflate},
    };
    for (const auto& [Name, Function] : Checksums)
        benchmark::RegisterBenchmark(Name, Function)->Unit(benchmark::kMillisecond);
}

const int Registered = (RegisterAll(), 0);

}  // namespace
