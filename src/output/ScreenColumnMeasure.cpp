#include "output/ScreenColumnMeasure.h"

#include "output/IntegerTest.h"
#include "output/LongValueReading.h"

namespace kolvanta {
void WidenScreenColumnApart(TColumnState& Column, std::string_view Value, TWidthRun& Run) {
    WidenScreenColumn(Column, Value, Run);
}

void MeasureLongScreenValue(TColumnState& Column, TLongValueText& Text) {
    // Once numeric, a column stays so: the bytes are kept only while the
    // integer test may matter.
    const bool Keep = !IsNumericColumn(Column);
    TKeptValue Kept;
    WidenColumn(Column, ReadLongValue(Text, true, Keep, Kept));
    if (Kept.Whole && IsInteger(Kept.Value())) {
        Column |= NumericColumn;
    }
}
} // namespace kolvanta
