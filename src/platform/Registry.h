#pragma once
// The registry stand-in: hives of keys with sub-keys and typed values. Each hive is one
// REGEDIT4-like text file; every change reads the file, applies itself and saves the
// file atomically (temporary file, fsync, rename) while holding the hive's lock file, so
// that two programs changing the same hive never lose each other's changes.
//
//   HKEY_CURRENT_USER   $XDG_CONFIG_HOME/Orvask/registry/HKEY_CURRENT_USER.reg
//   HKEY_LOCAL_MACHINE  /var/lib/Orvask/registry/HKEY_LOCAL_MACHINE.reg
//   HKEY_CLASSES_ROOT   the key "SOFTWARE\Classes" of HKEY_LOCAL_MACHINE
//
// $ORVASK_REGISTRY_USER_DIR and $ORVASK_REGISTRY_MACHINE_DIR move the two folders (tests).
// Key paths use "\" between names; a leading "\" is allowed. Key and value names match
// without regard to case and keep the case they were created with. The value name ""
// is the key's default value.

#include "platform/Exceptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrolin {

class ERegistryError : public Exception {
public:
    using Exception::Exception;
};

enum class TRegistryRoot : std::uint8_t { rrCurrentUser, rrLocalMachine, rrClassesRoot };

// REG_SZ, REG_EXPAND_SZ, REG_DWORD and REG_BINARY.
enum class TRegistryDataType : std::uint8_t { rdString, rdExpandString, rdInteger, rdBinary };

struct TRegistryValue {
    TRegistryDataType Type = TRegistryDataType::rdString;
    std::string Text;                 // rdString and rdExpandString, UTF-8
    std::uint32_t Integer = 0;        // rdInteger
    std::vector<std::uint8_t> Data;   // rdBinary

    static TRegistryValue String(std::string Text);
    static TRegistryValue ExpandString(std::string Text);
    static TRegistryValue Integer32(std::uint32_t Value);
    static TRegistryValue Binary(std::vector<std::uint8_t> Data);
    bool operator==(const TRegistryValue&) const = default;
};

// The file that holds the hive of Root (HKEY_CLASSES_ROOT lives in HKEY_LOCAL_MACHINE's).
std::string RegistryHiveFile(TRegistryRoot Root);

// "The registry file <path> is damaged at line <n>" when the hive file of Root cannot be
// read to its end (no change can be saved into it then); empty when it is sound or missing.
std::string RegistryHiveDamage(TRegistryRoot Root);

// One open key of one hive, after the manner of a registry object: open a key, read and
// write its values, close it. Reads see the file as it is on disk at that moment.
class TRegistry {
public:
    explicit TRegistry(TRegistryRoot Root = TRegistryRoot::rrCurrentUser);

    TRegistryRoot RootKey() const { return Root; }
    // Opens Path for reading and writing. A missing key is created (with its missing
    // parents) when CanCreate is set; otherwise, or when creating fails, the result is
    // false, no key is open and LastErrorText() tells why.
    bool OpenKey(const std::string& Path, bool CanCreate);
    // Opens an existing key for reading only; never creates anything.
    bool OpenKeyReadOnly(const std::string& Path);
    void CloseKey();
    bool HasCurrentKey() const { return KeyOpen; }
    bool CurrentKeyReadOnly() const { return ReadOnly; }
    const std::string& CurrentPath() const { return Path; }
    const std::string& LastErrorText() const { return LastError; }

    // Values of the open key; with no key open every value is missing.
    std::optional<TRegistryValue> ReadValue(const std::string& Name) const;
    bool ValueExists(const std::string& Name) const;
    std::vector<std::string> GetValueNames() const;
    std::vector<std::string> GetKeyNames() const;
    // Raises ERegistryError "Failed to set data for '<name>'" with the reason when no key
    // is open, the key is read-only or has been deleted, or the hive cannot be saved.
    void WriteValue(const std::string& Name, const TRegistryValue& Value);
    // True when the value existed and was removed.
    bool DeleteValue(const std::string& Name);

    // Paths from the root of the hive, independent of the open key.
    bool KeyExists(const std::string& KeyPath) const;
    // Deletes the key with all its sub-keys and values: sub-keys depth first, from the
    // last sub-key to the first, all in one save. False when the key is missing, is the
    // root of the hive, or the hive cannot be saved (LastErrorText() tells why).
    bool DeleteKeyTree(const std::string& KeyPath);

private:
    TRegistryRoot Root;
    bool KeyOpen = false;
    bool ReadOnly = false;
    std::string Path;  // normalised: names joined by "\", no leading "\"
    std::string LastError;
};

}  // namespace tavrolin
