// A helper thread's stack is given back when the thread is joined: no
// mapping of the process holds it any more, so the address space it took
// is free for the calling thread.
#include "platform/Platform.h"

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace kolvanta::platform {
namespace {
// Whether a mapping of the process (Linux's /proc/self/maps) holds Address.
bool IsMapped(std::uintptr_t Address) {
    std::ifstream Maps("/proc/self/maps");
    std::string Line;
    while (std::getline(Maps, Line)) {
        std::istringstream Fields(Line);
        std::uintptr_t Start = 0;
        std::uintptr_t End = 0;
        char Dash = 0;
        Fields >> std::hex >> Start >> Dash >> End;
        if (Start <= Address && Address < End) {
            return true;
        }
    }
    return false;
}

void NoteStackAddress(void* Context) {
    int OnStack = 0;
    *static_cast<std::uintptr_t*>(Context) = reinterpret_cast<std::uintptr_t>(&OnStack);
}

TEST(PosixHelperThread, GivesBackItsStackWhenJoined) {
    if (!std::ifstream("/proc/self/maps")) {
        GTEST_SKIP() << "no /proc/self/maps";
    }
    // Several in turn: a stack kept for the next thread would be found
    // still mapped after the first join.
    for (int Round = 0; Round < 3; ++Round) {
        std::uintptr_t Address = 0;
        THelperThread Thread;
        ASSERT_TRUE(StartHelperThread(Thread, NoteStackAddress, &Address));
        JoinHelperThread(Thread);
        ASSERT_NE(Address, 0u);
        EXPECT_FALSE(IsMapped(Address)) << "round " << Round;
    }
}
} // namespace
} // namespace kolvanta::platform
