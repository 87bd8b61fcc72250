#pragma once
// The floating-point environment of the calling thread: the x87 control word (precision
// and exception masks) and the SSE control and status register. Expression evaluation
// runs in extended precision with every exception masked, so overflow, division by zero
// and invalid operations give infinities and NaNs instead of signals.

#include <cfenv>
#include <cstdint>

namespace tavrolin {

struct TFloatingPointState {
#if defined(__x86_64__) || defined(__i386__)
    std::uint16_t X87Control = 0;
    std::uint16_t X87Status = 0;
    std::uint32_t SseControlStatus = 0;
#else
    std::fenv_t Environment;
#endif
};

TFloatingPointState SaveFloatingPointState();
// Extended (64-bit mantissa) precision, rounding to nearest, all six exceptions masked.
void SetExtendedPrecisionMasked();
// The same from the state just saved, without reading the control words again (each
// read costs a few dozen cycles on some processors).
void SetExtendedPrecisionMasked(const TFloatingPointState& Current);
// Puts back the control words and the exception flags that were set when State was saved.
void RestoreFloatingPointState(const TFloatingPointState& State);

// Saves the state, switches to SetExtendedPrecisionMasked, and restores it on destruction.
class TFloatingPointGuard {
public:
    TFloatingPointGuard() : Saved(SaveFloatingPointState()) { SetExtendedPrecisionMasked(Saved); }
    ~TFloatingPointGuard() { RestoreFloatingPointState(Saved); }
    TFloatingPointGuard(const TFloatingPointGuard&) = delete;
    TFloatingPointGuard& operator=(const TFloatingPointGuard&) = delete;

private:
    TFloatingPointState Saved;
};

}  // namespace tavrolin
