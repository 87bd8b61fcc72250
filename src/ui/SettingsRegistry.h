#pragma once
// The settings store on one registry key of the current user. Strings are REG_SZ,
// integers and booleans REG_DWORD, byte blocks REG_BINARY and floats an 8-byte
// REG_BINARY holding the IEEE double in little-endian order. A value of another type
// than a read expects counts as missing. Writes go to the registry at once.

#include "platform/Registry.h"
#include "ui/Settings.h"

namespace tavrolin {

class TProgramSetupRegistry : public TProgramSetup {
public:
    // Opens Key below HKEY_CURRENT_USER. A writable store creates the key when missing;
    // a read-only one never creates anything. When the key cannot be opened every read
    // reports missing and every write raises ERegistryError.
    TProgramSetupRegistry(const QString& Key, bool ReadOnly);

    using TProgramSetup::ReadBytes;
    using TProgramSetup::WriteBytes;

    bool ValueExists(const QString& Name) const override;
    bool DeleteValue(const QString& Name) override;
    void WriteString(const QString& Name, const QString& Value) override;
    void WriteInteger(const QString& Name, std::int32_t Value) override;
    void WriteFloat(const QString& Name, double Value) override;
    void WriteBool(const QString& Name, bool Value) override;
    void WriteBytes(const QString& Name, const void* Buffer, std::size_t Size) override;
    bool ReadString(const QString& Name, QString& Value) const override;
    bool ReadInteger(const QString& Name, std::int32_t& Value) const override;
    bool ReadFloat(const QString& Name, double& Value) const override;
    bool ReadBool(const QString& Name, bool& Value) const override;
    std::size_t ReadBytes(const QString& Name, void* Buffer, std::size_t MaxSize) const override;
    // The registry's own rules: a missing string reads as empty; a missing or mistyped
    // integer or boolean raises ERegistryError.
    QString GetString(const QString& Name) const override;
    std::int32_t GetInteger(const QString& Name) const override;
    bool GetBool(const QString& Name) const override;
    void WriteStringBytes(const QString& Name, const std::string& Value) override;
    bool ReadStringBytes(const QString& Name, std::string& Value) const override;
    QString SaveProblem() const override;
    const char* ClassName() const override { return "TProgramSetupRegistry"; }

    const QString& KeyPath() const { return Key; }
    bool KeyIsOpen() const { return Registry.HasCurrentKey(); }
    // Closes the key and deletes it below HKEY_CURRENT_USER with all sub-keys and values;
    // the store reads nothing and writes nothing afterwards. Raises ERegistryError when
    // an existing key could not be deleted.
    void DeleteKeyTree();

private:
    void Write(const QString& Name, const TRegistryValue& Value);
    std::optional<TRegistryValue> Read(const QString& Name) const;

    QString Key;
    TRegistry Registry;
};

}  // namespace tavrolin
