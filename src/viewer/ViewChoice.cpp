#include "viewer/ViewChoice.h"

#include "imaging/ImageLoaders.h"
#include "platform/FileSystem.h"
#include "platform/TextTable.h"
#include "streams/Streams.h"

#include <algorithm>

namespace tavrolin {

TViewChoice ChooseTextOrHex(const unsigned char* Bytes, std::size_t Count, std::uint64_t FileSize)
{
    TViewChoice Choice;
    Choice.Size = FileSize;
    Choice.Kind = vkText;
    if (Count >= 4 && Bytes[0] == 0xFF && Bytes[1] == 0xFE)
        Choice.Encoding = TTextEncoding::teUTF16LE;
    else if (Count >= 4 && Bytes[0] == 0xFE && Bytes[1] == 0xFF)
        Choice.Encoding = TTextEncoding::teUTF16BE;
    else if (std::find(Bytes, Bytes + Count, 0) != Bytes + Count)
        Choice.Kind = vkHex;
    if (Choice.Kind == vkText && FileSize > MaxTextFileSize)
        Choice.Kind = vkHex;
    Choice.ForcedHex = Choice.Kind == vkHex;
    return Choice;
}

namespace {

bool IsImageExtension(const std::string& Extension)
{
    try {
        ImageLoaders().FindLoader(Extension);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

TViewChoice ChooseView(const std::string& Path)
{
    TViewChoice Choice;
    // The status of what the path names, links followed; a missing file is left to the
    // open below, which gives the system's text.
    const std::string Target = CanonicalPath(Path);
    TFileStatus Status;
    try {
        if (!Target.empty())
            Status = ReadFileStatus(Target);
    } catch (const std::exception& Error) {
        Choice.Error = ProgramMessage("SUnableToOpen", {Error.what()});
        return Choice;
    }
    if (Status.IsDirectory()) {
        Choice.Kind = vkDirectory;
        return Choice;
    }
    if (Status.Exists() && Status.Type != TFileType::ftRegular) {
        Choice.Error = ProgramMessage("SNotRegularFile");
        return Choice;
    }
    const std::string Extension = GetFileExtension(Path);
    if (Extension == "WMF" || Extension == "EMF") {
        Choice.Kind = vkMetafile;
        return Choice;
    }
    if (IsImageExtension(Extension)) {
        Choice.Kind = vkImage;
        return Choice;
    }
    try {
        TFileStream Stream(Path, faRead | faShareRead | faShareWrite);
        Stream.SetStrict(false);
        unsigned char Probe[ProbeSize];
        const int64_t Count = Stream.Read(Probe, ProbeSize);
        return ChooseTextOrHex(Probe, std::size_t(std::max<int64_t>(Count, 0)), std::uint64_t(Stream.Size()));
    } catch (const std::exception& Error) {
        Choice.Error = ProgramMessage("SUnableToOpen", {Error.what()});
        return Choice;
    }
}

std::string ViewChoiceWord(const TViewChoice& Choice)
{
    switch (Choice.Kind) {
    case vkText:
        return Choice.Encoding == TTextEncoding::teNone ? "text" : "unicode";
    case vkHex:
        return "hex";
    case vkImage:
        return "image";
    case vkMetafile:
        return "metafile";
    case vkDirectory:
        return "directory";
    case vkNone:
        break;
    }
    return "error: " + Choice.Error;
}

}  // namespace tavrolin
