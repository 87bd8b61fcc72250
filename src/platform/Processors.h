#pragma once
// Processor facts and thread naming for the parallel job framework.

namespace tavrolin {

// Logical processors the process may run on: its CPU affinity mask, which a container,
// taskset or cgroup may make smaller than the machine. At least 1.
int AvailableProcessorCount();

// Tells the processor that the caller is spinning on a flag (a pause on x86), which
// frees the core's resources for its sibling thread and saves power; nothing elsewhere.
void CpuRelax();

// Names the calling thread for debuggers and process lists (at most 15 bytes are kept).
void SetCurrentThreadName(const char* Name);

}  // namespace tavrolin
