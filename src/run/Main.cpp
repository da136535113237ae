// The program entry: readies the process and the console streams, runs the
// program, and turns running out of memory into the failure report.
#include "platform/FaultSeam.h"
#include "platform/Platform.h"
#include "run/ProgramRun.h"
#include "textfile/FailureReport.h"
#include "textfile/TextStream.h"

#include <memory>
#include <new>

int main(int ArgCount, char** ArgValues) {
    using namespace kolvanta;
    // A failed allocation reports at once, from where it failed. Throwing
    // std::bad_alloc would itself need memory for the exception, and under
    // a tight limit there is none: the runtime would abort instead.
    std::set_new_handler(ReportOutOfMemory);
#if KOLVANTA_FAULT_SEAM
    // The fault tests' build fails the platform call its test names; a
    // request it cannot read stops it with status 2.
    if (!platform::ArmFaults(platform::ReadEnvironmentVariable("KOLVANTA_FAULT").value_or(""))) {
        return 2;
    }
#endif
    platform::StartProcess();
    OpenConsoleStreams();
    try {
        const TArguments Arguments = platform::ProcessArguments(ArgCount, ArgValues);
        // The run state holds two stream buffers; it lives on the heap.
        auto Run = std::make_unique<TRunState>();
        const int Status = RunProgram(*Run, Arguments);
        FlushConsoleStreams();
        return Status;
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
    } catch (const std::length_error&) {
        // A container asked to grow beyond the most it can ever hold (a
        // table of more columns than its size type counts) throws this
        // before any allocation is tried: it is memory all the same.
        ReportOutOfMemory();
    }
}
