// The fault seam of the operating-system layer. In the fault tests' build
// (KOLVANTA_FAULT_SEAM set to 1) every platform call that can fail counts its
// calls, and any one of them can be made to fail as its system call would
// have failed with a chosen error number: the tests can then walk a run
// through the failure of each call in turn. Without the definition the check
// compiles to nothing and the controls are not there at all.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kolvanta::platform {
// The kinds of calls, each counted on its own from 1, over all threads.
enum class TPlatformCall : unsigned {
    Open,      // OpenFileForReading, CreateFileForWriting, OpenFileForReplacing
    Read,      // ReadBlock
    ReadAt,    // ReadBlockAt
    Write,     // WriteBlock, WriteBlockAt
    Empty,     // EmptyFile
    Reserve,   // ReserveFileSpace
    Release,   // ReleaseFileSpace
    Temporary, // CreateTemporaryFile, the whole of it
    Unnamed,   // its attempt at a file that no name leads to (POSIX only)
    Unlink,    // the removal of the name where that attempt fails (POSIX only)
    Facts,     // QueryFileFacts
    Close,     // CloseFile
    FreeSpace, // QueryFreeSpace
    Thread,    // MayStartThread, asked by StartHelperThread
    Memory,    // TryAllocateBlock (bytes/MemoryBlock.h): memory that may be refused
};
inline constexpr std::size_t PlatformCallKinds = 15;

#if KOLVANTA_FAULT_SEAM
// Counts one call of the kind; true when it is the one armed to fail, with
// the error number to fail with in ErrorNumber.
bool FaultStrikes(TPlatformCall Call, int& ErrorNumber);

// The Index-th call of the kind (from 1) fails with ErrorNumber: a POSIX
// error number, or a Windows system error number on Windows. 0 disarms it.
void ArmFault(TPlatformCall Call, std::uint64_t Index, int ErrorNumber);

// How many calls of the kind were made so far.
std::uint64_t CallsMade(TPlatformCall Call);

// Every count back to 0 and every fault disarmed.
void ResetFaults();

// The kind's name as a test spells it ("open", "readat", "thread").
std::string_view PlatformCallName(TPlatformCall Call);

// Arms what a test asks for in one text: faults separated by commas, each
// "name:index:error" ("write:3:28"), and "count", which has every count
// written to standard error, a line "call NAME COUNT" each, when the
// process exits normally. An empty text arms nothing; false for a text it
// cannot read, which arms nothing either.
bool ArmFaults(std::string_view Request);
#else
inline bool FaultStrikes(TPlatformCall, int&) {
    return false;
}
#endif
} // namespace kolvanta::platform
