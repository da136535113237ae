#include "output/KindColumnMeasure.h"

#include "output/LongValueReading.h"

namespace kolvanta {
void MeasureLongValueKind(TColumnState& Column, TLongValueText& Text, bool Screen,
                          const TDecimalMarks* Marks) {
    const bool Keep = Marks != nullptr && (Column & TextSeen) == 0;
    TKeptValue Kept;
    WidenColumn(Column, ReadLongValue(Text, Screen, Keep, Kept));
    if (Keep && Kept.Whole) {
        // One form for both rules: the look at decimal marks judges a value
        // as well when none are read.
        NoteValueKind<TKindTests{true}>(Column, Kept.Value(), *Marks);
    } else if (Keep) {
        // Too long for a number: text.
        Column |= TextSeen;
    }
}
} // namespace kolvanta
