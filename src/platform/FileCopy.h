#pragma once
// Copying one file with its times and mode. The data moves by copy_file_range (the
// kernel copies without a round trip through this process), falling back to read and
// write where the file systems cannot do that.
//
// Safety:
// - a new target is created exclusively, so an existing file is never replaced by
//   accident; on any failure or abort the partly written target is removed;
// - a confirmed overwrite writes to a temporary file in the target's folder and renames
//   it over the target only when the copy is complete and closed, so the old target
//   stays intact when the copy fails or is cancelled.

#include <cstdint>
#include <functional>
#include <string>

namespace tavrolin {

// Called after each block with the bytes copied so far; may throw (EAbort) to stop.
using TBlockCallback = std::function<void(std::uint64_t BytesDone)>;

enum class TCopyTarget : std::uint8_t {
    ctCreateNew,  // fail with EEXIST when the target exists
    ctReplace     // replace an existing target only once the copy is complete
};

// Copies a regular file or a link (the link itself, not its target). Raises EFileSystem
// with the system's text; anything OnBlock throws passes through after the clean-up.
void CopyFileWithTimes(const std::string& Source, const std::string& Target, TCopyTarget Mode,
                       std::uint64_t BlockSize, const TBlockCallback& OnBlock);

// Name of the temporary file an overwrite of Target writes to before the final rename.
// Starts with ".tavrolin-" so a left-over after a power cut is easy to recognise.
bool IsCopyTemporaryName(const std::string& FileName);

}  // namespace tavrolin
