// The process's own memory as the kernel counts it, for the benchmarks.
#pragma once

namespace fotarium::test {

// A figure of /proc/self/status in kilobytes, such as "VmHWM:" (the peak
// resident memory) or "VmRSS:"; -1 when it cannot be read.
long statusKilobytes(const char* field);

// Starts the count of the peak resident memory again from the memory in use
// now, and returns that.
long resetPeakKilobytes();

} // namespace fotarium::test
