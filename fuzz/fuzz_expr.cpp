// Random text through the expression evaluator: it must end with a value or an
// expression error, within the work budget, and hand back the floating-point control
// words unchanged. The first byte chooses whether unknown names raise. The text is
// evaluated three times in a table that keeps parsed forms and in one that scans every
// time: both must give the same values and errors at the same positions.
#include "expr/ExpressionEval.h"
#include "platform/FloatingPoint.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

std::string Outcome(std::string_view Text, tavrolin::TSymbolTable& Table, bool ValueRequired)
{
    try {
        const long double Value = tavrolin::EvaluateExpression(Text, &Table, ValueRequired);
        char Bytes[10];
        std::memcpy(Bytes, &Value, sizeof Bytes);
        return Value != Value ? std::string("nan") : std::string(Bytes, sizeof Bytes);
    } catch (const tavrolin::EExpressionError& Error) {
        return std::string(Error.what()) + "@" + std::to_string(Error.Position);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
        return 0;
    tavrolin::TSymbolTable Kept, Scanned;
    Kept.RaiseOnUndefined = Scanned.RaiseOnUndefined = Data[0] & 1;
    Scanned.KeepParsedForms = false;
    const bool ValueRequired = (Data[0] & 2) == 0;
    const std::string_view Text(reinterpret_cast<const char*>(Data + 1), Size - 1);
    // Random numbers differ between the two tables' runs.
    const bool Comparable = Text.find("rand") == std::string_view::npos;
    const tavrolin::TFloatingPointState Before = tavrolin::SaveFloatingPointState();
    for (int Round = 0; Round < 3; ++Round) {
        const std::string First = Outcome(Text, Kept, ValueRequired);
        if (Outcome(Text, Scanned, ValueRequired) != First && Comparable)
            std::abort();
    }
    const tavrolin::TFloatingPointState After = tavrolin::SaveFloatingPointState();
#if defined(__x86_64__) || defined(__i386__)
    if (After.X87Control != Before.X87Control || After.SseControlStatus != Before.SseControlStatus ||
        (After.X87Status & 0x3F) != (Before.X87Status & 0x3F))
        std::abort();
#endif
    return 0;
}
