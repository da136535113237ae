// The width of the terminal that standard error leads to: standard error is
// pointed at a pseudo-terminal whose size the test sets, or at no terminal,
// for the length of a test.
#include "platform/Platform.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace kolvanta {
namespace {
struct TDescriptor {
    int Value = -1;
    explicit TDescriptor(int Opened) : Value(Opened) {}
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    ~TDescriptor() {
        if (Value >= 0) {
            close(Value);
        }
    }
};

// Standard error leads to Descriptor while this lives.
struct TStandardErrorSwap {
    TDescriptor Saved;
    explicit TStandardErrorSwap(int Descriptor) : Saved(dup(STDERR_FILENO)) {
        std::fflush(stderr);
        dup2(Descriptor, STDERR_FILENO);
    }
    TStandardErrorSwap(const TStandardErrorSwap&) = delete;
    TStandardErrorSwap& operator=(const TStandardErrorSwap&) = delete;
    ~TStandardErrorSwap() { dup2(Saved.Value, STDERR_FILENO); }
};

TEST(StandardErrorColumns, AsksThePseudoTerminalAtEveryCall) {
    const TDescriptor Master(posix_openpt(O_RDWR | O_NOCTTY));
    ASSERT_GE(Master.Value, 0);
    ASSERT_EQ(grantpt(Master.Value), 0);
    ASSERT_EQ(unlockpt(Master.Value), 0);
    const TDescriptor Slave(open(ptsname(Master.Value), O_RDWR | O_NOCTTY));
    ASSERT_GE(Slave.Value, 0);
    const TStandardErrorSwap Swap(Slave.Value);
    // A terminal that gives no width (0) leaves it unknown.
    for (const unsigned short Columns : {40, 132, 1, 0, 80}) {
        struct winsize Size = {};
        Size.ws_row = 24;
        Size.ws_col = Columns;
        ASSERT_EQ(ioctl(Master.Value, TIOCSWINSZ, &Size), 0);
        EXPECT_EQ(platform::StandardErrorColumns(), Columns);
    }
}

TEST(StandardErrorColumns, IsZeroWithoutATerminal) {
    int Ends[2];
    ASSERT_EQ(pipe(Ends), 0);
    const TDescriptor Reading(Ends[0]);
    const TDescriptor Writing(Ends[1]);
    const TDescriptor Null(open("/dev/null", O_WRONLY));
    ASSERT_GE(Null.Value, 0);
    for (const int Descriptor : {Writing.Value, Null.Value}) {
        const TStandardErrorSwap Swap(Descriptor);
        EXPECT_EQ(platform::StandardErrorColumns(), 0U);
    }
}
} // namespace
} // namespace kolvanta
