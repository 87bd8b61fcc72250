#pragma once
// A file that is rewritten as a whole: the bytes go to a new file beside it, which takes
// the old file's place only when everything was written, so that a failed write (a full
// disk, an error of the writer) leaves the old file as it was.

#include "streams/Streams.h"

#include <memory>
#include <string>

namespace tavrolin {

class TFileStream;

class TReplacingFile {
public:
    // A link is followed to its file; a device or a pipe is written directly, as there
    // is nothing to keep. Raises EInOutError "Error opening \"%s\" - %s" when the new
    // file cannot be made.
    explicit TReplacingFile(const std::string& FileName);
    // Without Commit the new file is removed and the old one stays.
    ~TReplacingFile();
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    // The stream to write, with a 64 KiB write buffer.
    TBaseStream& Stream() { return *Buffered; }
    // Finishes the stream and puts the new file in place of the old one (which reaches
    // the disk first when it replaces a file).
    void Commit();

private:
    void Discard();

    std::string Target;
    std::string Temporary;  // empty when writing the target directly
    bool Replacing = false;
    uint32_t KeptMode = 0;
    TFileStream* File = nullptr;  // the end of Buffered's chain
    TBaseStream* Buffered = nullptr;
};

}  // namespace tavrolin
