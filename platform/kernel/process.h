// Process-wide services of the platform that Windows gives through the loader and the run time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Whether another copy of this executable is running for this user. The first call takes an
// advisory lock per user and per executable path, held until the process ends (a normal end
// removes its lock file again); later calls return the first answer.
bool AnotherInstanceRunning();

// Writes the report of a run-time error on standard error, as the language run time does for an
// input/output error it was not asked to check; returns the code, the exit code to end with.
int ReportRunTimeError(int code, std::string_view what);
// Reports the error and ends the process at once with its code.
[[noreturn]] void RunTimeError(int code, std::string_view what);

// Tests: GetModuleFileName reports this path instead of the running executable ("" undoes it).
void OverrideModuleFileName(const std::string& path);
// Hands the memory that was just freed back to the system. The allocator keeps freed memory in
// the process for the turns to come (see GlobalAlloc); a caller that has freed a screen's worth of
// pixels that will not be asked for again in that size calls this.
void ReleaseFreedMemory();
// Tests: GlobalAlloc fails once the bytes of the live blocks would exceed the limit (0 = none).
void SetGlobalMemoryLimit(std::size_t bytes);

}  // namespace platform
