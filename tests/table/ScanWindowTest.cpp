// The scanner's window as the rest of the program sees it: which positions
// it holds, the bytes read through it, and its buffer lent out and the
// window emptied so that nothing reads the lender's bytes as the input's.
#include "table/ScanWindow.h"

#include "ScratchInput.h"
#include "table/LineScanner.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string_view>

namespace kolvanta {
namespace {
using testing_support::TScratchInput;

constexpr std::string_view Input = "0123456789abcdef";

TEST(ScanWindow, HoldsExactlyItsBytes) {
    const TScratchInput File(Input);
    ASSERT_TRUE(File.Ready());
    TLineScanner Scanner;
    ASSERT_TRUE(PrepareScanner(Scanner, File.Source(), Input.size(), ';', 4));
    struct TCase {
        std::uint64_t WindowAt;
        std::uint64_t Position;
        bool Holds;
        bool ReachesLimit;
    };
    const TCase Cases[] = {
        {6, 5, false, false},  {6, 6, true, false},   {6, 9, true, false},
        {6, 10, false, false}, {14, 13, false, true}, {14, 15, true, true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message()
                     << "window at " << Case.WindowAt << ", position " << Case.Position);
        FillWindow(Scanner, Case.WindowAt);
        EXPECT_EQ(WindowHolds(Scanner, Case.Position), Case.Holds);
        EXPECT_EQ(WindowReachesLimit(Scanner), Case.ReachesLimit);
        // Inside the window or not, the byte is the input's.
        EXPECT_EQ(ReadByteAt(Scanner, Case.Position), Input[Case.Position]);
        const TWindowBytes Window = WindowHolding(Scanner, Case.Position);
        EXPECT_TRUE(WindowHolds(Scanner, Case.Position));
        EXPECT_EQ(*Window.At(Case.Position), Input[Case.Position]);
        EXPECT_EQ(std::string_view(Window.Bytes, Window.Size),
                  Input.substr(Window.Start, Window.Size));
    }
}

TEST(ScanWindow, BorrowedBufferIsNeverTakenForTheInput) {
    const TScratchInput File(Input);
    ASSERT_TRUE(File.Ready());
    TLineScanner Scanner;
    ASSERT_TRUE(PrepareScanner(Scanner, File.Source(), Input.size(), ';', 4));
    FillWindow(Scanner, 0);
    ASSERT_TRUE(WindowHolds(Scanner, 0));
    const TByteRoom Buffer = BorrowWindowBuffer(Scanner);
    ASSERT_GE(Buffer.Size, 4u);
    std::memset(Buffer.Bytes, 'x', Buffer.Size);
    EXPECT_FALSE(WindowHolds(Scanner, 0));
    EXPECT_EQ(ReadByteAt(Scanner, 1), '1');
    EXPECT_EQ(*WindowHolding(Scanner, 2).At(2), '2');
}
} // namespace
} // namespace kolvanta
