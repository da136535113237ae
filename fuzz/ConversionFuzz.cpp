// The whole conversion engine against a plain model of the conversion rules,
// written here in the simplest way: cut the input into lines, trim each line
// whole, cut it at every separator byte, trim and unquote every piece, then
// measure the columns and lay out the cells. The model shares only the blank
// set and the integer test with the program. The engine runs over the input
// file on one thread with its own sizes, and then with tiny chunks, windows
// and output buffers on one to four threads, so that every boundary a chunk,
// a window or a buffer can cut falls somewhere; each run must give the
// model's bytes and record count, and no failure.
//
// Option bit 7 keeps quoted values whole (KOLVANTA_QUOTES=csv), held
// against a model of its own (QuotedModel.h), which also says where a quote
// left open stands.
//
// Every input is converted under both width rules: bytes, and terminal
// columns (KOLVANTA_WIDTH=display), which the model counts with
// DisplayWidth over each whole value. That unit is held against the Unicode
// data on every code point by its own tests; what this target checks is
// the engine around it: values read in pieces that cut characters, the
// screen measure and the screen formatter, in whole lines of any length.
// (No option bit is left, so both rules run on every input.)
//
// The rules byte chooses what makes a column numeric (KOLVANTA_NUMBERS:
// one integer, or every non-empty value below the first record an integer,
// or an integer or a decimal number) and the comment byte (KOLVANTA_COMMENTS),
// which the model passes over with the line it begins, in quoted values
// only where a record begins.
//
// Input layout: the separator byte (0 to FE stand for 1 to FF), the options
// byte (bit 0 -N, bits 1 and 2 the threads less one, bits 3 to 6 the output
// buffer, bit 7 quoted values), the sizes byte (low half the chunk, high
// half the window), the rules byte (bits 0 and 1 the number rule: 1 every,
// 2 decimal, else one integer; bits 2 and 3 the comment byte: 1 '#', 2 the
// separator where it may be one, 3 ';', 0 none), then the file.
#include "FuzzSupport.h"
#include "QuotedModel.h"
#include "bytes/ByteSource.h"
#include "convert/TableConversion.h"
#include "output/DisplayWidth.h"
#include "output/IntegerTest.h"
#include "output/NumberColumns.h"
#include "platform/Platform.h"
#include "table/BlankTrimmer.h"
#include "table/LineScanner.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {
using kolvanta::fuzz::CheckProperty;
using TRecord = std::vector<std::string>;

struct TModelResult {
    std::uint64_t Records = 0;
    std::string Output;
    // The same table under display widths.
    std::string ScreenOutput;
    std::uint64_t OpenQuoteAt = ~std::uint64_t{0};
    std::uint64_t OpenQuoteLine = 0;
};

// The line trimmed whole: blank characters off the start, but none of those
// that begin with the separator byte, and blank characters off the end.
std::string_view TrimLine(std::string_view Line, char Separator) {
    const std::string_view Kept = kolvanta::TrimBlanks(Line);
    if (Kept.empty()) {
        return Kept;
    }
    std::size_t Begin = 0;
    while (Line[Begin] != Separator) {
        const std::size_t Length = kolvanta::BlankLengthAt(Line.substr(Begin));
        if (Length == 0) {
            break;
        }
        Begin += Length;
    }
    const std::size_t End = static_cast<std::size_t>(Kept.data() - Line.data()) + Kept.size();
    return Line.substr(Begin, End - Begin);
}

// A value framed by double quotes loses them, and a doubled quote inside
// becomes one.
std::string CleanPiece(std::string_view Piece) {
    const std::string_view Value = kolvanta::TrimBlanks(Piece);
    if (Value.size() < 2 || Value.front() != '"' || Value.back() != '"') {
        return std::string(Value);
    }
    std::string Clean;
    for (std::size_t Pos = 1; Pos + 1 < Value.size(); ++Pos) {
        Clean += Value[Pos];
        if (Value[Pos] == '"' && Pos + 2 < Value.size() && Value[Pos + 1] == '"') {
            ++Pos;
        }
    }
    return Clean;
}

// Every separator ends a value; one at the very end adds no empty value.
TRecord CutLine(std::string_view Line, char Separator) {
    TRecord Values;
    std::size_t Start = 0;
    for (std::size_t Pos = 0; Pos < Line.size(); ++Pos) {
        if (Line[Pos] == Separator) {
            Values.push_back(CleanPiece(Line.substr(Start, Pos - Start)));
            Start = Pos + 1;
        }
    }
    if (Start < Line.size() || Values.empty()) {
        Values.push_back(CleanPiece(Line.substr(Start)));
    }
    return Values;
}

// What makes a column numeric, and how a decimal number is marked.
struct TNumbering {
    kolvanta::TNumberRule Rule = kolvanta::TNumberRule::Any;
    char Separator = ';';
};

// Digits, one decimal mark (the point, or the comma unless it separates)
// and digits, after an optional sign, in at most 255 bytes.
bool IsModelDecimal(const std::string& Value, char Separator) {
    if (Value.size() > 255) {
        return false;
    }
    std::size_t Pos = Value.empty() || (Value[0] != '+' && Value[0] != '-') ? 0 : 1;
    const auto Digits = [&] {
        const std::size_t From = Pos;
        while (Pos < Value.size() && Value[Pos] >= '0' && Value[Pos] <= '9') {
            ++Pos;
        }
        return Pos > From;
    };
    if (!Digits() || Pos == Value.size()) {
        return false;
    }
    const char Mark = Value[Pos++];
    if (Mark != '.' && (Mark != ',' || Separator == ',')) {
        return false;
    }
    return Digits() && Pos == Value.size();
}

// Whether the column's values make it numeric: under one integer, any of
// them; under the other rules, one non-empty value at least and every
// non-empty one a number, the first record (First, when it is in the
// table) left out.
bool IsModelNumeric(const std::vector<TRecord>& Rows, std::size_t Column, std::size_t First,
                    const TNumbering& Numbering) {
    if (Numbering.Rule == kolvanta::TNumberRule::Any) {
        return std::any_of(Rows.begin(), Rows.end(),
                           [&](const TRecord& Row) { return kolvanta::IsInteger(Row[Column]); });
    }
    bool Seen = false;
    for (std::size_t Index = First; Index < Rows.size(); ++Index) {
        const std::string& Value = Rows[Index][Column];
        if (Value.empty()) {
            continue;
        }
        const bool Number =
            kolvanta::IsInteger(Value) || (Numbering.Rule == kolvanta::TNumberRule::Decimal &&
                                           IsModelDecimal(Value, Numbering.Separator));
        if (!Number) {
            return false;
        }
        Seen = true;
    }
    return Seen;
}

// The table of the rows: every column as wide as its widest value, numeric
// as Numbering says; widths in bytes, or in terminal columns OnScreen.
// First: 1 when the first row is the input's first record, 0 under -N.
std::string LayOutRows(std::vector<TRecord>& Rows, bool OnScreen, std::size_t First,
                       const TNumbering& Numbering) {
    const auto WidthOf = [OnScreen](const std::string& Value) {
        return OnScreen ? static_cast<std::size_t>(kolvanta::DisplayWidth(Value)) : Value.size();
    };
    std::string Output;
    std::size_t Columns = 0;
    for (const TRecord& Row : Rows) {
        Columns = std::max(Columns, Row.size());
    }
    std::vector<std::size_t> Width(Columns, 0);
    std::vector<bool> Numeric(Columns, false);
    for (TRecord& Row : Rows) {
        Row.resize(Columns);
        for (std::size_t Column = 0; Column < Columns; ++Column) {
            Width[Column] = std::max(Width[Column], WidthOf(Row[Column]));
        }
    }
    for (std::size_t Column = 0; Column < Columns; ++Column) {
        Numeric[Column] = IsModelNumeric(Rows, Column, First, Numbering);
    }
    for (const TRecord& Row : Rows) {
        for (std::size_t Column = 0; Column < Columns; ++Column) {
            const std::string Fill(Width[Column] - WidthOf(Row[Column]), ' ');
            Output += Numeric[Column] ? Fill + Row[Column] : Row[Column] + Fill;
            Output += "  ";
        }
        Output += "\r\n";
    }
    return Output;
}

TModelResult ConvertByModel(std::string_view Input, char Separator, bool Skip, bool Quoted,
                            kolvanta::TNumberRule Numbers, unsigned Comment) {
    TModelResult Result;
    std::vector<TRecord> Rows;
    if (Quoted) {
        kolvanta::fuzz::TQuotedRecords Records =
            kolvanta::fuzz::ReadQuotedRecords(Input, Separator, Comment);
        Rows = std::move(Records.Rows);
        Result.OpenQuoteAt = Records.OpenQuoteAt;
        Result.OpenQuoteLine = Records.OpenQuoteLine;
    } else {
        for (const std::string_view Line : kolvanta::fuzz::CutIntoLines(Input)) {
            if (!Line.empty() && static_cast<unsigned char>(Line[0]) == Comment) {
                continue;
            }
            const std::string_view Trimmed = TrimLine(Line, Separator);
            if (!Trimmed.empty()) {
                Rows.push_back(CutLine(Trimmed, Separator));
            }
        }
    }
    Result.Records = Rows.size();
    if (Skip && !Rows.empty()) {
        Rows.erase(Rows.begin());
    }
    const TNumbering Numbering{Numbers, Separator};
    const std::size_t First = Skip ? 0 : 1;
    Result.Output = LayOutRows(Rows, false, First, Numbering);
    Result.ScreenOutput = LayOutRows(Rows, true, First, Numbering);
    return Result;
}

void PrintEscaped(const char* Label, std::string_view Bytes) {
    std::fprintf(stderr, "%s (%zu bytes): ", Label, Bytes.size());
    for (const char Byte : Bytes) {
        const auto Value = static_cast<unsigned char>(Byte);
        if (Value >= 0x20 && Value < 0x7F && Value != '\\') {
            std::fputc(Value, stderr);
        } else {
            std::fprintf(stderr, "\\x%02X", Value);
        }
    }
    std::fputc('\n', stderr);
}

void CheckSame(const TModelResult& Expected, const kolvanta::TConversionOutcome& Outcome,
               const std::string& Output, const char* Run) {
    if (Outcome.OpenQuoteAt != Expected.OpenQuoteAt) {
        std::fprintf(stderr, "%s: the engine found a quote left open at %llu, the model at %llu\n",
                     Run, static_cast<unsigned long long>(Outcome.OpenQuoteAt),
                     static_cast<unsigned long long>(Expected.OpenQuoteAt));
    }
    if (Outcome.Records != Expected.Records || Output != Expected.Output) {
        std::fprintf(stderr, "%s: the engine counted %llu records, the model %llu\n", Run,
                     static_cast<unsigned long long>(Outcome.Records),
                     static_cast<unsigned long long>(Expected.Records));
        PrintEscaped("engine", Output);
        PrintEscaped("model ", Expected.Output);
    }
    CheckProperty(Outcome.FailureCode == kolvanta::TextResult::Ok && !Outcome.OutOfMemory,
                  "the engine converts without a failure");
    CheckProperty(Outcome.Records == Expected.Records, "the engine counts the model's records");
    CheckProperty(Output == Expected.Output, "the engine writes the model's bytes");
    CheckProperty(Outcome.OpenQuoteAt == Expected.OpenQuoteAt &&
                      Outcome.OpenQuoteLine == Expected.OpenQuoteLine,
                  "the engine finds the model's quote left open");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 4) {
        return 0;
    }
    const auto SeparatorByte = static_cast<unsigned char>(Data[0] % 255 + 1);
    kolvanta::TConversionSettings Settings;
    Settings.Separator = static_cast<char>(SeparatorByte);
    Settings.SkipFirstLine = (Data[1] & 1) != 0;
    Settings.QuotedValues = (Data[1] & 0x80) != 0;
    constexpr kolvanta::TNumberRule Rules[] = {
        kolvanta::TNumberRule::Any, kolvanta::TNumberRule::Every, kolvanta::TNumberRule::Decimal,
        kolvanta::TNumberRule::Any};
    Settings.Numbers = Rules[Data[3] & 3];
    // The separator may be a comment byte too, unless it ends lines or the
    // input, which no comment byte may.
    const bool SeparatorMayComment =
        SeparatorByte != '\n' && SeparatorByte != '\r' && SeparatorByte != 0x1A;
    const unsigned Comments[] = {kolvanta::NoComment, '#',
                                 SeparatorMayComment ? SeparatorByte : kolvanta::NoComment, ';'};
    Settings.Comment = Comments[(Data[3] >> 2) & 3];
    const std::string_view Input = kolvanta::fuzz::ViewBytes(Data + 4, Size - 4);
    const TModelResult Expected =
        ConvertByModel(Input, Settings.Separator, Settings.SkipFirstLine, Settings.QuotedValues,
                       Settings.Numbers, Settings.Comment);

    const std::string Name = kolvanta::fuzz::ScratchFile("conversion-input");
    kolvanta::fuzz::WriteWholeFile(Name, Input);
    kolvanta::platform::THandle Handle = kolvanta::platform::NoHandle;
    CheckProperty(kolvanta::platform::OpenFileForReading(Name, Handle) == kolvanta::TextResult::Ok,
                  "the input opens");
    const kolvanta::TByteSource Source = kolvanta::FileSource(Handle, Input.size());
    TModelResult OnScreen = Expected;
    OnScreen.Output = Expected.ScreenOutput;
    // Every block step of the scan that this processor runs, each at one
    // thread with the program's sizes and at tiny cuts on several, under
    // each width rule.
    constexpr kolvanta::TBlockStep Steps[] = {
        kolvanta::TBlockStep::Baseline, kolvanta::TBlockStep::Avx2, kolvanta::TBlockStep::Avx512};
    static const char* const StepNames[] = {"portable step", "AVX2 step", "AVX-512 step"};
    for (int Round = 0; Round < 12; ++Round) {
        const bool OnBytes = Round < 6;
        const int Step = Round % 6 / 2;
        const bool Tiny = Round % 2 == 1;
        kolvanta::TConversionSettings Trial = Settings;
        Trial.Widths = OnBytes ? kolvanta::TWidthRule::Bytes : kolvanta::TWidthRule::Display;
        Trial.Step = Steps[Step];
        if (kolvanta::UsableBlockStep(Trial.Step) != Trial.Step) {
            continue;
        }
        Trial.Threads = 1;
        if (Tiny) {
            Trial.Threads = 1 + (Data[1] >> 1) % 4;
            Trial.OutputBufferSize = 1 + (Data[1] >> 3) % 16;
            Trial.ChunkSize = 1 + Data[2] % 16;
            Trial.WindowSize = kolvanta::SmallestWindow + (Data[2] >> 4);
        }
        std::string Output;
        const kolvanta::TConversionOutcome Outcome =
            kolvanta::ConvertSource(Source, kolvanta::TMemorySink{Output}, Trial, nullptr);
        const std::string RunName =
            std::string(OnBytes ? "" : "display widths, ") + StepNames[Step] +
            (Tiny ? ", tiny chunks and windows" : ", one thread, default sizes");
        CheckSame(OnBytes ? Expected : OnScreen, Outcome, Output, RunName.c_str());
    }
    CheckProperty(kolvanta::platform::CloseFile(Handle) == kolvanta::TextResult::Ok,
                  "the input closes");
    return 0;
}
