#include "ui/SettingsIni.h"

#include "platform/AtomicFile.h"
#include "platform/TextTable.h"

#include <QFile>

#include <charconv>
#include <cmath>
#include <cstring>

namespace tavrolin {

namespace {

std::string ToBytes(const QString& Text)
{
    return Text.toUtf8().toStdString();
}

std::string LocalPath(const QString& FileName)
{
    return QFile::encodeName(FileName).toStdString();
}

// Splits at CR LF, a lone CR or a lone LF; a final line end adds no empty line.
std::vector<std::string> SplitLines(const std::string& Text)
{
    std::vector<std::string> Lines;
    std::size_t Start = 0;
    std::size_t Position = 0;
    while (Position < Text.size()) {
        const char Character = Text[Position];
        if (Character == '\r' || Character == '\n') {
            Lines.push_back(Text.substr(Start, Position - Start));
            if (Character == '\r' && Position + 1 < Text.size() && Text[Position + 1] == '\n')
                ++Position;
            Start = Position + 1;
        }
        ++Position;
    }
    if (Start < Text.size())
        Lines.push_back(Text.substr(Start));
    return Lines;
}

}  // namespace

TProgramSetupIni::TProgramSetupIni(const QString& FileName) : IniFileName(FileName)
{
    try {
        std::string Contents;
        if (ReadWholeFile(LocalPath(FileName), Contents))
            Lines = SplitLines(Contents);
    } catch (const Exception&) {
        Lines.clear();
        LoadFailed = true;
    }
}

TProgramSetupIni::~TProgramSetupIni()
{
    try {
        Save();
    } catch (const Exception&) {
        // Nobody is left to tell at this point; the changes are lost.
    }
}

void TProgramSetupIni::Save()
{
    if (!Changed)
        return;
    // Saving would put the few values of this run in place of the settings that could
    // not be read.
    if (LoadFailed)
        throw ESettingsError(ProgramMessage("SIniNotWritten", {IniFileName.toStdString()}));
    std::string Contents;
    for (const std::string& Line : Lines) {
        Contents += Line;
        Contents += '\n';
    }
    WriteFileAtomically(LocalPath(IniFileName), Contents);
    Changed = false;
}

int TProgramSetupIni::FindLine(const QString& Name) const
{
    for (std::size_t Index = 0; Index < Lines.size(); ++Index) {
        const std::string& Line = Lines[Index];
        const std::size_t Equals = Line.find('=');
        if (Equals == std::string::npos)
            continue;
        const QString LineName = QString::fromUtf8(Line.data(), static_cast<qsizetype>(Equals));
        if (LineName.compare(Name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(Index);
    }
    return -1;
}

std::optional<std::string> TProgramSetupIni::FindValue(const QString& Name) const
{
    const int Index = FindLine(Name);
    if (Index < 0)
        return std::nullopt;
    const std::string& Line = Lines[static_cast<std::size_t>(Index)];
    return Line.substr(Line.find('=') + 1);
}

void TProgramSetupIni::SetValue(const QString& Name, const std::string& ValueText)
{
    std::string Line = ToBytes(Name) + '=' + ValueText;
    const int Index = FindLine(Name);
    if (Index < 0) {
        Lines.push_back(std::move(Line));
        Changed = true;
    } else if (Lines[static_cast<std::size_t>(Index)] != Line) {
        Lines[static_cast<std::size_t>(Index)] = std::move(Line);
        Changed = true;
    }
}

bool TProgramSetupIni::ValueExists(const QString& Name) const
{
    return FindLine(Name) >= 0;
}

bool TProgramSetupIni::DeleteValue(const QString& Name)
{
    const int Index = FindLine(Name);
    if (Index < 0)
        return false;
    Lines.erase(Lines.begin() + Index);
    Changed = true;
    return true;
}

void TProgramSetupIni::WriteString(const QString& Name, const QString& Value)
{
    if (Value.isEmpty()) {
        DeleteValue(Name);
        return;
    }
    // A line break would cut the value and turn its rest into a line of its own.
    if (Value.contains(QLatin1Char('\n')) || Value.contains(QLatin1Char('\r')))
        throw ESettingsError(ProgramMessage("SSettingLineBreak", {Name.toStdString()}));
    SetValue(Name, ToBytes(Value));
}

void TProgramSetupIni::WriteInteger(const QString& Name, std::int32_t Value)
{
    SetValue(Name, std::to_string(Value));
}

void TProgramSetupIni::WriteFloat(const QString& Name, double Value)
{
    SetValue(Name, FloatToIniText(Value));
}

void TProgramSetupIni::WriteBool(const QString& Name, bool Value)
{
    SetValue(Name, Value ? "1" : "0");
}

void TProgramSetupIni::WriteBytes(const QString& Name, const void* Buffer, std::size_t Size)
{
    SetValue(Name, EncodeBytes(Buffer, Size));
}

void TProgramSetupIni::WriteStringBytes(const QString& Name, const std::string& Value)
{
    if (Value.empty()) {
        DeleteValue(Name);
        return;
    }
    if (Value.find_first_of("\r\n") != std::string::npos)
        throw ESettingsError(ProgramMessage("SSettingLineBreak", {Name.toStdString()}));
    SetValue(Name, Value);
}

bool TProgramSetupIni::ReadStringBytes(const QString& Name, std::string& Value) const
{
    const std::optional<std::string> Text = FindValue(Name);
    if (!Text)
        return false;
    Value = *Text;
    return true;
}

QString TProgramSetupIni::SaveProblem() const
{
    if (!LoadFailed)
        return {};
    return ProgramText("SIniNotSaved", {IniFileName});
}

bool TProgramSetupIni::ReadString(const QString& Name, QString& Value) const
{
    const std::optional<std::string> Text = FindValue(Name);
    if (!Text)
        return false;
    Value = QString::fromUtf8(Text->data(), static_cast<qsizetype>(Text->size()));
    return true;
}

bool TProgramSetupIni::ReadInteger(const QString& Name, std::int32_t& Value) const
{
    const std::optional<std::string> Text = FindValue(Name);
    return Text && IniTextToInteger(*Text, Value);
}

bool TProgramSetupIni::ReadFloat(const QString& Name, double& Value) const
{
    const std::optional<std::string> Text = FindValue(Name);
    return Text && IniTextToFloat(*Text, Value);
}

bool TProgramSetupIni::ReadBool(const QString& Name, bool& Value) const
{
    const std::optional<std::string> Text = FindValue(Name);
    if (!Text)
        return false;
    Value = *Text != "0";
    return true;
}

std::size_t TProgramSetupIni::ReadBytes(const QString& Name, void* Buffer, std::size_t MaxSize) const
{
    const std::optional<std::string> Text = FindValue(Name);
    return !Text ? 0 : DecodeBytes(*Text, Buffer, MaxSize);
}

// "-1.23456789012345E+0012": sign, one digit, point, 14 decimals, "E", the exponent's
// sign and four digits.
std::string TProgramSetupIni::FloatToIniText(double Value)
{
    if (std::isnan(Value))
        return "NAN";
    if (std::isinf(Value))
        return Value < 0 ? "-INF" : "INF";
    char Buffer[64];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::scientific, 14);
    std::string Text(Buffer, Result.ptr);
    const std::size_t ExponentAt = Text.find('e');
    std::string Exponent = Text.substr(ExponentAt + 2);
    Exponent.insert(0, 4 - std::min<std::size_t>(4, Exponent.size()), '0');
    return Text.substr(0, ExponentAt) + 'E' + Text[ExponentAt + 1] + Exponent;
}

bool TProgramSetupIni::IniTextToFloat(const std::string& Text, double& Value)
{
    const char* First = Text.data();
    const char* Last = First + Text.size();
    if (First != Last && *First == '+' && Last - First > 1 && First[1] != '-')
        ++First;
    double Parsed = 0;
    const auto Result = std::from_chars(First, Last, Parsed, std::chars_format::general);
    if (Result.ec != std::errc() || Result.ptr != Last || First == Last)
        return false;
    Value = Parsed;
    return true;
}

bool TProgramSetupIni::IniTextToInteger(const std::string& Text, std::int32_t& Value)
{
    const char* First = Text.data();
    const char* Last = First + Text.size();
    std::int32_t Parsed = 0;
    const auto Result = std::from_chars(First, Last, Parsed, 10);
    if (Result.ec != std::errc() || Result.ptr != Last || First == Last)
        return false;
    Value = Parsed;
    return true;
}

std::string TProgramSetupIni::EncodeBytes(const void* Buffer, std::size_t Size)
{
    const auto* Bytes = static_cast<const std::uint8_t*>(Buffer);
    std::string Text;
    Text.reserve(2 * Size);
    for (std::size_t Index = 0; Index < Size; ++Index) {
        const std::uint8_t Byte = Bytes[Index];
        if (Byte < 32 || Byte == 92) {
            Text += '\\';
            Text += static_cast<char>(Byte + 65);
        } else {
            Text += static_cast<char>(Byte);
        }
    }
    return Text;
}

std::size_t TProgramSetupIni::DecodeBytes(const std::string& Text, void* Buffer, std::size_t MaxSize)
{
    auto* Bytes = static_cast<std::uint8_t*>(Buffer);
    std::size_t Count = 0;
    std::size_t Position = 0;
    while (Count < MaxSize && Position < Text.size()) {
        std::uint8_t Character = static_cast<std::uint8_t>(Text[Position++]);
        if (Character == '\\') {
            // A lone backslash at the end stands for nothing.
            if (Position == Text.size())
                break;
            Character = static_cast<std::uint8_t>(static_cast<std::uint8_t>(Text[Position++]) - 65);
        }
        Bytes[Count++] = Character;
    }
    return Count;
}

}  // namespace tavrolin
