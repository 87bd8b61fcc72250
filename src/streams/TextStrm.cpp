#include "streams/TextStrm.h"

#include "platform/TextTable.h"

namespace tavrolin {

TTextStream::TTextStream(int64_t ReadBufferSize, TBaseStream* Inner, int64_t WriteBufferSize)
    : TBufferedStream(ReadBufferSize, Inner, WriteBufferSize)
{
    IsReadable = ReadBuffer != nullptr;
}

void TTextStream::WriteText(std::string_view Text)
{
    Write(Text.data(), int64_t(Text.size()));
}

int64_t TTextStream::WriteLine(std::string_view Text)
{
    Write(Text.data(), int64_t(Text.size()));
    Write("\r\n", 2);
    ++Lines;
    return int64_t(Text.size()) + 2;
}

bool TTextStream::RefillReadBuffer()
{
    ReadNext = 0;
    ReadEnd = Inner->Read(ReadBuffer.get(), ReadCapacity);
    if (ReadEnd <= 0) {
        ReadEnd = 0;
        return false;
    }
    return true;
}

int64_t TTextStream::ReadLine(std::string& Line)
{
    if (!ReadBuffer)
        throw EInOutError(ProgramMessage("SStreamNotReadable"));
    Line.clear();
    bool ReadAnything = false;
    for (;;) {
        if (ReadNext == ReadEnd && !RefillReadBuffer())
            break;
        const uint8_t* Bytes = ReadBuffer.get();
        while (ReadNext < ReadEnd) {
            const char Character = char(Bytes[ReadNext++]);
            ReadAnything = true;
            if (LineEnd == 0 && (Character == '\n' || Character == '\r')) {
                LineEnd = Character;
                Companion = Character == '\n' ? '\r' : '\n';
            }
            if (LineEnd != 0 && Character == LineEnd) {
                ++Lines;
                return int64_t(Line.size());
            }
            if (LineEnd == 0 || Character != Companion)
                Line.push_back(Character);
        }
    }
    if (!ReadAnything)
        throw EInOutError(ReadErrorText(ProgramMessage(ReadLessThanExpectedText)));
    ++Lines;
    return int64_t(Line.size());
}

TTextStream* OpenTextFile(const std::string& FileName, bool ForWriting)
{
    if (ForWriting) {
        auto* File = new TFileStream(FileName, faRead | faWrite | faCreate);
        return new TTextStream(0, File, TBufferedStream::DefaultBufferSize);
    }
    auto* File = new TFileStream(FileName, faRead);
    return new TTextStream(TBufferedStream::DefaultBufferSize, File, 0);
}

}  // namespace tavrolin
