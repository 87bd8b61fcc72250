#include "containers/LibArchiveReader.h"

#include "platform/TextTable.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>

namespace tavrolin {

TLibArchiveReader::TLibArchiveReader(const std::string& Path, TArchiveFormats Formats) : Path(Path)
{
    Handle = archive_read_new();
    if (!Handle)
        throw Exception(ProgramMessage("SOutOfMemory"));
    if (Formats == TArchiveFormats::Rar) {
        archive_read_support_format_rar(Handle);
        archive_read_support_format_rar5(Handle);
    } else if (Formats == TArchiveFormats::Raw) {
        archive_read_support_filter_all(Handle);
        archive_read_support_format_raw(Handle);
    } else {
        archive_read_support_filter_all(Handle);
        archive_read_support_format_all(Handle);
    }
    if (archive_read_open_filename(Handle, Path.c_str(), 1 << 20) != ARCHIVE_OK) {
        const std::string Text = ErrorText();
        archive_read_free(Handle);
        Handle = nullptr;
        throw Exception(ProgramMessage("SCannotOpenFile", {Path, Text}));
    }
}

TLibArchiveReader::TLibArchiveReader(TLibArchiveReader& Outer, const std::string& Name)
    : Path(Outer.Path + "/" + Name), Outer(&Outer), Chunk(1 << 16)
{
    Handle = archive_read_new();
    if (!Handle)
        throw Exception(ProgramMessage("SOutOfMemory"));
    archive_read_support_filter_all(Handle);
    archive_read_support_format_tar(Handle);
    // The callback is a lambda here so that it may reach the outer handle.
    const auto ReadOuter = [](archive* Inner, void* Self, const void** Block) -> la_ssize_t {
        auto& Reader = *static_cast<TLibArchiveReader*>(Self);
        const la_ssize_t Got = archive_read_data(Reader.Outer->Handle, Reader.Chunk.data(), Reader.Chunk.size());
        if (Got < 0)
            archive_set_error(Inner, EIO, "%s", Reader.Outer->ErrorText().c_str());
        *Block = Reader.Chunk.data();
        return Got;
    };
    if (archive_read_open(Handle, this, nullptr, ReadOuter, nullptr) != ARCHIVE_OK) {
        const std::string Text = ErrorText();
        archive_read_free(Handle);
        Handle = nullptr;
        throw Exception(ProgramMessage("SCannotOpenFile", {Path, Text}));
    }
}

TLibArchiveReader::~TLibArchiveReader()
{
    if (Handle)
        archive_read_free(Handle);
}

std::string TLibArchiveReader::ErrorText() const
{
    const char* Text = Handle ? archive_error_string(Handle) : nullptr;
    return Text ? Text : ProgramMessage("SUnknownError");
}

std::string TLibArchiveReader::FormatName() const
{
    const char* Name = archive_format_name(Handle);
    return Name ? Name : "";
}

bool TLibArchiveReader::IsArArchive() const
{
    return (archive_format(Handle) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_AR;
}

bool TLibArchiveReader::Next(TLibArchiveEntry& Entry)
{
    archive_entry* Header = nullptr;
    const int Result = archive_read_next_header(Handle, &Header);
    if (Result == ARCHIVE_EOF)
        return false;
    if (Result < ARCHIVE_WARN)
        throw Exception(ProgramMessage("SArchiveDamaged", {Path, ErrorText()}));
    Entry = TLibArchiveEntry();
    const char* Name = archive_entry_pathname(Header);
    Entry.Path = Name ? Name : "";
    Entry.SizeKnown = archive_entry_size_is_set(Header) != 0;
    Entry.Size = Entry.SizeKnown && archive_entry_size(Header) > 0 ? std::uint64_t(archive_entry_size(Header)) : 0;
    Entry.ModifiedSeconds = archive_entry_mtime_is_set(Header) ? std::int64_t(archive_entry_mtime(Header)) : 0;
    Entry.Mode = std::uint32_t(archive_entry_perm(Header)) & 07777;
    Entry.Encrypted = archive_entry_is_encrypted(Header) != 0;
    if (const char* Hard = archive_entry_hardlink(Header)) {
        Entry.Type = TArchiveEntryType::HardLink;
        Entry.LinkTarget = Hard;
        return true;
    }
    switch (archive_entry_filetype(Header)) {
    case AE_IFREG:
        Entry.Type = TArchiveEntryType::File;
        break;
    case AE_IFDIR:
        Entry.Type = TArchiveEntryType::Directory;
        break;
    case AE_IFLNK: {
        Entry.Type = TArchiveEntryType::SymbolicLink;
        const char* Target = archive_entry_symlink(Header);
        Entry.LinkTarget = Target ? Target : "";
        break;
    }
    case 0:
        // GNU ar stores bare permission bits; its members are plain files.
        Entry.Type = IsArArchive() ? TArchiveEntryType::File : TArchiveEntryType::Other;
        break;
    default:
        Entry.Type = TArchiveEntryType::Other;
        break;
    }
    return true;
}

std::size_t TLibArchiveReader::Read(void* Buffer, std::size_t Size)
{
    const la_ssize_t Got = archive_read_data(Handle, Buffer, Size);
    if (Got < 0)
        throw Exception(ErrorText());
    return std::size_t(Got);
}

}  // namespace tavrolin
