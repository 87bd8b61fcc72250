#include "streams/StreamClass.h"

#include "streams/BufStream.h"
#include "streams/ReplacingFile.h"

#include <memory>

namespace tavrolin {

namespace {

struct TChainDeleter {
    void operator()(TBaseStream* Stream) const { TFilterStream::FreeChain(Stream); }
};

}  // namespace

void TStreamClass::SaveToStream(TBaseStream&) {}

void TStreamClass::LoadFromStream(TBaseStream&) {}

void TStreamClass::ReadFromStream(TBaseStream& Stream)
{
    LoadFromStream(Stream);
}

void TStreamClass::SaveToFile(const std::string& FileName)
{
    TReplacingFile File(FileName);
    SaveToStream(File.Stream());
    File.Commit();
}

void TStreamClass::LoadFromFile(const std::string& FileName)
{
    std::unique_ptr<TBaseStream, TChainDeleter> Stream(OpenBufferedFile(FileName, false));
    LoadFromStream(*Stream);
}

}  // namespace tavrolin
