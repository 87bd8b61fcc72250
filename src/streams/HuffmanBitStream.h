#pragma once
// Canonical Huffman codes (RFC 1951, section 3.2.2) for a bit stream: code lengths
// limited to a maximum for encoding, and table-driven decoding.
//
// A decode table has 2^TableBits main entries indexed by the next TableBits input bits,
// followed by subtables for longer codes. Every entry is 32 bits:
//   bits 0-7    bits to consume: codeword length plus extra bits (for a subtable
//               pointer: TableBits)
//   bits 8-11   codeword length (for a subtable pointer: the subtable's index bits;
//               in a subtable: the length beyond TableBits)
//   bit 12      literal byte                  bit 13   subtable pointer
//   bit 14      end of block                  bit 15   invalid code
//   bits 16-31  value: the symbol, a literal, a length or distance base, or the
//               subtable's offset from the table start
// The builder takes a result per symbol holding flags, value and the count of extra bits
// (in bits 0-7) and adds the codeword length to it.

#include "streams/BitStream.h"

namespace tavrolin {

// Corrupt compressed data.
class EDeflateError : public Exception {
public:
    EDeflateError() : Exception("Error in compressed data") {}
};

struct THuffmanCode {
    uint16_t Code = 0;  // bit-reversed, ready for least-significant-first output
    uint8_t Length = 0;
};

namespace HuffmanEntry {
inline constexpr uint32_t Literal = 1u << 12;
inline constexpr uint32_t Subtable = 1u << 13;
inline constexpr uint32_t EndOfBlock = 1u << 14;
inline constexpr uint32_t Invalid = 1u << 15;
inline constexpr uint32_t Exceptional = Subtable | EndOfBlock | Invalid;
inline uint32_t Consume(uint32_t Entry) { return Entry & 0xFF; }
inline uint32_t CodeLength(uint32_t Entry) { return (Entry >> 8) & 0xF; }
inline uint32_t Value(uint32_t Entry) { return Entry >> 16; }
inline constexpr uint32_t Make(uint32_t Value, uint32_t Flags, uint32_t ExtraBits)
{
    return (Value << 16) | Flags | ExtraBits;
}
}  // namespace HuffmanEntry

// Which completeness rules a decode table follows (the ones zlib applies): code-length
// codes must be complete; literal/length and distance codes may be incomplete only when
// they have a single code of length 1, or no codes at all.
enum THuffmanCodeKind { hkCodeLengths, hkLiteralLengths, hkDistances };

class THuffmanBitStream : public TBitStream {
public:
    using TBitStream::TBitStream;

    // Code lengths limited to MaxLength from the frequencies, then canonical codes. Among
    // equal lengths the lower symbol gets the lower code; a symbol of frequency 0 gets no
    // code; a single used symbol gets length 1.
    static void BuildCodeLengths(const uint32_t* Frequencies, int Count, int MaxLength, THuffmanCode* Codes);
    // Canonical codes from the lengths already in Codes.
    static void AssignCanonicalCodes(THuffmanCode* Codes, int Count);
    // The fixed literal/length codes (288) and the 5-bit distance codes (30).
    static void FixedCodes(THuffmanCode* LiteralCodes, THuffmanCode* DistanceCodes);

    // Builds a decode table in the layout above. Returns false for an over-subscribed code
    // or an incomplete one that Kind does not allow. Table must hold the entries the
    // largest code of its kind needs (see the ...TableSize constants of the decoder).
    static bool BuildDecodeTable(uint32_t* Table, unsigned TableBits, const uint8_t* Lengths, int Count,
                                 const uint32_t* Results, THuffmanCodeKind Kind);

    // Reads one symbol with a table built with Results = Make(symbol, 0, 0). Raises
    // EInOutError "Read less than expected" at the end of the input and EDeflateError for
    // an invalid code.
    int DecodeSymbol(const uint32_t* Table, unsigned TableBits);
};

}  // namespace tavrolin
