// What the scan of lines (table/LineScanner.h) hands its values and record
// ends to, as types the compiler checks where a sink is written and where
// the scan is instantiated, instead of deep inside the scan loop.
//
// A sink has three members, called for every non-empty value in order and
// at the end of every record (every line that is not blank):
//   TakeValue(Column, Value)      a value whose piece lies in the window;
//       ValuePadding readable bytes follow it
//   TakeLongValue(Column, Text)   the value of a piece longer than the
//       window, read in pieces of at most a window's bytes or asked its
//       length (table/LongValueText.h); it may be short
//   EndRecord(ValueCount)
// Empty values are counted but not handed over. The views and the text are
// valid for the call only.
//
// A sink may also lend the loop over plain pieces a cursor of its own (a
// member PlainCursor()): a local copy of what its values need, which stays
// in registers across the run although the values' bytes are stored
// through char pointers. The cursor's
//   TakeValue(Column, Value)  takes the value as the sink's would, or
//       refuses it (false) when it would need a call; the piece then goes
//       the scan's general way, to the sink's own TakeValue, and the run
//       ends. PlainValuePadding readable bytes follow the value
//       (table/ScanWindow.h)
//   EndRecord(ValueCount)     ends the record as the sink's would, or
//       refuses (false), and the sink's own EndRecord ends it
//   Close()                   gives the sink back what the cursor changed
// A cursor lives for one run; after Close the sink is as if its own
// members had taken what the cursor took.
#pragma once
#include "table/LongValueText.h"

#include <concepts>
#include <cstddef>
#include <string_view>

namespace kolvanta {
template <typename TCursor>
concept PlainPieceCursor = requires(TCursor& Cursor, std::size_t Column, std::string_view Value) {
    { Cursor.TakeValue(Column, Value) } -> std::same_as<bool>;
    { Cursor.EndRecord(Column) } -> std::same_as<bool>;
    Cursor.Close();
};

// A sink with a cursor of its own whose cursor is one.
template <typename TSink>
concept LendsPlainCursor = requires(TSink& Sink) {
    { Sink.PlainCursor() } -> PlainPieceCursor;
};

template <typename TSink>
concept ScanSink = requires(TSink& Sink, std::size_t Column, std::string_view Value,
                            TLongValueText& Text) {
    Sink.TakeValue(Column, Value);
    Sink.TakeLongValue(Column, Text);
    Sink.EndRecord(Column);
}
&&(LendsPlainCursor<TSink> || !requires(TSink & Sink) { Sink.PlainCursor(); });
} // namespace kolvanta
