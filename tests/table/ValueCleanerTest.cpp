#include "table/ValueCleaner.h"

#include "TestSupport.h"
#include "table/BlankTrimmer.h"

#include <gtest/gtest.h>
#include <string>

namespace kolvanta {
namespace {
using testing_support::DescribeBytes;
using testing_support::Nbsp;

std::string Clean(std::string_view Piece, bool& Blank) {
    std::string Unquoted(Piece.size(), '\0');
    return std::string(CleanValue(Piece, Unquoted.data(), Blank));
}

TEST(CleanValue, TrimsThenFreesOfFramingQuotes) {
    struct TCase {
        std::string Piece;
        std::string Value;
        bool Blank;
    };
    const TCase Cases[] = {
        {"a", "a", false},
        {" a ", "a", false},
        {"", "", true},
        {"  ", "", true},
        {Nbsp + "a" + Nbsp, "a", false},
        {"New York", "New York", false}, // blanks inside stay
        {"\"a\"", "a", false},
        {" \"a\" ", "a", false},   // trimmed first, then freed
        {"\" a \"", " a ", false}, // blanks inside the quotes stay
        {"\"\"", "", false},       // two quotes: an empty value, not a blank piece
        {"\"", "\"", false},       // one quote is too short to frame
        {"\"\"\"", "\"", false},   // the middle quote is a lone one and stays
        {"\"\"\"\"", "\"", false}, // a doubled quote inside becomes one
        {"\"a\"\"b\"", "a\"b", false},
        {"\"\"\"a\"\"\"", "\"a\"", false},
        {"\"a\"b\"", "a\"b", false},         // a lone quote inside stays as it is
        {"\"a\"\"\"\"b\"", "a\"\"b", false}, // two doubled quotes
        {"a\"\"b", "a\"\"b", false},         // not framed: unchanged
        {"\"a", "\"a", false},
        {"a\"", "a\"", false},
        {"\"" + Nbsp + "\"", Nbsp, false}, // nothing inside is trimmed again
    };
    // Unquoting where the piece lies, as a long value is: the same values.
    for (const TCase& Case : Cases) {
        SCOPED_TRACE("in place: " + DescribeBytes(Case.Piece));
        std::string Piece = Case.Piece;
        bool Blank = !Case.Blank;
        EXPECT_EQ(std::string(CleanValue(Piece, Piece.data(), Blank)), Case.Value);
        EXPECT_EQ(Blank, Case.Blank);
    }
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(DescribeBytes(Case.Piece));
        bool Blank = !Case.Blank;
        EXPECT_EQ(Clean(Case.Piece, Blank), Case.Value);
        EXPECT_EQ(Blank, Case.Blank);
    }
}

// The quick way of the hot scans gives what the full cleaning gives, for
// every first and last byte a piece can have.
TEST(CleanPiece, AgreesWithCleanValueAtEveryEdge) {
    for (int First = 0; First < 256; ++First) {
        for (const int Last : {0x00, 0x20, 0x21, 0x22, 0x41, 0x7E, 0x7F, 0x80, 0xA0, 0xBF, 0xFF}) {
            const std::string Piece = {static_cast<char>(First), 'x', static_cast<char>(Last)};
            SCOPED_TRACE(DescribeBytes(Piece));
            std::string Unquoted(Piece.size(), '\0');
            bool Blank = false;
            const std::string Quick(CleanPiece(Piece, Unquoted.data(), Blank));
            bool FullBlank = false;
            EXPECT_EQ(Quick, Clean(Piece, FullBlank));
            EXPECT_EQ(Blank, FullBlank);
        }
    }
}
// The plain edges come from the blank characters themselves: no blank of
// one to three bytes begins with a byte that HasPlainStart accepts, none
// ends with one that HasPlainEnd accepts, and no plain start is the quote,
// so a piece with such edges keeps every byte through trimming and
// unquoting.
TEST(PlainEdge, NoBlankBeginsOrEndsAtAPlainEdge) {
    std::size_t PlainStarts = 0;
    std::size_t PlainEnds = 0;
    for (int Edge = 0; Edge < 256; ++Edge) {
        const auto Byte = static_cast<char>(Edge);
        const bool Starts = HasPlainStart(Byte);
        const bool Ends = HasPlainEnd(Byte);
        PlainStarts += Starts ? 1 : 0;
        PlainEnds += Ends ? 1 : 0;
        if (Starts) {
            EXPECT_NE(Byte, '"');
        }
        for (int Second = 0; Second < 256 && (Starts || Ends); ++Second) {
            for (int Third = 0; Third < 256; ++Third) {
                const std::string Text = {Byte, static_cast<char>(Second),
                                          static_cast<char>(Third)};
                if (Starts && BlankLengthAt(Text) != 0) {
                    ADD_FAILURE() << "a blank begins " << DescribeBytes(Text);
                }
                const std::string Before = {static_cast<char>(Second), static_cast<char>(Third),
                                            Byte};
                if (Ends && BlankLengthBefore(Before) != 0) {
                    ADD_FAILURE() << "a blank ends " << DescribeBytes(Before);
                }
            }
        }
    }
    // Visible ASCII and most bytes from 80 on are plain edges: all but C2,
    // E2 and EF at the start, and at the end all but the 33 tails after C2
    // (87, 8E and 8F among them), A6 and BF.
    EXPECT_EQ(PlainStarts, (94u - 1u) + (128u - 3u));
    EXPECT_EQ(PlainEnds, 94u + (128u - 33u - 2u));
}
} // namespace
} // namespace kolvanta
