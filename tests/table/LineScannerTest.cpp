// The streaming scan on its own, with a sink that records what it is
// handed: the records of an input are the same wherever its window and its
// chunks begin and end, and a blank of one, two or three bytes beside a
// separator at either end of a line is trimmed as a whole character.
#include "table/LineScanner.h"

#include "ScratchInput.h"
#include "TestSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kolvanta {
namespace {
using namespace std::string_literals;
using testing_support::ByteOrderMark;
using testing_support::DescribeBytes;
using testing_support::Ellipsis;
using testing_support::Nbsp;
using testing_support::TScratchInput;

using TRecords = std::vector<std::vector<std::string>>;

// Records what the scan hands over. Empty values are not handed over, so
// a record's places that got no value stay empty. A long value is read in
// its pieces, each no longer than the window, and must be as long as its
// length says.
struct TRecordingSink {
    std::size_t Window = SmallestWindow;
    TRecords Records;
    std::vector<std::string> Current;
    bool InOrder = true;
    bool PiecesFit = true;
    std::size_t LongValues = 0;

    void TakeValue(std::size_t Column, std::string_view Value) {
        // Each column once, left to right.
        InOrder = InOrder && Column >= Current.size() && !Value.empty();
        // The padding after a value is readable; a sanitized build checks.
        const std::string Padded(Value.data(), Value.size() + ValuePadding);
        Current.resize(Column + 1);
        Current[Column] = Padded.substr(0, Value.size());
    }
    void TakeLongValue(std::size_t Column, TLongValueText& Text) {
        InOrder = InOrder && Column >= Current.size() && !IsEmptyLongValue(Text);
        ++LongValues;
        const std::uint64_t Length = LongValueLength(Text);
        std::string Value;
        std::string_view Piece;
        while (NextLongPiece(Text, Piece)) {
            const std::string Padded(Piece.data(), Piece.size() + ValuePadding);
            PiecesFit = PiecesFit && !Piece.empty() && Piece.size() <= Window;
            Value += Padded.substr(0, Piece.size());
        }
        PiecesFit = PiecesFit && Value.size() == Length && !NextLongPiece(Text, Piece);
        Current.resize(Column + 1);
        Current[Column] = Value;
    }
    void EndRecord(std::size_t ValueCount) {
        InOrder = InOrder && ValueCount >= Current.size() && ValueCount > 0;
        Current.resize(ValueCount);
        Records.push_back(std::move(Current));
        Current.clear();
    }
};
static_assert(ScanSink<TRecordingSink>);

struct TScanned {
    TRecords Records;
    std::uint64_t Counted = 0;
    bool InOrder = true;
    bool PiecesFit = true;
    std::size_t LongValues = 0;
};

// Scans the input chunk by chunk, as the passes do, each chunk taking the
// lines that start in it; two scanners take the chunks in turn, as two
// threads would, so that neither window follows on from the last.
TScanned ScanInChunks(const TScratchInput& Input, std::uint64_t Size, char Separator,
                      std::size_t Window, std::uint64_t Chunk) {
    TLineScanner Scanners[2];
    for (TLineScanner& Scanner : Scanners) {
        EXPECT_TRUE(PrepareScanner(Scanner, Input.Source(), Size, Separator, Window));
    }
    TRecordingSink Sink;
    Sink.Window = std::max(Window, SmallestWindow);
    TScanned Scanned;
    for (std::uint64_t Start = 0, Index = 0; Start < Size; Start += Chunk, ++Index) {
        const TScanResult Result =
            ScanLines(Scanners[Index % 2], Start, std::min(Start + Chunk, Size), Start == 0,
                      NoPosition, Sink);
        Scanned.Counted += Result.Records;
        if (Result.CtrlZAt != NoPosition) {
            break;
        }
    }
    Scanned.Records = std::move(Sink.Records);
    Scanned.InOrder = Sink.InOrder;
    Scanned.PiecesFit = Sink.PiecesFit;
    Scanned.LongValues = Sink.LongValues;
    return Scanned;
}

// The parts one after another. (GCC 12 warns falsely about the
// overlapping copy of "text" + std::string once everything is inlined.)
std::string Concat(std::initializer_list<std::string_view> Parts) {
    std::string Joined;
    for (const std::string_view Part : Parts) {
        Joined.append(Part);
    }
    return Joined;
}

std::string Describe(const TRecords& Records) {
    std::string Text;
    for (const std::vector<std::string>& Record : Records) {
        Text += "(";
        for (const std::string& Value : Record) {
            Text += DescribeBytes(Value) + " ";
        }
        Text += ") ";
    }
    return Text;
}

constexpr std::size_t Windows[] = {SmallestWindow, 5, 8, 16, 200, std::size_t{1} << 16};
constexpr std::uint64_t Chunks[] = {1, 2, 3, 7, 64, std::uint64_t{1} << 20};

// Each case after a first line of every length from none to 24 bytes and
// from 56 to 70, so that its piece ends, line ends and blanks fall on every
// place of the small windows and chunks, and across the edge of a block.
TEST(ScanLines, GivesTheSameRecordsWhereverWindowsAndChunksBegin) {
    struct TCase {
        const char* Name;
        std::string Input;
        char Separator;
        TRecords Records;
    };
    const TCase Cases[] = {
        {"piece ends", "ab;cd;ef\n", ';', {{"ab", "cd", "ef"}}},
        {"CR LF pairs", "a;b\r\nc\r\n\r\nd", ';', {{"a", "b"}, {"c"}, {"d"}}},
        {"long blanks around values",
         "a" + Nbsp + ";" + Ellipsis + "b" + ByteOrderMark + "\n" + Ellipsis + "c",
         ';',
         {{"a", "b"}, {"c"}}},
        {"a long blank ends the input", "a;b" + Ellipsis, ';', {{"a", "b"}}},
        {"a line of one long blank", Ellipsis + "\r\nz", ';', {{"z"}}},
        {"a value longer than the window",
         "k;" + std::string(40, 'w') + ";z\n",
         ';',
         {{"k", std::string(40, 'w'), "z"}}},
        {"blanks longer than the window",
         ";" + testing_support::Nbsp + "  " + Nbsp + Nbsp + "   " + Ellipsis + Ellipsis + "v" +
             Ellipsis + Ellipsis + Ellipsis + Nbsp + "      ;\n",
         ';',
         {{"", "v"}}},
        {"Ctrl-Z",
         "a;b\x1A"
         "c\n;d",
         ';',
         {{"a", "b"}}},
        {"quoted values", "\"a\"\"b\"; \"c\" \r\n", ';', {{"a\"b", "c"}}},
        {"long values with doubled quotes",
         "k;\"ab\"\"cd\"\"\"\"ef\"\"\"ab\"\"cd\"\"\"\"ef\"\"\"  ; "
         "\"q\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\" \n",
         ';',
         {{"k", "ab\"cd\"\"ef\"\"ab\"cd\"\"ef\"", "q\"\"\"\"\"\"\"\""}}},
        {"long values framed in part or by blanks",
         Concat({"\"", std::string(30, 'o'), ";", std::string(30, 'c'), "\";", std::string(20, ' '),
                 "\"\"", std::string(20, ' '), ";x"}),
         ';',
         {{Concat({"\"", std::string(30, 'o')}), Concat({std::string(30, 'c'), "\""}), "", "x"}}},
        {"separators at the end", "a;;\r\n;\r\n", ';', {{"a", ""}, {""}}},
        {"a tab separator", "\t a\t\t \n", '\t', {{"", "a"}}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        for (std::size_t Shift = 0; Shift <= 70; Shift = Shift == 24 ? 56 : Shift + 1) {
            SCOPED_TRACE(testing::Message() << "after a line of " << Shift << " bytes");
            std::string Bytes = Case.Input;
            TRecords Expected = Case.Records;
            if (Shift > 0) {
                Bytes.insert(0, std::string(Shift, 'p') + "\n");
                Expected.insert(Expected.begin(), {std::string(Shift, 'p')});
            }
            const TScratchInput Input(Bytes);
            ASSERT_TRUE(Input.Ready());
            for (const std::size_t Window : Windows) {
                for (const std::uint64_t Chunk : Chunks) {
                    const TScanned Scanned =
                        ScanInChunks(Input, Bytes.size(), Case.Separator, Window, Chunk);
                    EXPECT_TRUE(Scanned.Records == Expected)
                        << "window " << Window << ", chunk " << Chunk << ": "
                        << Describe(Scanned.Records);
                    EXPECT_EQ(Scanned.Counted, Expected.size());
                    EXPECT_TRUE(Scanned.InOrder);
                    EXPECT_TRUE(Scanned.PiecesFit);
                }
            }
        }
    }
}

// A piece longer than the window is scanned apart from the others; blanks
// of every length lead it by every count of bytes, so that each of them
// also straddles the edges of the windows it is read through.
TEST(ScanLines, TrimsLongPiecesWhereverTheirBlanksFall) {
    const std::string Long = Ellipsis + Nbsp + ByteOrderMark + " " + Ellipsis + Nbsp + "\t";
    for (std::size_t Lead = 0; Lead <= 20; ++Lead) {
        SCOPED_TRACE(testing::Message() << "led by " << Lead << " spaces");
        const std::string Bytes = "x;" + std::string(Lead, ' ') + Long + Long + "v" + Ellipsis +
                                  "w" + Long + Long + std::string(Lead % 4, ' ') + ";y";
        const TScratchInput Input(Bytes);
        ASSERT_TRUE(Input.Ready());
        for (const std::size_t Window :
             {SmallestWindow, std::size_t{5}, std::size_t{8}, std::size_t{16}}) {
            const TScanned Scanned = ScanInChunks(Input, Bytes.size(), ';', Window, Bytes.size());
            EXPECT_TRUE(Scanned.Records == (TRecords{{"x", "v" + Ellipsis + "w", "y"}}))
                << "window " << Window << ": " << Describe(Scanned.Records);
            EXPECT_TRUE(Scanned.PiecesFit);
        }
    }
}

// A scan that stops after one record ends where the rest begins, also
// between the CR and the LF of a pair: what the line left out under -N
// needs.
TEST(ScanLines, StopsAfterTheRecordsAskedFor) {
    const std::string Bytes = "\r\n  \r\nhead;1\r\nx;2\ny\r";
    const TScratchInput Input(Bytes);
    ASSERT_TRUE(Input.Ready());
    for (const std::size_t Window : Windows) {
        SCOPED_TRACE(testing::Message() << "window " << Window);
        TLineScanner Scanner;
        ASSERT_TRUE(PrepareScanner(Scanner, Input.Source(), Bytes.size(), ';', Window));
        TRecordingSink First;
        const TScanResult Head = ScanLines(Scanner, 0, Bytes.size(), true, 1, First);
        EXPECT_EQ(Head.Records, 1u);
        EXPECT_TRUE(First.Records == (TRecords{{"head", "1"}}));
        TRecordingSink Rest;
        const TScanResult Tail = ScanLines(Scanner, Head.End, Bytes.size(), true, NoPosition, Rest);
        EXPECT_EQ(Tail.Records, 2u);
        EXPECT_TRUE(Rest.Records == (TRecords{{"x", "2"}, {"y"}})) << Describe(Rest.Records);
        EXPECT_EQ(Tail.End, Bytes.size());
    }
}

// Empty pieces before every line end and beside separators, for
// separators below and above 0x7F: the piece after a line's last
// separator adds no value, the empty ones before it do, whatever ends the
// line.
TEST(ScanLines, KeepsEmptyValuesButTheOneAfterTheLastSeparator) {
    const std::string Lines = "a;\r\n;b\n;;\r\nc;\rd;;\n;\ne;\x1A";
    const TRecords Expected = {{"a"}, {"", "b"}, {"", ""}, {"c"}, {"d", ""}, {""}, {"e"}};
    for (const char Separator : {';', ',', '|', '\xFF'}) {
        std::string Bytes = Lines;
        std::replace(Bytes.begin(), Bytes.end(), ';', Separator);
        const TScratchInput Input(Bytes);
        ASSERT_TRUE(Input.Ready());
        for (const std::size_t Window : Windows) {
            SCOPED_TRACE(testing::Message()
                         << "separator " << DescribeBytes(std::string(1, Separator)) << ", window "
                         << Window);
            TLineScanner Scanner;
            ASSERT_TRUE(PrepareScanner(Scanner, Input.Source(), Bytes.size(), Separator, Window));
            TRecordingSink Sink;
            ScanLines(Scanner, 0, Bytes.size(), true, NoPosition, Sink);
            EXPECT_TRUE(Sink.Records == Expected) << Describe(Sink.Records);
        }
    }
}

// A scan asked for N records ends exactly N, the first N of the whole
// scan, and the rest begins where it ends: for every N, over short lines
// with blank ones between them, which end no record, and a longer one.
TEST(ScanLines, EndsAsManyRecordsAsAskedFor) {
    const std::string Bytes = "a;b\n\nc\n;\n\r\nlong;line;of;values\nd\n\n\ne;f;\ng\nh";
    const TScratchInput Input(Bytes);
    ASSERT_TRUE(Input.Ready());
    for (const std::size_t Window : Windows) {
        TLineScanner Scanner;
        ASSERT_TRUE(PrepareScanner(Scanner, Input.Source(), Bytes.size(), ';', Window));
        TRecordingSink All;
        ScanLines(Scanner, 0, Bytes.size(), true, NoPosition, All);
        ASSERT_EQ(All.Records.size(), 8u) << Describe(All.Records);
        for (std::size_t Asked = 0; Asked <= All.Records.size(); ++Asked) {
            SCOPED_TRACE(testing::Message() << "window " << Window << ", records " << Asked);
            TRecordingSink First;
            const TScanResult Head = ScanLines(Scanner, 0, Bytes.size(), true, Asked, First);
            EXPECT_EQ(Head.Records, Asked);
            EXPECT_TRUE(First.Records == TRecords(All.Records.begin(), All.Records.begin() + Asked))
                << Describe(First.Records);
            TRecordingSink Rest;
            ScanLines(Scanner, Head.End, Bytes.size(), true, NoPosition, Rest);
            EXPECT_TRUE(Rest.Records == TRecords(All.Records.begin() + Asked, All.Records.end()))
                << Describe(Rest.Records);
        }
    }
}

// A released scanner holds no memory, and readied again scans as a new one:
// its window, its room for unquoted values (where a long value is read in
// pieces) and its bytes read beside the window (the separator is a byte of
// a blank). A long value holds nothing of its own.
TEST(ReleaseScanner, GivesBackAllItsMemory) {
    const std::string Bytes = "\"q\"\"\"\xA0" + std::string(40, 'w') + "\xA0z" + Nbsp + "\n";
    const TScratchInput Input(Bytes);
    ASSERT_TRUE(Input.Ready());
    TLineScanner Scanner;
    for (int Round = 0; Round < 2; ++Round) {
        SCOPED_TRACE(testing::Message() << "round " << Round);
        ASSERT_TRUE(PrepareScanner(Scanner, Input.Source(), Bytes.size(), '\xA0', 8));
        TRecordingSink Sink;
        ScanLines(Scanner, 0, Bytes.size(), true, NoPosition, Sink);
        EXPECT_TRUE(Sink.Records == (TRecords{{"q\"", std::string(40, 'w'), "z"}}))
            << Describe(Sink.Records);
        ReleaseScanner(Scanner);
        EXPECT_FALSE(Scanner.Buffer || Scanner.Unquoted || Scanner.Ahead);
        EXPECT_EQ(Scanner.Capacity, 0u);
    }
}

// Every blank of one, two and three bytes beside a separator at both ends
// of a line, for every separator byte that can end such a blank and a few
// that cannot. The line is trimmed as characters before it is cut:
//   blank, separator, "a", separator, "b", separator, blank
// gives "", "a" and "b" (a separator at the end adds no value), unless the
// blank begins with the separator byte: trimming from the start stops in
// front of it, and the bytes after that separator are a broken sequence,
// no blank.
//   separator, blank, "a", separator, "b", blank, separator
// gives "", "a" and "b" when no byte of the blank is the separator.
TEST(ScanLines, TrimsBlanksBesideASeparatorAsWholeCharacters) {
    std::vector<char> Separators;
    for (unsigned Byte = 0x80; Byte <= 0xA0; ++Byte) {
        Separators.push_back(static_cast<char>(Byte));
    }
    for (const char Byte : {'\xA6', '\xBB', '\xBF', '\xC2', '\xE2', '\xEF'}) {
        Separators.push_back(Byte);
    }
    for (const char Byte : {';', 'x', '\xA7', '\xC3', '\xFF'}) {
        Separators.push_back(Byte);
    }
    const std::string Blanks[] = {
        " ",
        "\t",
        "\0"s,
        "\x1F",
        "\x7F", // one byte
        "\xC2\x80",
        "\xC2\x85",
        "\xC2\x9F",
        Nbsp, // two bytes
        "\xE2\x80\x87",
        "\xE2\x80\x8E",
        "\xE2\x80\x8F",
        Ellipsis,
        ByteOrderMark, // three
    };
    struct TCut {
        std::size_t Window;
        std::uint64_t Chunk;
    };
    constexpr TCut Cuts[] = {
        {std::size_t{1} << 16, std::uint64_t{1} << 20}, {SmallestWindow, 1}, {5, 3}};
    for (const char Separator : Separators) {
        const std::string Sep(1, Separator);
        for (const std::string& Blank : Blanks) {
            SCOPED_TRACE(testing::Message() << "separator " << DescribeBytes(Sep) << ", blank "
                                            << DescribeBytes(Blank));
            const std::string Outside = Blank + Sep + "a" + Sep + "b" + Sep + Blank;
            const TRecords FromOutside = Blank[0] == Separator
                                             ? TRecords{{"", Blank.substr(1), "a", "b"}}
                                             : TRecords{{"", "a", "b"}};
            const std::string Inside = Sep + Blank + "a" + Sep + "b" + Blank + Sep;
            const bool SeparatorInBlank = Blank.find(Separator) != std::string::npos;
            const TScratchInput OutsideInput(Outside);
            const TScratchInput InsideInput(Inside);
            ASSERT_TRUE(OutsideInput.Ready() && InsideInput.Ready());
            for (const TCut& Cut : Cuts) {
                SCOPED_TRACE(testing::Message()
                             << "window " << Cut.Window << ", chunk " << Cut.Chunk);
                const TScanned FromOutsideScan =
                    ScanInChunks(OutsideInput, Outside.size(), Separator, Cut.Window, Cut.Chunk);
                EXPECT_TRUE(FromOutsideScan.Records == FromOutside)
                    << "blank outside: " << Describe(FromOutsideScan.Records);
                if (!SeparatorInBlank) {
                    const TScanned FromInsideScan =
                        ScanInChunks(InsideInput, Inside.size(), Separator, Cut.Window, Cut.Chunk);
                    EXPECT_TRUE(FromInsideScan.Records == (TRecords{{"", "a", "b"}}))
                        << "blank inside: " << Describe(FromInsideScan.Records);
                }
            }
        }
    }
}
} // namespace
} // namespace kolvanta
