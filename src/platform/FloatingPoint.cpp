// x86 and x86-64 read and write the control words directly: fnstcw/fldcw and
// stmxcsr/ldmxcsr cost a few cycles, where fegetenv/fesetenv store and load the whole
// x87 environment. Other processors go through <fenv.h>.
#include "platform/FloatingPoint.h"

#include <cfenv>

namespace tavrolin {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// x87 control word: bits 0-5 exception masks, bits 8-9 precision (11 = 64-bit
// mantissa), bits 10-11 rounding (00 = nearest).
constexpr std::uint16_t X87AllMasked = 0x003F;
constexpr std::uint16_t X87PrecisionMask = 0x0300;
constexpr std::uint16_t X87RoundingMask = 0x0C00;
constexpr std::uint16_t X87ExceptionFlags = 0x003F;
// MXCSR: bits 0-5 exception flags (restored with the saved register), bits 7-12
// masks, bits 13-14 rounding.
constexpr std::uint32_t SseMasks = 0x1F80;
constexpr std::uint32_t SseRoundingMask = 0x6000;

std::uint32_t ReadMxcsr()
{
    std::uint32_t Value;
    __asm__ __volatile__("stmxcsr %0" : "=m"(Value));
    return Value;
}

void WriteMxcsr(std::uint32_t Value) { __asm__ __volatile__("ldmxcsr %0" : : "m"(Value)); }

}  // namespace

TFloatingPointState SaveFloatingPointState()
{
    TFloatingPointState State;
    __asm__ __volatile__("fnstcw %0" : "=m"(State.X87Control));
    __asm__ __volatile__("fnstsw %0" : "=m"(State.X87Status));
    State.SseControlStatus = ReadMxcsr();
    return State;
}

void SetExtendedPrecisionMasked(const TFloatingPointState& Current)
{
    const std::uint16_t Control = Current.X87Control;
    const auto Wanted = std::uint16_t((Control & ~(X87PrecisionMask | X87RoundingMask)) | X87PrecisionMask | X87AllMasked);
    // Loading a control word stalls the processor: skip it when nothing changes (the
    // usual case, as these are the system's defaults).
    if (Wanted != Control)
        __asm__ __volatile__("fldcw %0" : : "m"(Wanted));
    const std::uint32_t Sse = Current.SseControlStatus;
    if (((Sse & ~SseRoundingMask) | SseMasks) != Sse)
        WriteMxcsr((Sse & ~SseRoundingMask) | SseMasks);
}

void SetExtendedPrecisionMasked() { SetExtendedPrecisionMasked(SaveFloatingPointState()); }

void RestoreFloatingPointState(const TFloatingPointState& State)
{
    // Flags raised while masked must not stay pending: with the caller's unmasked
    // control word they would trap at its next floating-point instruction.
    std::uint16_t Status;
    __asm__ __volatile__("fnstsw %0" : "=m"(Status));
    if ((Status & X87ExceptionFlags) != (State.X87Status & X87ExceptionFlags)) {
        if ((State.X87Status & X87ExceptionFlags) == 0) {
            __asm__ __volatile__("fnclex");
        } else {
            // Only fldenv can set x87 flags: rewrite the saved ones into the environment.
            std::fenv_t Environment;
            fegetenv(&Environment);
            Environment.__status_word = std::uint16_t((Environment.__status_word & ~X87ExceptionFlags) |
                                                      (State.X87Status & X87ExceptionFlags));
            Environment.__control_word = State.X87Control;
            fesetenv(&Environment);
        }
    }
    std::uint16_t Control;
    __asm__ __volatile__("fnstcw %0" : "=m"(Control));
    if (Control != State.X87Control)
        __asm__ __volatile__("fldcw %0" : : "m"(State.X87Control));
    // Written back without reading it first: loading MXCSR costs less than reading it
    // (BM_ExprReevaluate_FloatingPointGuard), unlike the x87 control word.
    WriteMxcsr(State.SseControlStatus);
}

#else

TFloatingPointState SaveFloatingPointState()
{
    TFloatingPointState State;
    fegetenv(&State.Environment);
    return State;
}

void SetExtendedPrecisionMasked()
{
    std::fenv_t Ignored;
    feholdexcept(&Ignored);
    fesetround(FE_TONEAREST);
}

void SetExtendedPrecisionMasked(const TFloatingPointState&) { SetExtendedPrecisionMasked(); }

void RestoreFloatingPointState(const TFloatingPointState& State) { fesetenv(&State.Environment); }

#endif

}  // namespace tavrolin
