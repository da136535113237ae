// Micro-benchmarks of the conversion's hot units, each reported in bytes per
// second of the text it handles: reading lines from a file, trimming values,
// splitting lines, the integer test, storing and measuring the table, and
// writing aligned cells. The input is made here from a fixed seed in the
// shape of the ten-column benchmark file (bench/generate.py), so runs compare.
#include "output/AlignedWriter.h"
#include "output/ColumnAnalysis.h"
#include "output/IntegerTest.h"
#include "table/BlankTrimmer.h"
#include "table/FieldSplitter.h"
#include "table/TableModel.h"
#include "textfile/TextStream.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace kolvanta {
namespace {
// About 16 MB of lines: large enough to leave the caches, small enough to
// make quickly.
constexpr std::size_t SampleLines = 200000;
constexpr char Separator = ';';

constexpr std::string_view Names[] = {"Anna", "Ben", "Christopher", "Dora", "Emil", "Valentina"};
constexpr std::string_view Surnames[] = {"Adams", "Vandenberghe", "Nowak", "Rossi", "Tanaka"};
constexpr std::string_view Cities[] = {"Berlin", "Zürich", "São Paulo", "Kraków", "Москва",
                                       "東京",   "",       "New York",  "Oslo",   "Lisbon"};
constexpr std::string_view Statuses[] = {"", "new", "paid", "shipped", "cancelled", "on hold"};
constexpr std::string_view Notes[] = {"",          "",   "call before delivery",
                                      "gift wrap", "no", "leave at door second floor ring"};

template <std::size_t N>
std::string_view Pick(std::mt19937_64& Random, const std::string_view (&From)[N]) {
    return From[Random() % N];
}

std::string MakeLine(std::mt19937_64& Random, std::size_t Id) {
    std::string Line = std::to_string(Id);
    const auto Add = [&Line](std::string_view Value) {
        Line += Separator;
        Line += Value;
    };
    Add(Pick(Random, Names));
    Add(Pick(Random, Surnames));
    Add(Pick(Random, Cities));
    Add(std::to_string(static_cast<int>(Random() % 1040) - 40));
    const auto Digits = 1 + Random() % 18;
    std::int64_t Big = static_cast<std::int64_t>(Random() >> 1);
    for (std::uint64_t Cut = 19; Cut > Digits; --Cut) {
        Big /= 10;
    }
    Add(std::to_string(Random() % 5 == 0 ? -Big : Big));
    char Price[16];
    std::snprintf(Price, sizeof Price, "%u.%02u", unsigned(Random() % 10000),
                  unsigned(Random() % 100));
    Add(Price);
    char Date[16];
    std::snprintf(Date, sizeof Date, "%04u-%02u-%02u", unsigned(1990 + Random() % 41),
                  unsigned(1 + Random() % 12), unsigned(1 + Random() % 28));
    Add(Date);
    Add(Pick(Random, Statuses));
    Add(Pick(Random, Notes));
    return Line;
}

const std::vector<std::string>& SampleLinesText() {
    static const std::vector<std::string> Lines = [] {
        std::mt19937_64 Random(1);
        std::vector<std::string> Made;
        Made.reserve(SampleLines);
        for (std::size_t Id = 1; Id <= SampleLines; ++Id) {
            Made.push_back(MakeLine(Random, Id));
        }
        return Made;
    }();
    return Lines;
}

std::int64_t TotalBytes(const std::vector<std::string>& Texts) {
    std::int64_t Total = 0;
    for (const std::string& Text : Texts) {
        Total += static_cast<std::int64_t>(Text.size());
    }
    return Total;
}

// Every value of the sample lines, as the splitter cuts them, with its column.
struct TCell {
    std::string Value;
    std::size_t Column = 0;
};

const std::vector<TCell>& SampleCells() {
    static const std::vector<TCell> Cells = [] {
        std::vector<TCell> Cut;
        TFields Record;
        for (const std::string& Line : SampleLinesText()) {
            SplitLine(Line, Separator, Record);
            for (std::size_t Column = 0; Column < Record.Values.size(); ++Column) {
                Cut.push_back({std::string(Record.Values[Column]), Column});
            }
        }
        return Cut;
    }();
    return Cells;
}

std::vector<std::string> SampleValues() {
    std::vector<std::string> Values;
    for (const TCell& Cell : SampleCells()) {
        Values.push_back(Cell.Value);
    }
    return Values;
}

void BM_ReadLine(benchmark::State& State) {
    const std::filesystem::path Path =
        std::filesystem::temp_directory_path() / "kolvanta-microbench-lines.csv";
    {
        std::ofstream Out(Path, std::ios::binary);
        for (const std::string& Line : SampleLinesText()) {
            Out << Line << '\n';
        }
    }
    const std::int64_t FileBytes = static_cast<std::int64_t>(std::filesystem::file_size(Path));
    std::string Spill;
    for (auto _ : State) {
        TextStream Stream;
        if (OpenForReading(Stream, Path.string()) != TextResult::Ok) {
            State.SkipWithError("cannot open the sample file");
            break;
        }
        std::size_t Lines = 0;
        while (!AtEnd(Stream)) {
            benchmark::DoNotOptimize(ReadLine(Stream, Spill).data());
            ++Lines;
        }
        CloseStream(Stream);
        benchmark::DoNotOptimize(Lines);
    }
    State.SetBytesProcessed(State.iterations() * FileBytes);
    std::filesystem::remove(Path);
}
BENCHMARK(BM_ReadLine)->Unit(benchmark::kMillisecond);

// Whole lines, as the reader trims each one before splitting.
void BM_TrimBlanksLines(benchmark::State& State) {
    const std::vector<std::string>& Lines = SampleLinesText();
    for (auto _ : State) {
        for (const std::string& Line : Lines) {
            benchmark::DoNotOptimize(TrimBlanks(Line).size());
        }
    }
    State.SetBytesProcessed(State.iterations() * TotalBytes(Lines));
}
BENCHMARK(BM_TrimBlanksLines)->Unit(benchmark::kMillisecond);

// Values with blanks at both ends, ASCII and multi-byte, so that the trimming
// itself runs rather than its first test.
void BM_TrimBlanksPadded(benchmark::State& State) {
    std::vector<std::string> Values;
    for (const TCell& Cell : SampleCells()) {
        Values.push_back("  \t" + Cell.Value + "\xC2\xA0 ");
    }
    for (auto _ : State) {
        for (const std::string& Value : Values) {
            benchmark::DoNotOptimize(TrimBlanks(Value).size());
        }
    }
    State.SetBytesProcessed(State.iterations() * TotalBytes(Values));
}
BENCHMARK(BM_TrimBlanksPadded)->Unit(benchmark::kMillisecond);

void BM_SplitLine(benchmark::State& State) {
    const std::vector<std::string>& Lines = SampleLinesText();
    TFields Record;
    for (auto _ : State) {
        for (const std::string& Line : Lines) {
            SplitLine(Line, Separator, Record);
            benchmark::DoNotOptimize(Record.Values.data());
        }
    }
    State.SetBytesProcessed(State.iterations() * TotalBytes(Lines));
}
BENCHMARK(BM_SplitLine)->Unit(benchmark::kMillisecond);

void BM_IsInteger(benchmark::State& State) {
    const std::vector<std::string> Values = SampleValues();
    for (auto _ : State) {
        std::size_t Integers = 0;
        for (const std::string& Value : Values) {
            Integers += IsInteger(Value) ? 1 : 0;
        }
        benchmark::DoNotOptimize(Integers);
    }
    State.SetBytesProcessed(State.iterations() * TotalBytes(Values));
}
BENCHMARK(BM_IsInteger)->Unit(benchmark::kMillisecond);

// Splitting and storing every line into a fresh table: the reading phase
// without the file.
void BM_StoreRecords(benchmark::State& State) {
    const std::vector<std::string>& Lines = SampleLinesText();
    TFields Record;
    for (auto _ : State) {
        TAllFields Table;
        for (const std::string& Line : Lines) {
            SplitLine(Line, Separator, Record);
            StoreRecord(Table, Record);
        }
        benchmark::DoNotOptimize(Table.RowCount);
    }
    State.SetBytesProcessed(State.iterations() * TotalBytes(Lines));
}
BENCHMARK(BM_StoreRecords)->Unit(benchmark::kMillisecond);

TAllFields MakeSampleTable() {
    TAllFields Table;
    TFields Record;
    for (const std::string& Line : SampleLinesText()) {
        SplitLine(Line, Separator, Record);
        StoreRecord(Table, Record);
    }
    return Table;
}

void BM_AnalyseColumns(benchmark::State& State) {
    const TAllFields Table = MakeSampleTable();
    TFieldDescriptions Descriptions;
    for (auto _ : State) {
        AnalyseColumns(Table, Descriptions);
        benchmark::DoNotOptimize(Descriptions.data());
    }
    State.SetBytesProcessed(State.iterations() * TotalBytes(SampleLinesText()));
}
BENCHMARK(BM_AnalyseColumns)->Unit(benchmark::kMillisecond);

// The output goes to the null device, so that only the formatting and the
// stream's buffering are timed, not the file system.
constexpr const char* NullDevice = "/dev/null";

// One cell at a time through WriteCell, the writer's path for lines longer
// than the stream's buffer; bytes counted are the cells written.
void BM_WriteCell(benchmark::State& State) {
    const TAllFields Table = MakeSampleTable();
    TFieldDescriptions Descriptions;
    AnalyseColumns(Table, Descriptions);
    const std::vector<TCell>& Cells = SampleCells();
    std::int64_t CellBytes = 0;
    for (const TCell& Cell : Cells) {
        CellBytes += Descriptions[Cell.Column].Width + static_cast<std::int64_t>(ColumnGap.size());
    }
    TextStream Out;
    if (CreateForWriting(Out, NullDevice) != TextResult::Ok) {
        State.SkipWithError("cannot open the null device");
        return;
    }
    for (auto _ : State) {
        for (const TCell& Cell : Cells) {
            WriteCell(Out, Cell.Value, Descriptions[Cell.Column]);
        }
    }
    CloseStream(Out);
    State.SetBytesProcessed(State.iterations() * CellBytes);
}
BENCHMARK(BM_WriteCell)->Unit(benchmark::kMillisecond);

// The whole aligned writer over the stored table; bytes counted are the
// output's.
void BM_WriteAlignedTable(benchmark::State& State) {
    const TAllFields Table = MakeSampleTable();
    TFieldDescriptions Descriptions;
    AnalyseColumns(Table, Descriptions);
    std::int64_t LineBytes = 2;
    for (const TFieldDescription& Description : Descriptions) {
        LineBytes += Description.Width + static_cast<std::int64_t>(ColumnGap.size());
    }
    for (auto _ : State) {
        TextStream Out;
        if (CreateForWriting(Out, NullDevice) != TextResult::Ok) {
            State.SkipWithError("cannot open the null device");
            break;
        }
        WriteAlignedTable(Out, Table, Descriptions);
    }
    State.SetBytesProcessed(State.iterations() * Table.RowCount * LineBytes);
}
BENCHMARK(BM_WriteAlignedTable)->Unit(benchmark::kMillisecond);
} // namespace
} // namespace kolvanta

int main(int argc, char** argv) {
    // A failed stream operation reports on standard error, which must be open.
    kolvanta::OpenConsoleStreams();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kolvanta::FlushConsoleStreams();
    return 0;
}
