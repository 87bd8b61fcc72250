#include "panels/NaturalOrder.h"

#include <QChar>

#include <cstdint>

namespace tavrolin {

namespace {

bool IsDigit(char Character)
{
    return Character >= '0' && Character <= '9';
}

// Decodes one UTF-8 character at Position; an invalid byte stands for itself with a
// value above every code point, so raw names still order consistently.
char32_t NextCharacter(std::string_view Text, size_t& Position)
{
    const unsigned char Lead = static_cast<unsigned char>(Text[Position]);
    if (Lead < 0x80) {
        ++Position;
        return Lead;
    }
    int Length = Lead >= 0xF0 && Lead < 0xF8 ? 4 : Lead >= 0xE0 ? 3 : Lead >= 0xC2 && Lead < 0xE0 ? 2 : 0;
    if (Length && Position + size_t(Length) <= Text.size()) {
        char32_t Code = Lead & (0x7F >> Length);
        bool Valid = true;
        for (int I = 1; I < Length; ++I) {
            const unsigned char Next = static_cast<unsigned char>(Text[Position + size_t(I)]);
            if ((Next & 0xC0) != 0x80) {
                Valid = false;
                break;
            }
            Code = Code << 6 | (Next & 0x3F);
        }
        if (Valid && Code <= 0x10FFFF) {
            Position += size_t(Length);
            return Code;
        }
    }
    ++Position;
    return 0x110000 + Lead;
}

char32_t Fold(char32_t Code)
{
    if (Code < 0x80)
        return Code >= 'A' && Code <= 'Z' ? Code + 32 : Code;
    return Code <= 0x10FFFF ? QChar::toCaseFolded(Code) : Code;
}

char LowerAscii(char Character)
{
    return Character >= 'A' && Character <= 'Z' ? char(Character + 32) : Character;
}

uint64_t NumberValue(std::string_view Digits)
{
    uint64_t Value = 0;
    for (char Digit : Digits)
        Value = Value * 10 + uint64_t(Digit - '0');
    return Value;
}

}  // namespace

int CompareFileNames(std::string_view A, std::string_view B)
{
    size_t I = 0, J = 0;
    while (I < A.size() && J < B.size()) {
        const unsigned char X = static_cast<unsigned char>(A[I]);
        const unsigned char Y = static_cast<unsigned char>(B[J]);
        if (X < 0x80 && Y < 0x80) {
            const unsigned char FoldX = X >= 'A' && X <= 'Z' ? X + 32 : X;
            const unsigned char FoldY = Y >= 'A' && Y <= 'Z' ? Y + 32 : Y;
            if (FoldX != FoldY)
                return FoldX < FoldY ? -1 : 1;
            ++I;
            ++J;
            continue;
        }
        const char32_t CodeX = Fold(NextCharacter(A, I));
        const char32_t CodeY = Fold(NextCharacter(B, J));
        if (CodeX != CodeY)
            return CodeX < CodeY ? -1 : 1;
    }
    if (I < A.size())
        return 1;
    if (J < B.size())
        return -1;
    return A.compare(B) < 0 ? -1 : A == B ? 0 : 1;
}

int NaturalCompare(std::string_view A, std::string_view B)
{
    constexpr size_t NumberLimit = 16;
    size_t Position = 0;
    size_t RunStart = std::string_view::npos;
    const size_t Common = A.size() < B.size() ? A.size() : B.size();
    // Letters that differ only in case count as equal here, so "File5" and "file10"
    // still compare their numbers.
    while (Position < Common && LowerAscii(A[Position]) == LowerAscii(B[Position])) {
        if (IsDigit(A[Position])) {
            if (RunStart == std::string_view::npos)
                RunStart = Position;
        } else {
            RunStart = std::string_view::npos;
        }
        ++Position;
    }
    if (Position == Common && A.size() == B.size())
        return CompareFileNames(A, B);
    const bool DigitA = Position < A.size() && IsDigit(A[Position]);
    const bool DigitB = Position < B.size() && IsDigit(B[Position]);
    if (RunStart == std::string_view::npos && DigitA && DigitB)
        RunStart = Position;
    if (RunStart != std::string_view::npos) {
        size_t EndA = Position, EndB = Position;
        while (EndA < A.size() && IsDigit(A[EndA]))
            ++EndA;
        while (EndB < B.size() && IsDigit(B[EndB]))
            ++EndB;
        if (EndA <= NumberLimit && EndB <= NumberLimit) {
            const uint64_t NumberA = NumberValue(A.substr(RunStart, EndA - RunStart));
            const uint64_t NumberB = NumberValue(B.substr(RunStart, EndB - RunStart));
            if (NumberA != NumberB)
                return NumberA < NumberB ? -1 : 1;
        }
    }
    return CompareFileNames(A, B);
}

}  // namespace tavrolin
