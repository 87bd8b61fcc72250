#pragma once
// Text lines over a buffered stream. Lines are written with CR LF; reading accepts LF,
// CR, CR LF and LF CR files (the first line end in the stream decides).

#include "streams/BufStream.h"

#include <string>
#include <string_view>

namespace tavrolin {

class TTextStream : public TBufferedStream {
public:
    TTextStream(int64_t ReadBufferSize, TBaseStream* Inner, int64_t WriteBufferSize);

    virtual void WriteText(std::string_view Text);
    // Writes Text and CR LF, counts the line and returns the bytes written.
    virtual int64_t WriteLine(std::string_view Text);
    // The next line without its terminator; returns its length. Raises EInOutError at the
    // end of the data when nothing is left.
    virtual int64_t ReadLine(std::string& Line);

    int64_t LineCount() const { return Lines; }

private:
    bool RefillReadBuffer();

    // 0 while undecided, else the character that ends lines and its companion, which is
    // dropped wherever it occurs.
    char LineEnd = 0;
    char Companion = 0;
    int64_t Lines = 0;
};

// For writing: read + write + create with a 64 KiB write buffer. For reading: read only,
// with a 64 KiB read buffer. The caller frees the chain with TFilterStream::FreeChain.
TTextStream* OpenTextFile(const std::string& FileName, bool ForWriting);

}  // namespace tavrolin
