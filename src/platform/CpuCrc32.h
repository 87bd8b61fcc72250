#pragma once
// CRC-32 folding with the processor's carry-less multiply (PCLMULQDQ), where the
// processor has it.

#include <cstddef>
#include <cstdint>

namespace tavrolin::platform {

bool CpuHasCarrylessMultiply();

// Folds Count bytes (a multiple of 16, at least 64) with the reflected CRC-32 register
// Register into 16 bytes whose register update from 0 gives the register after all of
// them. Only when CpuHasCarrylessMultiply().
void FoldCrc32(uint32_t Register, const uint8_t* Bytes, size_t Count, uint8_t Folded[16]);

}  // namespace tavrolin::platform
