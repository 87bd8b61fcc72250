#pragma once
// The settings store of a portable installation: a name=value text file without
// sections. Every line read from the file is kept in its place, including lines that are
// not name=value pairs; a new name is appended as the last line; names match without
// regard to case. Writes change memory only; the destructor (or Save) writes the file
// atomically when something changed. A string holding a line break cannot be kept in a
// line and is refused with ESettingsError.

#include "ui/Settings.h"

#include <optional>
#include <string>
#include <vector>

namespace tavrolin {

class TProgramSetupIni : public TProgramSetup {
public:
    // Loads the file; a file that cannot be read leaves an empty store, whose changes are
    // then kept in memory only.
    explicit TProgramSetupIni(const QString& FileName);
    // Saves when something changed; errors while saving are swallowed.
    ~TProgramSetupIni() override;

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
    void WriteStringBytes(const QString& Name, const std::string& Value) override;
    bool ReadStringBytes(const QString& Name, std::string& Value) const override;
    QString SaveProblem() const override;
    const char* ClassName() const override { return "TProgramSetupIni"; }

    const QString& FileName() const { return IniFileName; }
    bool Modified() const { return Changed; }
    // Writes the file now when something changed; raises EFileSystem on failure, and
    // ESettingsError when the file exists but could not be read at loading.
    void Save();

    // The value texts of the file format.
    static std::string FloatToIniText(double Value);
    static bool IniTextToFloat(const std::string& Text, double& Value);
    static bool IniTextToInteger(const std::string& Text, std::int32_t& Value);
    static std::string EncodeBytes(const void* Buffer, std::size_t Size);
    static std::size_t DecodeBytes(const std::string& Text, void* Buffer, std::size_t MaxSize);

private:
    // Index of the line holding Name, or -1.
    int FindLine(const QString& Name) const;
    std::optional<std::string> FindValue(const QString& Name) const;
    void SetValue(const QString& Name, const std::string& ValueText);

    QString IniFileName;
    // The file's lines as bytes: names are UTF-8, byte blocks are one byte per character.
    std::vector<std::string> Lines;
    bool Changed = false;
    // The file exists but could not be read: it is never written over.
    bool LoadFailed = false;
};

}  // namespace tavrolin
