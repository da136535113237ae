#include "textfile/FailureReport.h"

#include "console/ProgressLine.h"
#include "platform/Platform.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace kolvanta {
namespace {
constexpr int MaxCallChain = 32;

// The report is put together in a fixed buffer on the stack, so that it can
// be written after memory has run out.
struct TReportText {
    char Bytes[4096];
    std::size_t Size = 0;

    void Append(const char* Text, std::size_t Length) {
        const std::size_t Room = sizeof Bytes - Size;
        const std::size_t Piece = Length < Room ? Length : Room;
        std::memcpy(Bytes + Size, Text, Piece);
        Size += Piece;
    }
    void Append(const char* Text) { Append(Text, std::strlen(Text)); }
    void AppendAddress(const void* Address) {
        static constexpr char HexDigits[] = "0123456789ABCDEF";
        // Sixteen hexadecimal digits, the width of a 64-bit address.
        constexpr int AddressDigits = 16;
        char Digits[AddressDigits];
        auto Value = reinterpret_cast<std::uintptr_t>(Address);
        for (int Index = AddressDigits - 1; Index >= 0; --Index) {
            Digits[Index] = HexDigits[Value & 0xF];
            Value >>= 4;
        }
        Append("$");
        Append(Digits, AddressDigits);
    }
};

[[noreturn]] void EndWithReport(const char* KindName, const char* Message, std::size_t Length,
                                const void* Address) {
    // Threads of one conversion may run out of memory at the same moment,
    // and the run ends with one report: the first thread writes it, any
    // other waits for the end of the process.
    static std::atomic_flag Reporting;
    if (Reporting.test_and_set()) {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    void* CallChain[MaxCallChain];
    const int Depth = platform::CaptureCallChain(CallChain, MaxCallChain);

    TReportText Report;
    Report.Append("An unhandled exception occurred at ");
    Report.AppendAddress(Address);
    Report.Append(":\r\n");
    Report.Append(KindName);
    Report.Append(": ");
    Report.Append(Message, Length);
    Report.Append("\r\n");
    // The first entry is this function itself; the chain starts above it.
    for (int Index = 1; Index < Depth; ++Index) {
        Report.Append("  ");
        Report.AppendAddress(CallChain[Index]);
        Report.Append("\r\n");
    }
    Report.Append("\r\n");

    // A progress line goes first, then what the run already wrote to the
    // console. The report's texts are ASCII, so the console's code page
    // leaves them as they are.
    ClearProgress();
    FlushConsoleStreams();
    static_cast<void>(
        platform::WriteBlock(platform::StandardErrorHandle(), Report.Bytes, Report.Size));
    platform::ExitProcess(FailureExitStatus);
}
} // namespace

void ReportFailure(TextResult Code) {
    char Message[64];
    const std::size_t Length = FormatResultMessage(Code, Message, sizeof Message);
    EndWithReport("EInOutError", Message, Length, KOLVANTA_RETURN_ADDRESS());
}

void ReportOutOfMemory() {
    static constexpr char Message[] = "Out of memory";
    EndWithReport("EOutOfMemory", Message, sizeof Message - 1, KOLVANTA_RETURN_ADDRESS());
}
} // namespace kolvanta
