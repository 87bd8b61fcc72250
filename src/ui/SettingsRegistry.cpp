#include "ui/SettingsRegistry.h"

#include "platform/TextTable.h"

#include <cstring>

namespace tavrolin {

namespace {

std::string ToUtf8(const QString& Text)
{
    return Text.toUtf8().toStdString();
}

[[noreturn]] void RaiseDataError(const char* Symbol, const QString& Name)
{
    throw ERegistryError(ProgramMessage(Symbol, {ToUtf8(Name)}));
}

}  // namespace

TProgramSetupRegistry::TProgramSetupRegistry(const QString& Key, bool ReadOnly)
    : Key(Key), Registry(TRegistryRoot::rrCurrentUser)
{
    if (ReadOnly)
        Registry.OpenKeyReadOnly(ToUtf8(Key));
    else
        Registry.OpenKey(ToUtf8(Key), true);
}

void TProgramSetupRegistry::Write(const QString& Name, const TRegistryValue& Value)
{
    Registry.WriteValue(ToUtf8(Name), Value);
}

std::optional<TRegistryValue> TProgramSetupRegistry::Read(const QString& Name) const
{
    return Registry.ReadValue(ToUtf8(Name));
}

bool TProgramSetupRegistry::ValueExists(const QString& Name) const
{
    return Registry.ValueExists(ToUtf8(Name));
}

bool TProgramSetupRegistry::DeleteValue(const QString& Name)
{
    return Registry.DeleteValue(ToUtf8(Name));
}

void TProgramSetupRegistry::WriteString(const QString& Name, const QString& Value)
{
    Write(Name, TRegistryValue::String(ToUtf8(Value)));
}

void TProgramSetupRegistry::WriteInteger(const QString& Name, std::int32_t Value)
{
    Write(Name, TRegistryValue::Integer32(static_cast<std::uint32_t>(Value)));
}

void TProgramSetupRegistry::WriteFloat(const QString& Name, double Value)
{
    std::uint64_t Bits = 0;
    std::memcpy(&Bits, &Value, sizeof Bits);
    std::vector<std::uint8_t> Data(8);
    for (std::size_t Index = 0; Index < 8; ++Index)
        Data[Index] = static_cast<std::uint8_t>(Bits >> (8 * Index));
    Write(Name, TRegistryValue::Binary(std::move(Data)));
}

void TProgramSetupRegistry::WriteBool(const QString& Name, bool Value)
{
    Write(Name, TRegistryValue::Integer32(Value ? 1 : 0));
}

void TProgramSetupRegistry::WriteBytes(const QString& Name, const void* Buffer, std::size_t Size)
{
    const auto* Bytes = static_cast<const std::uint8_t*>(Buffer);
    Write(Name, TRegistryValue::Binary(std::vector<std::uint8_t>(Bytes, Bytes + Size)));
}

void TProgramSetupRegistry::WriteStringBytes(const QString& Name, const std::string& Value)
{
    Write(Name, TRegistryValue::String(Value));
}

bool TProgramSetupRegistry::ReadStringBytes(const QString& Name, std::string& Value) const
{
    const std::optional<TRegistryValue> Stored = Read(Name);
    if (!Stored || Stored->Type != TRegistryDataType::rdString)
        return false;
    Value = Stored->Text;
    return true;
}

QString TProgramSetupRegistry::SaveProblem() const
{
    if (Registry.CurrentKeyReadOnly())
        return {};
    const std::string Damage = RegistryHiveDamage(Registry.RootKey());
    if (Damage.empty())
        return {};
    return ProgramText("SRegistryNotSaved", {QString::fromStdString(Damage)});
}

bool TProgramSetupRegistry::ReadString(const QString& Name, QString& Value) const
{
    const std::optional<TRegistryValue> Stored = Read(Name);
    if (!Stored || Stored->Type != TRegistryDataType::rdString)
        return false;
    Value = QString::fromStdString(Stored->Text);
    return true;
}

bool TProgramSetupRegistry::ReadInteger(const QString& Name, std::int32_t& Value) const
{
    const std::optional<TRegistryValue> Stored = Read(Name);
    if (!Stored || Stored->Type != TRegistryDataType::rdInteger)
        return false;
    Value = static_cast<std::int32_t>(Stored->Integer);
    return true;
}

bool TProgramSetupRegistry::ReadFloat(const QString& Name, double& Value) const
{
    const std::optional<TRegistryValue> Stored = Read(Name);
    if (!Stored || Stored->Type != TRegistryDataType::rdBinary || Stored->Data.size() != 8)
        return false;
    std::uint64_t Bits = 0;
    for (std::size_t Index = 0; Index < 8; ++Index)
        Bits |= static_cast<std::uint64_t>(Stored->Data[Index]) << (8 * Index);
    std::memcpy(&Value, &Bits, sizeof Value);
    return true;
}

bool TProgramSetupRegistry::ReadBool(const QString& Name, bool& Value) const
{
    std::int32_t Integer = 0;
    if (!ReadInteger(Name, Integer))
        return false;
    Value = Integer != 0;
    return true;
}

std::size_t TProgramSetupRegistry::ReadBytes(const QString& Name, void* Buffer, std::size_t MaxSize) const
{
    const std::optional<TRegistryValue> Stored = Read(Name);
    if (!Stored || Stored->Type != TRegistryDataType::rdBinary || Stored->Data.size() > MaxSize)
        return 0;
    if (!Stored->Data.empty())
        std::memcpy(Buffer, Stored->Data.data(), Stored->Data.size());
    return Stored->Data.size();
}

QString TProgramSetupRegistry::GetString(const QString& Name) const
{
    const std::optional<TRegistryValue> Stored = Read(Name);
    if (!Stored)
        return QString();
    if (Stored->Type != TRegistryDataType::rdString && Stored->Type != TRegistryDataType::rdExpandString)
        RaiseDataError("SInvalidDataType", Name);
    return QString::fromStdString(Stored->Text);
}

std::int32_t TProgramSetupRegistry::GetInteger(const QString& Name) const
{
    const std::optional<TRegistryValue> Stored = Read(Name);
    if (!Stored)
        RaiseDataError("SCannotGetData", Name);
    if (Stored->Type != TRegistryDataType::rdInteger)
        RaiseDataError("SInvalidDataType", Name);
    return static_cast<std::int32_t>(Stored->Integer);
}

bool TProgramSetupRegistry::GetBool(const QString& Name) const
{
    return GetInteger(Name) != 0;
}

void TProgramSetupRegistry::DeleteKeyTree()
{
    Registry.CloseKey();
    const std::string Path = ToUtf8(Key);
    if (Registry.KeyExists(Path) && !Registry.DeleteKeyTree(Path))
        throw ERegistryError(ProgramMessage("SKeyNotDeleted", {Path, Registry.LastErrorText()}));
}

}  // namespace tavrolin
