// Micro-benchmarks of the conversion's hot units, each reported in bytes per
// second of the text it handles: reading lines from a file, trimming values,
// splitting lines, the integer test, storing and measuring the table, and
// writing aligned cells; the scan and its block step for each processor
// feature level (argument step: 0 the portable step, 1 the AVX2 one, 2 the AVX-512 one). The input
// is made here from a fixed seed in the shape of the ten-column benchmark file (bench/generate.py),
// so runs compare.
#include "bytes/ByteScan.h"
#include "bytes/ByteSource.h"
#include "convert/BlockStepChoice.h"
#include "output/ColumnMeasure.h"
#include "output/DisplayWidth.h"
#include "output/IntegerTest.h"
#include "output/LineFormatter.h"
#include "platform/Platform.h"
#include "table/BlankTrimmer.h"
#include "table/LineScanner.h"
#include "textfile/TextStream.h"

#include <benchmark/benchmark.h>
#include <bit>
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

// The sample as one file, which the scan reads as a conversion does.
class TSampleFile {
  public:
    TSampleFile() : Path(std::filesystem::temp_directory_path() / "kolvanta-microbench.csv") {
        std::ofstream Out(Path, std::ios::binary);
        for (const std::string& Line : SampleLinesText()) {
            Out << Line << "\r\n";
        }
        Out.close();
        Size = std::filesystem::file_size(Path);
        if (platform::OpenFileForReading(Path.string(), Handle) != TextResult::Ok) {
            Handle = platform::NoHandle;
        }
    }
    TSampleFile(const TSampleFile&) = delete;
    TSampleFile& operator=(const TSampleFile&) = delete;
    ~TSampleFile() {
        if (Handle != platform::NoHandle) {
            (void)platform::CloseFile(Handle);
        }
        std::filesystem::remove(Path);
    }
    TByteSource Source() const { return FileSource(Handle, Size); }
    bool Usable() const { return Handle != platform::NoHandle; }
    std::uint64_t Bytes() const { return Size; }

  private:
    std::filesystem::path Path;
    platform::THandle Handle = platform::NoHandle;
    std::uint64_t Size = 0;
};

const TSampleFile& SampleFile() {
    static const TSampleFile File;
    return File;
}

// The window of a conversion: a chunk and its slack.
constexpr std::size_t Window = (std::size_t{256} + 64) << 10;

// Takes the values and records and keeps nothing: the scan alone.
struct TCountSink {
    std::size_t Values = 0;
    std::size_t Records = 0;
    void TakeValue(std::size_t, std::string_view) { ++Values; }
    void TakeLongValue(std::size_t, TLongValueText&) { ++Values; }
    void EndRecord(std::size_t) { ++Records; }
};
static_assert(ScanSink<TCountSink>);

template <typename TSink, typename TStep = TBaselineStep>
[[gnu::always_inline]] inline void ScanSample(benchmark::State& State, TLineScanner& Scanner,
                                              char SeparatorByte, TSink& Sink, TStep Step = {}) {
    const TSampleFile& File = SampleFile();
    if (!PrepareScanner(Scanner, File.Source(), File.Bytes(), SeparatorByte, Window)) {
        State.SkipWithError("no memory for the window");
        return;
    }
    benchmark::DoNotOptimize(
        ScanLines(Scanner, 0, File.Bytes(), true, NoPosition, Sink, Step).Records);
}

// The sample scanned with TStep, in a function compiled for it.
template <typename TStep>
void ScanSampleWith(benchmark::State& State, TLineScanner& Scanner, char SeparatorByte,
                    TCountSink& Sink) {
    TCompiledFor<TStep, &ScanSample<TCountSink, TStep>>::Call(State, Scanner, SeparatorByte, Sink,
                                                              TStep{});
}

// The block step of argument Index, or false after skipping a step that
// this build or processor does not run.
bool RunsLevel(benchmark::State& State, int Index, TBlockStep& Step) {
    constexpr TBlockStep Levels[] = {TBlockStep::Baseline, TBlockStep::Avx2, TBlockStep::Avx512};
    Step = Levels[State.range(Index)];
    if (UsableBlockStep(Step) != Step) {
        State.SkipWithError("this processor or build has no such step");
        return false;
    }
    return true;
}

// Finding the records and cleaning their values, with nothing done with
// them; with a separator that can be a byte of a blank, which takes the
// scan's kind that looks at blanks around separators.
void BM_ScanLines(benchmark::State& State) {
    if (!SampleFile().Usable()) {
        State.SkipWithError("cannot open the sample file");
        return;
    }
    // The sample's separator is the semicolon; A6 occurs in none of its
    // texts, so the second run finds one value a line.
    const char SeparatorByte = State.range(0) == 0 ? ';' : '\xA6';
    TBlockStep Step = TBlockStep::Baseline;
    if (!RunsLevel(State, 1, Step)) {
        return;
    }
    TLineScanner Scanner;
    for (auto _ : State) {
        TCountSink Sink;
#if KOLVANTA_AVX2_STEP && KOLVANTA_AVX512_STEP
        if (Step == TBlockStep::Avx2) {
            ScanSampleWith<TAvx2Step>(State, Scanner, SeparatorByte, Sink);
            benchmark::DoNotOptimize(Sink.Values);
            continue;
        }
        if (Step == TBlockStep::Avx512) {
            ScanSampleWith<TAvx512Step>(State, Scanner, SeparatorByte, Sink);
            benchmark::DoNotOptimize(Sink.Values);
            continue;
        }
#endif
        ScanSampleWith<TBaselineStep>(State, Scanner, SeparatorByte, Sink);
        benchmark::DoNotOptimize(Sink.Values);
    }
    State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(SampleFile().Bytes()));
}
BENCHMARK(BM_ScanLines)
    ->ArgNames({"separatorinblank", "step"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// The measuring pass on one thread: the scan and every column's width and
// type.
void BM_MeasureColumns(benchmark::State& State) {
    if (!SampleFile().Usable()) {
        State.SkipWithError("cannot open the sample file");
        return;
    }
    TLineScanner Scanner;
    for (auto _ : State) {
        TColumnMeasure Measure;
        ScanSample(State, Scanner, Separator, Measure);
        benchmark::DoNotOptimize(Measure.Columns.data());
    }
    State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(SampleFile().Bytes()));
}
BENCHMARK(BM_MeasureColumns)->Unit(benchmark::kMillisecond);

// The writing pass on one thread without the file: the scan again and
// every line laid out into a buffer, which is handed on and dropped.
void BM_FormatLines(benchmark::State& State) {
    if (!SampleFile().Usable()) {
        State.SkipWithError("cannot open the sample file");
        return;
    }
    TLineScanner Scanner;
    TColumnMeasure Measure;
    ScanSample(State, Scanner, Separator, Measure);
    TColumnList Columns = Measure.Columns;
    Columns.resize(Measure.ColumnCount, TColumnState{0});
    const std::size_t ColumnCount = Columns.size();
    LayOutCells(Columns);
    // Counts the bytes and drops them.
    struct TDrop final : TLineOutput {
        std::uint64_t Written = 0;
        void TakeLines(const char*, std::size_t Size) override { Written += Size; }
    } Drop;
    const std::size_t Capacity = std::size_t{1} << 20;
    const TShortPlaceList Places = LinePlaces(Columns.data(), ColumnCount, Capacity);
    TLineFormatter Formatter;
    for (auto _ : State) {
        if (!PrepareFormatter(Formatter, Columns.data(), Places.empty() ? nullptr : Places.data(),
                              ColumnCount, Capacity, Drop)) {
            State.SkipWithError("no memory for the buffer");
            break;
        }
        ScanSample(State, Scanner, Separator, Formatter);
        FlushFormatter(Formatter);
    }
    benchmark::DoNotOptimize(Drop.Written);
    State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(SampleFile().Bytes()));
}
BENCHMARK(BM_FormatLines)->Unit(benchmark::kMillisecond);

// Every value of the sample lines, cut at the separator, for the tests of
// single values.
std::vector<std::string> SampleValues() {
    std::vector<std::string> Values;
    for (const std::string& Line : SampleLinesText()) {
        std::size_t Start = 0;
        for (;;) {
            const std::size_t End = Line.find(Separator, Start);
            Values.push_back(Line.substr(Start, End - Start));
            if (End == std::string::npos) {
                break;
            }
            Start = End + 1;
        }
    }
    return Values;
}

// Values with blanks at both ends, ASCII and multi-byte, so that the trimming
// itself runs rather than its first test.
void BM_TrimBlanksPadded(benchmark::State& State) {
    std::vector<std::string> Values;
    for (const std::string& Value : SampleValues()) {
        Values.push_back("  \t" + Value + "\xC2\xA0 ");
    }
    for (auto _ : State) {
        for (const std::string& Value : Values) {
            benchmark::DoNotOptimize(TrimBlanks(Value).size());
        }
    }
    State.SetBytesProcessed(State.iterations() * TotalBytes(Values));
}
BENCHMARK(BM_TrimBlanksPadded)->Unit(benchmark::kMillisecond);

// Arg 0: the whole test; 1: the quick test of the scans' values, each value
// followed by the bytes it may read.
void BM_IsInteger(benchmark::State& State) {
    std::vector<std::string> Values = SampleValues();
    for (std::string& Value : Values) {
        Value.reserve(Value.size() + IntegerPadding);
    }
    const bool Padded = State.range(0) != 0;
    for (auto _ : State) {
        std::size_t Integers = 0;
        for (const std::string& Value : Values) {
            Integers += (Padded ? IsPaddedInteger(Value) : IsInteger(Value)) ? 1 : 0;
        }
        benchmark::DoNotOptimize(Integers);
    }
    State.SetBytesProcessed(State.iterations() * TotalBytes(Values));
}
BENCHMARK(BM_IsInteger)->ArgName("padded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Words of many scripts for the display width: accents precomposed and
// combining, Cyrillic, Greek, CJK, kana, Hangul, fullwidth forms, emoji.
constexpr std::string_view MixedWords[] = {"Z\xC3\xBCrich",
                                           "S\xC3\xA3o Paulo",
                                           "Krak\xC3\xB3w",
                                           "e\xCC\x81t\xC3\xA9",
                                           "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
                                           "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1",
                                           "\xE6\x9D\xB1\xE4\xBA\xAC",
                                           "\xE3\x81\x8B\xE3\x81\xAA",
                                           "\xED\x95\x9C\xEA\xB8\x80",
                                           "\xEF\xBC\xA1\xEF\xBC\xA2",
                                           "ok \xF0\x9F\x91\x8D",
                                           "New York"};

// The display width of values: arg 0 the sample's values made ASCII (each
// byte from 0x80 on turned into 'x'), 1 the sample's values as they are, 2
// words of many scripts; arg 3 the ASCII values' byte length alone, for
// comparison.
void BM_DisplayWidth(benchmark::State& State) {
    std::vector<std::string> Values = SampleValues();
    if (State.range(0) == 0 || State.range(0) == 3) {
        for (std::string& Value : Values) {
            for (char& Byte : Value) {
                Byte = static_cast<unsigned char>(Byte) < 0x80 ? Byte : 'x';
            }
        }
    } else if (State.range(0) == 2) {
        std::mt19937_64 Random(1);
        for (std::string& Value : Values) {
            Value = Pick(Random, MixedWords);
        }
    }
    const bool LengthOnly = State.range(0) == 3;
    for (auto _ : State) {
        std::uint64_t Width = 0;
        for (const std::string& Value : Values) {
            Width += LengthOnly ? Value.size() : DisplayWidth(Value);
            benchmark::DoNotOptimize(Width);
        }
    }
    State.SetBytesProcessed(State.iterations() * TotalBytes(Values));
}
BENCHMARK(BM_DisplayWidth)->ArgName("text")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

template <typename TStep>
[[gnu::always_inline]] inline std::uint64_t CountPieceEnds(const std::string& Text) {
    std::uint64_t Ends = 0;
    for (std::size_t At = 0; At < Text.size(); At += 64) {
        Ends += static_cast<std::uint64_t>(
            std::popcount(TStep::MatchBlock(Text.data() + At, Separator, '\n', '\r', CtrlZ)));
    }
    return Ends;
}

template <typename TStep> std::uint64_t CountPieceEndsWith(const std::string& Text) {
    return TCompiledFor<TStep, &CountPieceEnds<TStep>>::Call(Text);
}

// The block step of the scan: every piece end of 64 bytes at once.
void BM_MatchBlock64(benchmark::State& State) {
    TBlockStep Step = TBlockStep::Baseline;
    if (!RunsLevel(State, 0, Step)) {
        return;
    }
    std::string Text;
    for (const std::string& Line : SampleLinesText()) {
        Text += Line;
        Text += "\r\n";
    }
    Text.resize(Text.size() / 64 * 64);
    for (auto _ : State) {
#if KOLVANTA_AVX2_STEP && KOLVANTA_AVX512_STEP
        if (Step == TBlockStep::Avx2) {
            benchmark::DoNotOptimize(CountPieceEndsWith<TAvx2Step>(Text));
            continue;
        }
        if (Step == TBlockStep::Avx512) {
            benchmark::DoNotOptimize(CountPieceEndsWith<TAvx512Step>(Text));
            continue;
        }
#endif
        benchmark::DoNotOptimize(CountPieceEndsWith<TBaselineStep>(Text));
    }
    State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(Text.size()));
}
BENCHMARK(BM_MatchBlock64)->ArgName("step")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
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
