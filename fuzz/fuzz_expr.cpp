// Random text through the expression evaluator: it must end with a value or an
// expression error, within the work budget, and hand back the floating-point control
// words unchanged. The first byte chooses whether unknown names raise.
#include "expr/ExpressionEval.h"
#include "platform/FloatingPoint.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
        return 0;
    tavrolin::TSymbolTable Table;
    Table.RaiseOnUndefined = Data[0] & 1;
    const std::string_view Text(reinterpret_cast<const char*>(Data + 1), Size - 1);
    const tavrolin::TFloatingPointState Before = tavrolin::SaveFloatingPointState();
    try {
        tavrolin::EvaluateExpression(Text, &Table, (Data[0] & 2) == 0);
    } catch (const tavrolin::EExpressionError&) {
    }
    const tavrolin::TFloatingPointState After = tavrolin::SaveFloatingPointState();
#if defined(__x86_64__) || defined(__i386__)
    if (After.X87Control != Before.X87Control || After.SseControlStatus != Before.SseControlStatus ||
        (After.X87Status & 0x3F) != (Before.X87Status & 0x3F))
        std::abort();
#endif
    return 0;
}
