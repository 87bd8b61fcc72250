#include "imaging/ImageLoaders.h"

#include "imaging/LinarBitmap.h"
#include "imaging/LoaderUtils.h"
#include "imaging/LoaderList.h"
#include "platform/FileSystem.h"
#include "platform/TextTable.h"
#include "streams/BufStream.h"
#include "streams/Streams.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>

namespace tavrolin {

std::string UpperCaseAscii(std::string Text)
{
    for (char& C : Text)
        if (C >= 'a' && C <= 'z')
            C = char(C - 'a' + 'A');
    return Text;
}

namespace {

std::string LowerCaseAscii(std::string Text)
{
    for (char& C : Text)
        if (C >= 'A' && C <= 'Z')
            C = char(C - 'A' + 'a');
    return Text;
}

// Removes a file when it goes out of scope, whatever happened.
struct TRemoveOnExit {
    std::string Path;
    ~TRemoveOnExit()
    {
        try {
            RemoveFile(Path);
        } catch (...) {
        }
    }
};

}  // namespace

std::string GetFileExtension(const std::string& FileName)
{
    const std::size_t Last = FileName.find_last_of(".\\/:");
    if (Last == std::string::npos || FileName[Last] != '.')
        return {};
    return UpperCaseAscii(FileName.substr(Last + 1));
}

bool TBitmapLoader::CanLoad(const std::string& Extension)
{
    if (Extension.empty())
        return false;
    return UpperCaseAscii(GetLoadFilter()).find("*." + UpperCaseAscii(Extension)) != std::string::npos;
}

bool TBitmapLoader::CanSave(const std::string& Extension)
{
    if (Extension.empty())
        return false;
    return UpperCaseAscii(GetSaveFilter()).find("*." + UpperCaseAscii(Extension)) != std::string::npos;
}

std::string TBitmapLoader::GetLoadFilter() { return {}; }
std::string TBitmapLoader::GetSaveFilter() { return GetLoadFilter(); }

void TBitmapLoader::LoadFromStream(TBaseStream& Stream, const std::string& Extension, TLinearBitmap& Image)
{
    TRemoveOnExit Temporary{CreateLoaderTempFile(Extension)};
    {
        TFileStream File(Temporary.Path, faWrite | faShareRead);
        TStrictOff Relaxed(Stream);
        std::vector<std::uint8_t> Block(4096);
        std::int64_t Copied = 0;
        while (Copied < MaxTemporaryCopyBytes) {
            const std::int64_t Got =
                Stream.Read(Block.data(), std::min<std::int64_t>(4096, MaxTemporaryCopyBytes - Copied));
            if (Got <= 0)
                break;
            WriteBytes(File, Block.data(), std::size_t(Got));
            Copied += Got;
        }
    }
    LoadFromFile(Temporary.Path, Extension, Image);
}

void TBitmapLoader::SaveToStream(TBaseStream& Stream, const std::string& Extension, const TLinearBitmap& Image)
{
    TRemoveOnExit Temporary{CreateLoaderTempFile(Extension)};
    SaveToFile(Temporary.Path, Extension, Image);
    TFileStream File(Temporary.Path, faRead | faShareRead);
    Stream.CopyFrom(File);
}

void TBitmapLoader::LoadFromFile(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image)
{
    TFileStream File(FileName, faRead | faShareRead);
    LoadFromStream(File, Extension, Image);
}

void TBitmapLoader::SaveToFile(const std::string& FileName, const std::string& Extension, const TLinearBitmap& Image)
{
    SaveFileAsStream(FileName, Extension, Image);
}

void TBitmapLoader::LoadFileAsStream(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image)
{
    TFileStream File(FileName, faRead | faShareRead);
    LoadFromStream(File, Extension, Image);
}

void TBitmapLoader::SaveFileAsStream(const std::string& FileName, const std::string& Extension,
                                     const TLinearBitmap& Image)
{
    // The new file is written under a temporary name in the target's folder and renamed
    // over the target only when it is complete.
    static std::atomic<unsigned> Counter{0};
    const std::size_t Slash = FileName.find_last_of('/');
    const std::string Folder = Slash == std::string::npos ? std::string() : FileName.substr(0, Slash + 1);
    const std::string Name = Slash == std::string::npos ? FileName : FileName.substr(Slash + 1);
    const std::string Partial = Folder + "." + Name + ".partial-" + std::to_string(++Counter);
    TRemoveOnExit Cleanup{Partial};
    {
        TFileStream File(Partial, faRead | faWrite | faCreate);
        TBufferedStream Buffered(0, &File, 65536);
        SaveToStream(Buffered, Extension, Image);
        Buffered.Finish();
    }
    RenameReplace(Partial, FileName);
}

void TBitmapLoaders::RegisterLoader(TBitmapLoader* Loader) { Items.push_back(Loader); }

TBitmapLoader& TBitmapLoaders::FindLoader(const std::string& Extension) const
{
    const std::string Upper = UpperCaseAscii(Extension);
    for (TBitmapLoader* Loader : Items)
        if (Loader->CanLoad(Upper))
            return *Loader;
    throw EUnsupportedFileFormat(ProgramMessage("SUnsupportedFormatOf", {Upper}));
}

TBitmapLoader& TBitmapLoaders::FindSaver(const std::string& Extension) const
{
    const std::string Upper = UpperCaseAscii(Extension);
    for (TBitmapLoader* Loader : Items)
        if (Loader->CanSave(Upper))
            return *Loader;
    throw EUnsupportedFileFormat(ProgramMessage("SUnsupportedFormatOf", {Upper}));
}

// Layout of the result: "*.a;*.b;...)|*.a;*.b;...|Description (*.a)|*.a|...|", the
// pairs sorted ignoring case. A caller puts its own "All images (" in front.
std::string TBitmapLoaders::BuildFilterList() const
{
    std::vector<std::string> Pairs;
    for (TBitmapLoader* Loader : Items) {
        const std::string Filter = Loader->GetLoadFilter();
        std::size_t Start = 0;
        while (Start < Filter.size()) {
            std::size_t First = Filter.find('|', Start);
            std::size_t End = First == std::string::npos ? std::string::npos : Filter.find('|', First + 1);
            if (End == std::string::npos) {
                Pairs.push_back(Filter.substr(Start));
                break;
            }
            Pairs.push_back(Filter.substr(Start, End - Start));
            Start = End + 1;
        }
    }
    std::stable_sort(Pairs.begin(), Pairs.end(), [](const std::string& A, const std::string& B) {
        return LowerCaseAscii(A) < LowerCaseAscii(B);
    });
    std::string Joined;
    for (const std::string& Pair : Pairs)
        Joined += Pair + "|";

    std::vector<std::string> Seen;
    std::string Union;
    for (std::size_t At = Joined.find("*."); At != std::string::npos; At = Joined.find("*.", At + 2)) {
        std::size_t End = At + 2;
        while (End < Joined.size() && (std::isalnum(static_cast<unsigned char>(Joined[End])) || Joined[End] == '_'))
            ++End;
        const std::string Pattern = "*." + LowerCaseAscii(Joined.substr(At + 2, End - At - 2)) + ";";
        if (std::find(Seen.begin(), Seen.end(), Pattern) == Seen.end()) {
            Seen.push_back(Pattern);
            Union += Pattern;
        }
    }
    if (!Union.empty())
        Union.pop_back();
    return Union + ")|" + Union + "|" + Joined;
}

TBitmapLoaders& ImageLoaders()
{
    static TBitmapLoaders Registry = [] {
        TBitmapLoaders Loaders;
        for (TBitmapLoader* Loader : BuiltInLoaders())
            Loaders.RegisterLoader(Loader);
        return Loaders;
    }();
    return Registry;
}

}  // namespace tavrolin
