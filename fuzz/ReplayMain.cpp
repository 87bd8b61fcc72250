// Replays every file of the given folders through a fuzz harness, so the corpus and the
// named crash files run in every test build without libFuzzer.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

int main(int argc, char** argv)
{
    int Replayed = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code Error;
        if (!std::filesystem::is_directory(argv[i], Error))
            continue;
        for (const auto& Entry : std::filesystem::recursive_directory_iterator(argv[i])) {
            if (!Entry.is_regular_file())
                continue;
            std::ifstream In(Entry.path(), std::ios::binary);
            std::vector<char> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
            ++Replayed;
        }
    }
    std::printf("replayed %d inputs\n", Replayed);
    return 0;
}
