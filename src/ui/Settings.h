#pragma once
// The one settings store of the program. Values are addressed by a flat name (no
// sections); two implementations keep them either under a registry key of the current
// user (TProgramSetupRegistry, SettingsRegistry.h) or in a name=value text file beside
// the program (TProgramSetupIni, SettingsIni.h).
//
// Every reader goes through the ...Def operations, which never raise: a missing or
// unreadable value gives the default. The process-wide store is reached through
// ProgramSetup(), which is null once the store has been dropped; writers test it and
// skip writing then.

#include "platform/Exceptions.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tavrolin {

class ESettingsError : public Exception {
public:
    using Exception::Exception;
};

class TProgramSetup {
public:
    TProgramSetup() = default;
    TProgramSetup(const TProgramSetup&) = delete;
    TProgramSetup& operator=(const TProgramSetup&) = delete;
    virtual ~TProgramSetup() = default;

    virtual bool ValueExists(const QString& Name) const = 0;
    // Returns true when a value was removed.
    virtual bool DeleteValue(const QString& Name) = 0;
    virtual void WriteString(const QString& Name, const QString& Value) = 0;
    virtual void WriteInteger(const QString& Name, std::int32_t Value) = 0;
    virtual void WriteFloat(const QString& Name, double Value) = 0;
    virtual void WriteBool(const QString& Name, bool Value) = 0;
    virtual void WriteBytes(const QString& Name, const void* Buffer, std::size_t Size) = 0;
    // Each Read gives true and sets Value when the value was found with a fitting form.
    virtual bool ReadString(const QString& Name, QString& Value) const = 0;
    virtual bool ReadInteger(const QString& Name, std::int32_t& Value) const = 0;
    virtual bool ReadFloat(const QString& Name, double& Value) const = 0;
    virtual bool ReadBool(const QString& Name, bool& Value) const = 0;
    // Copies at most MaxSize bytes; gives the number copied (0 when missing or on error).
    virtual std::size_t ReadBytes(const QString& Name, void* Buffer, std::size_t MaxSize) const = 0;
    // A string as bytes, kept exactly also when it is not valid UTF-8 (a folder's name);
    // stored like WriteString's strings.
    virtual void WriteStringBytes(const QString& Name, const std::string& Value) = 0;
    virtual bool ReadStringBytes(const QString& Name, std::string& Value) const = 0;
    std::string ReadStringBytesDef(const QString& Name, const std::string& Default) const;

    // Why the changes of this session cannot be saved (a damaged or unreadable settings
    // file), as a text for the user; empty when they can.
    virtual QString SaveProblem() const { return {}; }

    // Raise ESettingsError "<class>: Value not found: <name>" when the value is missing.
    virtual QString GetString(const QString& Name) const;
    virtual std::int32_t GetInteger(const QString& Name) const;
    virtual bool GetBool(const QString& Name) const;

    // Name of the implementing class, as error messages show it.
    virtual const char* ClassName() const = 0;

    QString ReadStringDef(const QString& Name, const QString& Default) const;
    std::int32_t ReadIntegerDef(const QString& Name, std::int32_t Default) const;
    bool ReadBoolDef(const QString& Name, bool Default) const;
    double ReadFloatDef(const QString& Name, double Default) const;

    // Byte blocks as QByteArray: the read gives at most MaxSize bytes, empty when missing.
    void WriteBytes(const QString& Name, const QByteArray& Bytes);
    QByteArray ReadBytes(const QString& Name, std::size_t MaxSize) const;
};

// Key of the program's settings below HKEY_CURRENT_USER, and the ini file that, when it
// lies beside the program, makes the installation portable.
inline constexpr char ProgramSetupKey[] = "Software\\Orvask\\Tavrolin";
inline constexpr char ProgramSetupIniName[] = "Tavrolin.ini";

// The ini store on ProgramFolder + "Tavrolin.ini" when that file exists, else the
// writable registry store on ProgramSetupKey (created when missing). ProgramFolder ends
// in "/".
std::unique_ptr<TProgramSetup> CreateProgramSetup(const QString& ProgramFolder);

// The process-wide store; null before start-up has set it and after it was dropped.
TProgramSetup* ProgramSetup();
// Makes Store the process-wide store; a previous store is destroyed first.
void SetProgramSetup(std::unique_ptr<TProgramSetup> Store);
// Destroys the process-wide store (an ini store writes its file then) and leaves
// ProgramSetup() null. Nothing happens when there is none.
void FreeProgramSetup();
// True when the process-wide store exists and keeps its values in the registry.
bool ProgramSetupIsRegistry();

// "Exit and clean registry": drops the process-wide store, which must be the registry
// store, so that no later code writes, then deletes its key with all sub-keys and
// values. Raises ESettingsError when the store is not the registry store (it is then
// left in place); registry failures raise ERegistryError after the store is dropped.
void CleanRegistrySettings();

}  // namespace tavrolin
