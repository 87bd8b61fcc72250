#pragma once
// What a file's first bytes say it is, for a file whose name says nothing: the archive
// formats the containers open, told apart by their signatures. A compressed stream counts
// only when a tar comes out of it.

#include "panels/DirectoryViewUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrolin {

enum class TArchiveSignature : std::uint8_t {
    None,
    Tar,
    Compressed,  // gzip, bzip2, xz or zstd: what it holds decides
    SevenZip,
    Iso9660,
    Cpio,
    DebianPackage,
    Zip,
    Rar
};

// Bytes ArchiveSignatureOf looks at: through the "CD001" of an ISO 9660 volume descriptor.
constexpr std::size_t ArchiveSignatureBytes = 32769 + 5;

// The signature of a file that starts with Start (ArchiveSignatureBytes or all of a shorter file).
TArchiveSignature ArchiveSignatureOf(std::string_view Start);

// Whether Block starts with a tar header: "ustar" at 257, or an old header whose checksum
// field holds the sum of its bytes.
bool IsTarHeader(std::string_view Block);

// The container that opens the regular file Path by its contents; None when its first
// bytes are no archive the containers read (a compressed stream of anything but a tar
// included), or it is no regular file.
TContainerKind ContainerKindOfContent(const std::string& Path);

}  // namespace tavrolin
