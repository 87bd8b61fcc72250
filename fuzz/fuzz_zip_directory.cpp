// Random bytes through our ZIP central-directory reader, against the library: the reader
// never reads outside the input, and whenever it is sure of an archive, the library
// opens the same bytes and lists the same members with the same names, sizes, times and
// attributes. A difference aborts.
#include "containers/ZipDirectory.h"
#include "platform/TimeZone.h"

#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

void Check(bool Condition)
{
    if (!Condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // Times in a zone without daylight saving, so that a local time has one meaning.
    static const bool Zone = (::setenv("TZ", "UTC", 1), true);
    (void)Zone;
    const tavrolin::TZipSource Source = [Data, Size](std::uint64_t Offset, void* Buffer, std::size_t Count) {
        if (Offset >= Size)
            return std::size_t(0);
        const std::size_t Got = std::min<std::size_t>(Count, Size - std::size_t(Offset));
        std::memcpy(Buffer, Data + Offset, Got);
        return Got;
    };
    tavrolin::TZipDirectory Directory;
    if (!Directory.Read(Size, Source)) {
        Check(Directory.Members().empty());
        return 0;
    }
    zip_error_t Error;
    zip_error_init(&Error);
    zip_source_t* Bytes = zip_source_buffer_create(Data, Size, 0, &Error);
    Check(Bytes != nullptr);
    zip_t* Archive = zip_open_from_source(Bytes, ZIP_RDONLY, &Error);
    Check(Archive != nullptr);
    const auto& Members = Directory.Members();
    Check(zip_get_num_entries(Archive, 0) == zip_int64_t(Members.size()));
    for (zip_uint64_t Index = 0; Index < Members.size(); ++Index) {
        const tavrolin::TZipMember& Member = Members[Index];
        zip_stat_t Status;
        zip_stat_init(&Status);
        Check(zip_stat_index(Archive, Index, 0, &Status) == 0 && Status.name != nullptr);
        Check(std::string_view(Status.name) == Member.Name);
        Check(Status.size == Member.Size);
        Check((Status.valid & ZIP_STAT_MTIME) != 0);
        Check(std::int64_t(Status.mtime) ==
              tavrolin::UnixSecondsFromLocal(1980 + (Member.DosDate >> 9 & 127), Member.DosDate >> 5 & 15,
                                             Member.DosDate & 31, Member.DosTime >> 11 & 31, Member.DosTime >> 5 & 63,
                                             (Member.DosTime & 31) * 2));
        zip_uint8_t System = 0;
        zip_uint32_t External = 0;
        Check(zip_file_get_external_attributes(Archive, Index, 0, &System, &External) == 0);
        Check(System == Member.System && External == Member.External);
    }
    zip_discard(Archive);
    zip_error_fini(&Error);
    return 0;
}
