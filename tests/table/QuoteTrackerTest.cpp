// The quote tracker's rule of where a quoted value opens and closes, byte
// by byte, and its runs over a span from a state inside and outside one.
#include "table/QuoteTracker.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace kolvanta {
namespace {
using testing_support::DescribeBytes;
using testing_support::Nbsp;

TEST(QuoteTracker, OpensAQuoteOnlyAtAFieldsFirstByte) {
    struct TCase {
        char Separator;
        std::string Bytes;
        TQuoteState State;
    };
    const TCase Cases[] = {
        {';', "", LineBegun},
        {';', "a", Unquoted},
        {';', "\"", Quoted},
        {';', " \t\"", Quoted},
        {';', "a;\"", Quoted},
        {';', "a; \"", Quoted},
        {';', "a\"", Unquoted},
        {';', "\"a;b\nc", Quoted},
        {';', "\"a\"", AfterQuote},
        {';', "\"a\"\"", Quoted},
        {';', "\"a\"b\"", Unquoted},
        {';', "\"a\" \"", Unquoted},
        {';', "\"a\";", FieldStart},
        {';', "\"a\"\r", LineBegun},
        {';', Nbsp + "\"", Quoted},
        {';', "a;" + Nbsp + "\"", Quoted},
        // A lone lead byte is no blank: the field has begun.
        {';', "\xC2\"", Unquoted},
        // At a line's start a blank holds the separator byte; in a field
        // the separator cuts it.
        {'\xA0', Nbsp + "\"", Quoted},
        {'\xA0', "x\xA0\xC2\"", Unquoted},
        {'\xA0', "x\xA0\xC2\xA0\"", Quoted},
        // A separator that begins a blank cuts at a line's start too.
        {'\xC2', Nbsp + "\"", Unquoted},
        {'\n', "a\n", LineBegun},
        {'"', "a\"", FieldStart},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(DescribeBytes(Case.Bytes));
        const TQuoteTracker Tracker = BuildQuoteTracker(Case.Separator);
        EXPECT_LE(Tracker.StateCount, MaxQuoteStates);
        EXPECT_EQ(FollowBytes(Tracker, LineBegun, Case.Bytes), Case.State);
    }
}

TEST(QuoteTracker, RunsFromInsideAndOutsideAQuotedValue) {
    const TQuoteTracker Tracker = BuildQuoteTracker(';');
    const std::string Text = "a\n\"b\nc\"\nd";
    // Blocks of 64 are read past the span's end.
    const std::string Bytes = Text + std::string(WindowPadding, '\0');
    const TQuoteSpan Span{Bytes.data(), 100, Text.size()};
    TQuoteRun Outside{LineBegun, 100};
    AdvanceQuoteRun(Tracker, Outside, Span, true, TBaselineStep{});
    EXPECT_EQ(Outside.Position, 102u);
    EXPECT_EQ(Outside.FirstLineStart, 102u);
    AdvanceQuoteRun(Tracker, Outside, Span, true, TBaselineStep{});
    EXPECT_EQ(Outside.Position, 108u);
    EXPECT_EQ(Outside.LastOpening, 102u);
    AdvanceQuoteRun(Tracker, Outside, Span, false, TBaselineStep{});
    EXPECT_EQ(Outside.Position, 109u);
    EXPECT_EQ(Outside.State, Unquoted);
    // Read as inside a quoted value, the same bytes close it at once.
    TQuoteRun Inside{Quoted, 100};
    AdvanceQuoteRun(Tracker, Inside, Span, false, TBaselineStep{});
    EXPECT_EQ(Inside.FirstLineStart, 105u);
    EXPECT_EQ(Inside.LastOpening, NoPosition);
    EXPECT_EQ(Inside.State, Unquoted);
}
} // namespace
} // namespace kolvanta
