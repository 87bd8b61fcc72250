#pragma once
// Base of objects that save and load themselves through streams.

#include "streams/Streams.h"

#include <string>

namespace tavrolin {

class TStreamClass {
public:
    virtual ~TStreamClass() = default;

    virtual void SaveToStream(TBaseStream& Stream);
    virtual void LoadFromStream(TBaseStream& Stream);
    // Calls LoadFromStream.
    virtual void ReadFromStream(TBaseStream& Stream);
    // Through a 64 KiB write buffer into a new file that replaces FileName only when
    // SaveToStream and the writing succeeded (TReplacingFile).
    virtual void SaveToFile(const std::string& FileName);
    virtual void LoadFromFile(const std::string& FileName);
};

}  // namespace tavrolin
