#include "ui/Settings.h"

#include "platform/TextTable.h"
#include "ui/SettingsIni.h"
#include "ui/SettingsRegistry.h"

#include <QFileInfo>

namespace tavrolin {

namespace {

[[noreturn]] void RaiseNotFound(const TProgramSetup& Setup, const QString& Name)
{
    throw ESettingsError(ProgramMessage("SValueNotFound", {Setup.ClassName(), Name.toStdString()}));
}

// Owned here rather than by the main window so that it outlives every window that
// writes its settings while being destroyed.
std::unique_ptr<TProgramSetup>& GlobalStore()
{
    static std::unique_ptr<TProgramSetup> Store;
    return Store;
}

}  // namespace

QString TProgramSetup::GetString(const QString& Name) const
{
    QString Value;
    if (!ReadString(Name, Value))
        RaiseNotFound(*this, Name);
    return Value;
}

std::int32_t TProgramSetup::GetInteger(const QString& Name) const
{
    std::int32_t Value = 0;
    if (!ReadInteger(Name, Value))
        RaiseNotFound(*this, Name);
    return Value;
}

bool TProgramSetup::GetBool(const QString& Name) const
{
    bool Value = false;
    if (!ReadBool(Name, Value))
        RaiseNotFound(*this, Name);
    return Value;
}

std::string TProgramSetup::ReadStringBytesDef(const QString& Name, const std::string& Default) const
{
    std::string Value;
    return ReadStringBytes(Name, Value) ? Value : Default;
}

QString TProgramSetup::ReadStringDef(const QString& Name, const QString& Default) const
{
    QString Value;
    return ReadString(Name, Value) ? Value : Default;
}

std::int32_t TProgramSetup::ReadIntegerDef(const QString& Name, std::int32_t Default) const
{
    std::int32_t Value = 0;
    return ReadInteger(Name, Value) ? Value : Default;
}

bool TProgramSetup::ReadBoolDef(const QString& Name, bool Default) const
{
    bool Value = false;
    return ReadBool(Name, Value) ? Value : Default;
}

double TProgramSetup::ReadFloatDef(const QString& Name, double Default) const
{
    double Value = 0;
    return ReadFloat(Name, Value) ? Value : Default;
}

void TProgramSetup::WriteBytes(const QString& Name, const QByteArray& Bytes)
{
    WriteBytes(Name, Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
}

QByteArray TProgramSetup::ReadBytes(const QString& Name, std::size_t MaxSize) const
{
    QByteArray Bytes(static_cast<qsizetype>(MaxSize), '\0');
    Bytes.resize(static_cast<qsizetype>(ReadBytes(Name, Bytes.data(), MaxSize)));
    return Bytes;
}

std::unique_ptr<TProgramSetup> CreateProgramSetup(const QString& ProgramFolder)
{
    const QString IniPath = ProgramFolder + QString::fromLatin1(ProgramSetupIniName);
    if (QFileInfo(IniPath).isFile())
        return std::make_unique<TProgramSetupIni>(IniPath);
    return std::make_unique<TProgramSetupRegistry>(QString::fromLatin1(ProgramSetupKey), false);
}

TProgramSetup* ProgramSetup()
{
    return GlobalStore().get();
}

void SetProgramSetup(std::unique_ptr<TProgramSetup> Store)
{
    GlobalStore().reset();
    GlobalStore() = std::move(Store);
}

void FreeProgramSetup()
{
    // Cleared before the store is destroyed, so that nothing the destructor triggers
    // finds a half-destroyed store.
    std::unique_ptr<TProgramSetup> Store = std::move(GlobalStore());
    Store.reset();
}

bool ProgramSetupIsRegistry()
{
    return dynamic_cast<TProgramSetupRegistry*>(GlobalStore().get()) != nullptr;
}

void CleanRegistrySettings()
{
    auto* Registry = dynamic_cast<TProgramSetupRegistry*>(GlobalStore().get());
    if (Registry == nullptr)
        throw ESettingsError(ProgramMessage("SNotInRegistry"));
    std::unique_ptr<TProgramSetup> Store = std::move(GlobalStore());
    Registry->DeleteKeyTree();
}

}  // namespace tavrolin
