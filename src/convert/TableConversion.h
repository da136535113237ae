// The conversion of an input into the aligned table, in two passes over the
// input: the measuring pass (the records, the largest value count, every
// column's width and type, where a Ctrl-Z ends the input), then the writing
// pass, which reads it again and writes the lines. Neither holds more than
// a window of input and a buffer of output per thread, whatever the input's
// size.
//
// A regular file of known size is read at offsets by several threads: the
// input is cut into chunks, which the threads take in turn; a chunk owns
// the lines that start in it. Every output line has the same length (on
// a screen, under display widths), and the chunks' lines reach the output
// in input order. An input that cannot be read twice (a pipe, a device, a
// file whose size reads as 0) is first copied as it comes into a temporary
// file, which the same two passes then read as a regular file, on as many
// threads.
#pragma once
#include "bytes/ByteSource.h"
#include "convert/ConversionSettings.h"
#include "convert/InputCopy.h"
#include "convert/OutputEmptying.h"
#include "convert/OutputSink.h"
#include "platform/Platform.h"
#include "textfile/TextStream.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace kolvanta {
struct TConversionOutcome {
    // Non-empty lines read, a first line left out under -N included.
    std::uint64_t Records = 0;
    // Ok, or the result code of the first failure of any thread.
    TextResult FailureCode = TextResult::Ok;
    // The calling thread could not have its memory.
    bool OutOfMemory = false;
    // With quoted values kept whole: the quote of a quoted value that the
    // input's end leaves open (~0 when none is), and the line it stands in.
    std::uint64_t OpenQuoteAt = ~std::uint64_t{0};
    std::uint64_t OpenQuoteLine = 0;
};

// Both passes over Source on Settings.Threads threads (at least 1), the
// lines to Sink. When Facts is given, Source is that file, and its size and
// modification time are checked again after each pass. The old output's
// emptying, when given, is made beside the measuring pass at the latest
// and waited for before the writing pass. Reports nothing: a failure comes
// back in the outcome, after every thread has stopped. BetweenPasses is
// for tests, which change the input there.
TConversionOutcome ConvertSource(const TByteSource& Source, const TOutputSink& Sink,
                                 const TConversionSettings& Settings,
                                 const platform::TFileFacts* Facts,
                                 TOutputEmptying* Emptying = nullptr,
                                 const std::function<void()>& BetweenPasses = {});

// The two files of one conversion while it runs: the input as both passes
// read it (the file itself, or the copy of an input read once) and what
// becomes of what the output held.
struct TConversionFiles {
    TextStream* InFile = nullptr;
    TextStream* OutFile = nullptr;
    platform::TFileFacts Facts;
    bool ReadOnce = false;
    TInputCopy Copy;
    TByteSource Source;
    TOutputEmptying Emptying;
};

// Readies the open InFile and OutFile for a conversion: an input read once
// is copied here, into TemporaryFolder (empty: the system's own), once the
// old output is emptied. Any failure ends the run with the failure report,
// exit status 217.
void OpenConversion(TConversionFiles& Files, TextStream& InFile, TextStream& OutFile,
                    std::string_view TemporaryFolder = {});

// The program's conversion of the files readied by OpenConversion, both
// closed afterwards; returns the records read. A quoted value left open
// gets its warning line on standard error. Settings.Threads 0 takes
// DefaultThreadCount of the input's size. Any failure ends the run with
// one failure report from the calling thread, exit status 217.
// BetweenPasses is for tests, as for ConvertSource.
std::uint64_t ConvertFiles(TConversionFiles& Files, const TConversionSettings& Settings,
                           const std::function<void()>& BetweenPasses = {});

// OpenConversion, then ConvertFiles.
std::uint64_t ConvertStreams(TextStream& InFile, TextStream& OutFile,
                             const TConversionSettings& Settings);
} // namespace kolvanta
