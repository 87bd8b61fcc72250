#include "platform/TextTable.h"

#include <atomic>
#include <string_view>
#include <unordered_map>

namespace tavrolin {

namespace {

std::atomic<TTextLookup> Route{nullptr};

const std::unordered_map<std::string_view, const char*>& EnglishBySymbol()
{
    static const std::unordered_map<std::string_view, const char*> Index = [] {
        std::unordered_map<std::string_view, const char*> Result;
        for (const TProgramText& Each : ProgramTexts())
            Result.emplace(Each.Symbol, Each.English);
        return Result;
    }();
    return Index;
}

// "%1".."%9" of Pattern replaced by the arguments by number; missing ones drop out.
std::string Fill(const QString& Pattern, const std::string* Arguments, std::size_t Count)
{
    const QByteArray Bytes = Pattern.toUtf8();
    std::string Text;
    for (qsizetype At = 0; At < Bytes.size(); ++At) {
        const char Digit = At + 1 < Bytes.size() ? Bytes[At + 1] : '\0';
        if (Bytes[At] == '%' && Digit >= '1' && Digit <= '9') {
            if (std::size_t(Digit - '1') < Count)
                Text += Arguments[Digit - '1'];
            ++At;
        } else {
            Text += Bytes[At];
        }
    }
    return Text;
}

}  // namespace

const std::vector<TProgramText>& ProgramTexts()
{
    static const std::vector<TProgramText> Table = {
#include "platform/ProgramTextTable.inc"
    };
    return Table;
}

const char* EnglishText(const char* Symbol)
{
    const auto Found = EnglishBySymbol().find(Symbol);
    return Found == EnglishBySymbol().end() ? nullptr : Found->second;
}

void RouteProgramTexts(TTextLookup Lookup)
{
    Route.store(Lookup);
}

QString ProgramText(const char* Symbol)
{
    const char* English = EnglishText(Symbol);
    if (!English)
        return QString::fromLatin1(Symbol);
    QString Text;
    if (const TTextLookup Lookup = Route.load(); Lookup && Lookup(Symbol, Text) && !Text.isEmpty())
        return Text;
    return QString::fromUtf8(English);
}

QString ProgramText(const char* Symbol, const QStringList& Arguments)
{
    std::vector<std::string> Bytes;
    for (const QString& Each : Arguments)
        Bytes.push_back(Each.toStdString());
    const std::string Text = Fill(ProgramText(Symbol), Bytes.data(), Bytes.size());
    return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
}

std::string ProgramMessage(const char* Symbol, std::initializer_list<std::string> Arguments)
{
    return Fill(ProgramText(Symbol), Arguments.begin(), Arguments.size());
}

}  // namespace tavrolin
