// A long value read in pieces: whatever the room a piece is read into, the
// pieces give the value that UnquoteValue gives of the text whole, a
// doubled quote that two reads split included, and its length is theirs.
#include "table/LongValueText.h"

#include "ScratchInput.h"
#include "TestSupport.h"
#include "table/LineScanner.h"
#include "table/ValueCleaner.h"

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kolvanta {
namespace {
using testing_support::DescribeBytes;
using testing_support::TScratchInput;

struct TRead {
    std::string Value;
    std::uint64_t Length = 0;
    bool PiecesFit = true;
};

// The text's pieces gathered, read through a scanner with a window of Room
// bytes, the text at Offset in Input; the length asked first or last.
TRead ReadInPieces(const TScratchInput& Input, std::uint64_t Size, std::uint64_t Offset,
                   std::uint64_t TextSize, std::size_t Room, bool LengthFirst) {
    TLineScanner Scanner;
    EXPECT_TRUE(PrepareScanner(Scanner, Input.Source(), Size, ';', Room));
    TLongValueText Text = MakeLongValueText(Scanner, Offset, Offset + TextSize);
    TRead Read;
    if (LengthFirst) {
        Read.Length = LongValueLength(Text);
    }
    std::string_view Piece;
    while (NextLongPiece(Text, Piece)) {
        Read.PiecesFit = Read.PiecesFit && !Piece.empty() && Piece.size() <= Room;
        // The padding after a piece is readable; a sanitized build checks.
        const std::string Padded(Piece.data(), Piece.size() + ValuePadding);
        Read.Value += Padded.substr(0, Piece.size());
    }
    if (!LengthFirst) {
        Read.Length = LongValueLength(Text);
    }
    return Read;
}

// Texts with runs of one to five quotes after every count of letters up to
// ten, framed and not, so that a window of 4 to 12 bytes splits every run
// at every place; and the texts whose frame alone decides.
std::vector<std::string> QuotedTexts() {
    std::vector<std::string> Texts = {"\"\"",   "\"",       "\"\"\"",  "a\"",      "\"a",
                                      "a\"\"b", "\"a\"b\"", "\"abc\"", "\"a\"\"\""};
    for (std::size_t Lead = 0; Lead <= 10; ++Lead) {
        for (std::size_t Run = 1; Run <= 5; ++Run) {
            const std::string Inner = std::string(Lead, 'a') + std::string(Run, '"');
            Texts.push_back("\"" + Inner + "z\"");
            Texts.push_back("\"" + Inner + "\"");
            Texts.push_back(Inner + "z" + Inner);
        }
    }
    return Texts;
}

TEST(LongValueText, GivesWhatUnquotingTheWholeTextGives) {
    for (const std::string& Kept : QuotedTexts()) {
        SCOPED_TRACE(DescribeBytes(Kept));
        std::string Whole = Kept;
        const std::string Expected(UnquoteValue(Whole, Whole.data()));
        // The text behind a record, so that its edges are read from the
        // file rather than the window.
        const std::string Bytes = "before;" + Kept + ";after";
        const TScratchInput Input(Bytes);
        ASSERT_TRUE(Input.Ready());
        for (std::size_t Room = SmallestWindow; Room <= Kept.size() + 1; ++Room) {
            for (const bool LengthFirst : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << "room " << Room << ", length " << (LengthFirst ? "first" : "last"));
                const TRead Read =
                    ReadInPieces(Input, Bytes.size(), 7, Kept.size(), Room, LengthFirst);
                EXPECT_EQ(Read.Value, Expected);
                EXPECT_EQ(Read.Length, Expected.size());
                EXPECT_TRUE(Read.PiecesFit);
            }
        }
    }
}

TEST(LongValueText, TwoQuotesAloneAreTheEmptyValue) {
    const std::string Bytes = "\"\";\"\"\"\"";
    const TScratchInput Input(Bytes);
    ASSERT_TRUE(Input.Ready());
    TLineScanner Scanner;
    ASSERT_TRUE(PrepareScanner(Scanner, Input.Source(), Bytes.size(), ';', SmallestWindow));
    EXPECT_TRUE(IsEmptyLongValue(MakeLongValueText(Scanner, 0, 2)));
    // Four quotes give one.
    EXPECT_FALSE(IsEmptyLongValue(MakeLongValueText(Scanner, 3, 7)));
}

// In place and a piece at a time, the rule of UnquoteValue: the second
// quote of each doubled pair goes, also where a pair spans two pieces.
TEST(DropDoubledQuotes, CarriesAQuoteKeptAcrossPieces) {
    struct TCase {
        const char* Name;
        std::vector<std::string> Pieces;
        std::string Expected;
    };
    const TCase Cases[] = {
        {"a pair in one piece", {"a\"\"b"}, "a\"b"},
        {"a pair split", {"a\"", "\"b"}, "a\"b"},
        {"a piece of the second quote alone", {"a\"", "\"", "b"}, "a\"b"},
        {"three quotes split after one", {"\"", "\"\""}, "\"\""},
        {"four quotes in pieces of one", {"\"", "\"", "\"", "\""}, "\"\""},
        {"a quote at a piece's end, then none", {"a\"", "b"}, "a\"b"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::string Kept;
        bool QuoteKept = false;
        for (std::string Piece : Case.Pieces) {
            Kept.append(Piece.data(), DropDoubledQuotes(Piece.data(), Piece.size(), QuoteKept));
        }
        EXPECT_EQ(Kept, Case.Expected);
    }
}
} // namespace
} // namespace kolvanta
