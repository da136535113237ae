#include "table/ValueCleaner.h"

#include "TestSupport.h"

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
} // namespace
} // namespace kolvanta
