#include "search/TextSearch.h"

#include "platform/FileCompare.h"
#include "platform/FileSystem.h"
#include "platform/TextTable.h"
#include "search/SearchCriteria.h"

#include <cstring>

namespace tavrolin {

namespace {

void UpperCaseInPlace(char* Data, size_t Length)
{
    // Branch-free so the compiler vectorises it.
    for (size_t I = 0; I < Length; ++I) {
        const unsigned char Byte = static_cast<unsigned char>(Data[I]);
        Data[I] = char(Byte - ((unsigned(Byte) - 'a' < 26u) ? 32 : 0));
    }
}

}  // namespace

TTextFinder::TTextFinder(std::string_view Text, bool CaseSensitive) : Pattern(Text), CaseSensitive(CaseSensitive)
{
    if (Pattern.size() > MaxSearchTextBytes)
        throw Exception(ProgramMessage("STextTooLong"));
    if (!CaseSensitive)
        UpperCaseInPlace(Pattern.data(), Pattern.size());
}

bool TTextFinder::BlockContains(char* Data, size_t Length) const
{
    if (!CaseSensitive)
        UpperCaseInPlace(Data, Length);
    return memmem(Data, Length, Pattern.data(), Pattern.size()) != nullptr;
}

bool TTextFinder::FileContains(const std::string& Path, bool RaiseErrors, const std::atomic<bool>* Cancel) const
{
    if (Pattern.empty())
        return true;
    const size_t Keep = Pattern.size() - 1;
    // One buffer per thread: the kept tail of the previous block, then the new block.
    thread_local TAlignedBuffer Buffer(TextSearchBlockBytes + MaxSearchTextBytes);
    char* const Start = reinterpret_cast<char*>(Buffer.Data());
    try {
        TSequentialFile File(Path);
        size_t Kept = 0;
        for (;;) {
            if (Cancel && Cancel->load(std::memory_order_relaxed))
                return false;
            const size_t Got = File.Read(Start + Kept, TextSearchBlockBytes);
            if (Got == 0)
                return false;
            if (!CaseSensitive)
                UpperCaseInPlace(Start + Kept, Got);
            const size_t Filled = Kept + Got;
            if (Filled >= Pattern.size() && memmem(Start, Filled, Pattern.data(), Pattern.size()))
                return true;
            if (Got < TextSearchBlockBytes)
                return false;
            Kept = Filled < Keep ? Filled : Keep;
            std::memmove(Start, Start + Filled - Kept, Kept);
        }
    } catch (const EFileSystem&) {
        if (RaiseErrors)
            throw;
        return false;
    }
}

}  // namespace tavrolin
