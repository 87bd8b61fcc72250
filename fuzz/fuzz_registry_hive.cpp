// A hive file of the registry stand-in is outside data: anyone can edit it. Every key and
// value it holds must read without a crash, and a change saved into a sound hive must keep
// every value that could be read before.
#include "platform/Registry.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

using namespace tavrolin;

namespace {

using TValues = std::map<std::string, TRegistryValue>;

// Every value below Path, by "key path" + "\n" + "value name"; a bounded walk.
void Collect(const std::string& Path, TValues& Values, int Depth)
{
    TRegistry Registry;
    if (Depth > 8 || Values.size() > 2000 || !Registry.OpenKeyReadOnly(Path))
        return;
    for (const std::string& Name : Registry.GetValueNames()) {
        if (const auto Value = Registry.ReadValue(Name))
            Values[Path + "\n" + Name] = *Value;
    }
    for (const std::string& Key : Registry.GetKeyNames())
        Collect(Path.empty() ? Key : Path + "\\" + Key, Values, Depth + 1);
}

// Made once; removed with its lock file when the process ends.
char HiveFolderPath[] = "/tmp/fuzz-registry-XXXXXX";

const char* HiveFolder()
{
    static const bool Made = [] {
        if (mkdtemp(HiveFolderPath) == nullptr)
            std::abort();
        setenv("ORVASK_REGISTRY_USER_DIR", HiveFolderPath, 1);
        std::atexit([] {
            std::error_code Ignored;
            std::filesystem::remove_all(HiveFolderPath, Ignored);
        });
        return true;
    }();
    return Made ? HiveFolderPath : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string Path = std::string(HiveFolder()) + "/HKEY_CURRENT_USER.reg";
    {
        std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
        Out.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
    }
    TValues Before;
    Collect(std::string(), Before, 0);
    TRegistry Registry;
    bool Saved = false;
    if (Registry.OpenKey("Fuzz\\Written", true)) {
        try {
            Registry.WriteValue("Probe", TRegistryValue::Binary({0, 92, 255}));
            Saved = true;
        } catch (const ERegistryError&) {
            // A damaged hive is never written over.
        }
    }
    if (Saved) {
        TValues After;
        Collect(std::string(), After, 0);
        for (const auto& [Where, Value] : Before) {
            const auto Found = After.find(Where);
            if (Found == After.end() || !(Found->second == Value))
                std::abort();
        }
    }
    unlink(Path.c_str());
    return 0;
}
