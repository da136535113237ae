// The whole conversion in process, through the same phases the program runs:
// the command line, opening the files, reading, analysing and writing. The
// first byte picks the separator, the second the options; the rest is the
// input file. Then the output file is read back and checked: one line per
// stored record, all of the same length in bytes, each cell the stored value
// padded to its column's width on the side its type asks for, two blanks
// after every column, CR LF after every line; and the count of records read
// matches the non-empty lines of the input.
#include "FuzzSupport.h"
#include "output/AlignedWriter.h"
#include "output/ColumnAnalysis.h"
#include "output/IntegerTest.h"
#include "run/CommandLine.h"
#include "run/FileOpening.h"
#include "run/RunState.h"
#include "table/BlankTrimmer.h"
#include "table/RecordReader.h"
#include "table/TableModel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {
using kolvanta::fuzz::CheckProperty;

// Builds the argument list from the option bits: bit 0 adds -S:, bit 1 adds the skip option, bit 2
// puts the skip option ahead of the separator. Bit 3 turns -N into -n, but is looked at only when
// bits 1 and 2 are both set. Flags 0x0F give -n then -S:, and 0x03 give -S: then -N.
kolvanta::TArguments MakeArguments(const std::string& InBase, const std::string& OutBase,
                                   std::uint8_t SeparatorByte, std::uint8_t Flags) {
    // Both names go in without an extension; the caller writes the .csv and reads back the .txt
    // under the same bases.
    kolvanta::TArguments Arguments = {InBase, OutBase};
    const bool WithSeparator = (Flags & 1) != 0;
    const bool WithSkip = (Flags & 2) != 0;
    // Any byte from 1 to 127; a letter reaches the run as a capital.
    const std::string SeparatorOption =
        std::string("-S:") + static_cast<char>(SeparatorByte % 127 + 1);
    if ((Flags & 4) != 0) {
        if (WithSkip) {
            Arguments.push_back((Flags & 8) != 0 ? "-n" : "-N");
        }
        if (WithSeparator) {
            Arguments.push_back(SeparatorOption);
        }
    } else {
        if (WithSeparator) {
            Arguments.push_back(SeparatorOption);
        }
        if (WithSkip) {
            Arguments.push_back("-N");
        }
    }
    return Arguments;
}

// The lines the reader must count: those left non-empty by trimming.
std::int64_t CountRecordLines(std::string_view Input) {
    // The separator plays no part: a line of nothing but separators still counts, unless they are
    // blanks themselves. A first line that the run will skip is counted too.
    std::int64_t Count = 0;
    for (const std::string_view Line : kolvanta::fuzz::CutIntoLines(Input)) {
        if (!kolvanta::TrimBlanks(Line).empty()) {
            ++Count;
        }
    }
    return Count;
}

// Cuts the output into views without their CR LF; they point into Output, which must outlive them.
// For "a  \r\nb  \r\n" the cuts end at 3 and 8, and Pos goes 0, 5, 10, where the loop stops. Empty
// output gives no lines.
std::vector<std::string_view> CutOutputLines(std::string_view Output) {
    std::vector<std::string_view> Lines;
    std::size_t Pos = 0;
    while (Pos < Output.size()) {
        const std::size_t End = Output.find("\r\n", Pos);
        // The loop relies on this check stopping the run: with npos, End + 2 would wrap round to 1
        // and the scan would start over near the beginning.
        CheckProperty(End != std::string_view::npos, "every output line ends in CR LF");
        Lines.push_back(Output.substr(Pos, End - Pos));
        Pos = End + 2;
    }
    return Lines;
}

// Expects a cell at least as long as its value, or the unsigned subtraction wraps. CheckColumns
// has compared the widths with the longest values before any cell gets here. In a cell of five, 42
// must read "   42" when numeric, and ab must read "ab   " as text.
void CheckCell(std::string_view Cell, std::string_view Value, kolvanta::TFieldType FieldType) {
    const std::size_t Fill = Cell.size() - Value.size();
    const std::string Blanks(Fill, ' ');
    if (FieldType == kolvanta::TFieldType::Numeric) {
        CheckProperty(Cell == Blanks + std::string(Value), "a numeric cell is filled on the left");
    } else {
        CheckProperty(Cell == std::string(Value) + Blanks, "a text cell is filled on the right");
    }
}

// Works out widths and types again from the stored values and compares them with what
// AnalyseColumns left in Descriptions.
void CheckColumns(const kolvanta::TRunState& Run) {
    const kolvanta::TFieldDescriptions& Columns = Run.Descriptions;
    CheckProperty(Columns.size() == Run.Table.ColumnCount, "one description per column");
    std::vector<std::int64_t> Longest(Columns.size(), 0);
    std::vector<bool> HasInteger(Columns.size(), false);
    kolvanta::TTableCursor Cursor = kolvanta::StartOfTable(Run.Table);
    std::size_t ValueCount = 0;
    while (kolvanta::NextRecord(Cursor, ValueCount)) {
        // Also keeps Column within Longest and HasInteger in the loop below.
        CheckProperty(ValueCount >= 1 && ValueCount <= Columns.size(),
                      "a stored record has one value or more, and no more than the columns");
        for (std::size_t Column = 0; Column < ValueCount; ++Column) {
            const std::string_view Value = kolvanta::NextValue(Cursor);
            Longest[Column] = std::max(Longest[Column], static_cast<std::int64_t>(Value.size()));
            // One integer settles the type for good, whatever follows: a column of name, 7 and x
            // is numeric, with width 4.
            HasInteger[Column] = HasInteger[Column] || kolvanta::IsInteger(Value);
        }
    }
    for (std::size_t Column = 0; Column < Columns.size(); ++Column) {
        CheckProperty(Columns[Column].Width == Longest[Column],
                      "a column is as wide as its longest value");
        CheckProperty(
            Columns[Column].FieldType ==
                (HasInteger[Column] ? kolvanta::TFieldType::Numeric : kolvanta::TFieldType::Text),
            "a column is numeric exactly when one of its values is an integer");
    }
}

// Walks the written lines and a fresh cursor over the table in step, so the order of the records
// is checked along with their bytes.
void CheckOutput(const kolvanta::TRunState& Run, std::string_view Output) {
    const std::vector<std::string_view> Lines = CutOutputLines(Output);
    CheckProperty(static_cast<std::int64_t>(Lines.size()) == Run.Table.RowCount,
                  "one output line per stored record");
    std::size_t LineLength = 0;
    for (const kolvanta::TFieldDescription& Column : Run.Descriptions) {
        // Widths 3 and 5 with gaps of two blanks give 5 + 7 = 12; the last column has its gap too,
        // and CR LF is not counted.
        LineLength += static_cast<std::size_t>(Column.Width) + kolvanta::ColumnGap.size();
    }
    kolvanta::TTableCursor Cursor = kolvanta::StartOfTable(Run.Table);
    std::size_t ValueCount = 0;
    for (const std::string_view Line : Lines) {
        // Has to come before the cells are cut, since substr throws when its start lies past the
        // end of the line.
        CheckProperty(Line.size() == LineLength, "every output line has the same length");
        CheckProperty(kolvanta::NextRecord(Cursor, ValueCount), "a record behind every line");
        std::size_t Pos = 0;
        for (std::size_t Column = 0; Column < Run.Descriptions.size(); ++Column) {
            const kolvanta::TFieldDescription& Description = Run.Descriptions[Column];
            // A record may have fewer values than the table has columns. NextValue is called only
            // for those it has; the remaining cells are compared with an empty value and so must
            // be all blanks.
            const std::string_view Value =
                Column < ValueCount ? kolvanta::NextValue(Cursor) : std::string_view();
            const auto Width = static_cast<std::size_t>(Description.Width);
            CheckCell(Line.substr(Pos, Width), Value, Description.FieldType);
            CheckProperty(Line.substr(Pos + Width, 2) == kolvanta::ColumnGap,
                          "two blanks follow every column");
            Pos += Width + kolvanta::ColumnGap.size();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    // Two bytes are enough: the input file is then empty, and the run must still succeed with no
    // records and no output lines.
    if (Size < 2) {
        return 0;
    }
    const std::string_view Input = kolvanta::fuzz::ViewBytes(Data + 2, Size - 2);
    const std::string InBase = kolvanta::fuzz::ScratchFile("input");
    const std::string OutBase = kolvanta::fuzz::ScratchFile("output");
    // The input must be on disk before OpenFiles runs.
    kolvanta::fuzz::WriteWholeFile(InBase + ".csv", Input);
    const kolvanta::TArguments Arguments = MakeArguments(InBase, OutBase, Data[0], Data[1]);

    auto Run = std::make_unique<kolvanta::TRunState>();
    CheckProperty(kolvanta::ParseCommandLine(*Run, Arguments) == kolvanta::TUserError::None,
                  "the arguments are valid");
    CheckProperty(kolvanta::OpenFiles(*Run) == kolvanta::TUserError::None, "both files open");
    // The order is fixed: reading takes the separator and skip setting from the parsed arguments
    // and fills Table, analysis turns Table into Descriptions, and writing needs both.
    kolvanta::ReadRecords(Run->InFile, Run->Separator, Run->SkipFirstLine, Run->Table,
                          Run->RecordCount);
    kolvanta::AnalyseColumns(Run->Table, Run->Descriptions);
    // The output is read back below with no close call in between, so its bytes must have reached
    // the file by the time this returns.
    kolvanta::WriteAlignedTable(Run->OutFile, Run->Table, Run->Descriptions);

    const std::int64_t RecordLines = CountRecordLines(Input);
    CheckProperty(Run->RecordCount == RecordLines, "every non-empty line is counted");
    // With skipping on, four non-empty lines give a RecordCount of 4 and a RowCount of 3. With no
    // such line there is nothing to leave out, and without the second test the expected row count
    // would be -1.
    const bool SkipsOne = Run->SkipFirstLine && RecordLines > 0;
    CheckProperty(Run->Table.RowCount == RecordLines - (SkipsOne ? 1 : 0),
                  "every counted line is stored, but a first one left out");
    // Goes first because CheckOutput lays its cells out by these widths and types.
    CheckColumns(*Run);
    CheckOutput(*Run, kolvanta::fuzz::ReadWholeFile(OutBase + ".txt"));
    return 0;
}
