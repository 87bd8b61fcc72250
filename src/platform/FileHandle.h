#pragma once
// Plain file-descriptor calls for the file stream. Every call returns a negative value on
// failure and leaves the errno value in Error.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrolin::platform {

// Read and write bits as the file stream's flags: 1 read, 2 write, 4 create a new empty
// file. Sharing bits are accepted and ignored (no mandatory locks here).
int FileOpen(const std::string& Utf8Path, bool ForRead, bool ForWrite, bool Create, int& Error);
bool FileHandleValid(int Handle, int& Error);
// Moves up to Count bytes, retrying interrupted calls; a write retries short writes until
// all is written or the system reports an error.
int64_t FileRead(int Handle, void* Buffer, size_t Count, int& Error);
int64_t FileWrite(int Handle, const void* Buffer, size_t Count, int& Error);
int64_t FileSeek(int Handle, int64_t Position, int& Error);
int64_t FileTell(int Handle, int& Error);
int64_t FileSize(int Handle, int& Error);
int FileTruncate(int Handle, int64_t Size, int& Error);
int FileSync(int Handle, int& Error);
int FileClose(int Handle, int& Error);
int FileDelete(const std::string& Utf8Path, int& Error);
// Last-write time in nanoseconds since 1970-01-01 UTC.
int FileGetModifiedTime(int Handle, int64_t& Nanoseconds, int& Error);
int FileSetModifiedTime(int Handle, int64_t Nanoseconds, int& Error);

}  // namespace tavrolin::platform
