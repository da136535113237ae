// The settings the environment gives a run, read once when the conversion
// starts and handed down as values: how many threads convert the input
// (KOLVANTA_THREADS), whether the progress line may be drawn
// (KOLVANTA_PROGRESS), whether the scans keep to the portable block step
// (KOLVANTA_CPU), whether quoted values are kept whole (KOLVANTA_QUOTES),
// what column widths count (KOLVANTA_WIDTH), what makes a column numeric
// (KOLVANTA_NUMBERS), which lines are comments (KOLVANTA_COMMENTS) and
// where the copy of an input read once goes (TMPDIR).
// No unit below the run reads the environment. A value that cannot be used
// is not passed over in silence: it costs one warning line on standard
// error, naming the variable and what is used instead, and the run goes on.
//
// The reading is split in two: ReadEnvironmentSettings only fetches the
// texts, ParseEnvironment decides from them alone, so that every accepted
// and rejected form can be tried without touching the environment.
#pragma once
#include "convert/BlockStepChoice.h"
#include "convert/ConversionSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kolvanta {
// The most threads KOLVANTA_THREADS may ask for. Each thread holds its own
// window, column room and output buffer (about 1.4 MiB together), so at
// this count the fixed part of a conversion still stays within 64 MiB.
inline constexpr unsigned MaxThreadSetting = 32;

// A thread count as KOLVANTA_THREADS holds it: decimal digits only, no sign
// and no blank, from 1 to MaxThreadSetting. Anything else gives 0.
unsigned ParseThreadSetting(std::string_view Text);

enum class TProgressSetting { On, Off, Invalid };

// KOLVANTA_PROGRESS: "0" turns the progress line off, "1" leaves it on;
// anything else is invalid.
TProgressSetting ParseProgressSetting(std::string_view Text);

// The variables as the environment holds them; nothing for one not set.
struct TEnvironmentText {
    std::optional<std::string> Threads = std::nullopt;
    std::optional<std::string> Progress = std::nullopt;
    std::optional<std::string> Cpu = std::nullopt;
    std::optional<std::string> Quotes = std::nullopt;
    std::optional<std::string> Width = std::nullopt;
    std::optional<std::string> Numbers = std::nullopt;
    std::optional<std::string> Comments = std::nullopt;
    std::optional<std::string> TemporaryFolder = std::nullopt;
    // Whether TemporaryFolder names a folder the copy can go to, as the
    // reading found.
    bool TemporaryFolderUsable = true;
};

// What the variables say, and the values that cannot be used, as they came,
// for their warnings (nothing for a variable unset or usable).
struct TEnvironmentSettings {
    // The count KOLVANTA_THREADS asks for; 0 when it is unset or unusable.
    unsigned Threads = 0;
    std::optional<std::string> RejectedThreads;
    // False only for KOLVANTA_PROGRESS=0.
    bool Progress = true;
    std::optional<std::string> RejectedProgress;
    // Baseline for KOLVANTA_CPU=baseline, Avx2 for avx2, otherwise Chosen.
    TBlockStep Step = TBlockStep::Chosen;
    std::optional<std::string> RejectedCpu;
    // True for KOLVANTA_QUOTES=csv; none, like unset, leaves it false.
    bool QuotedValues = false;
    std::optional<std::string> RejectedQuotes;
    // Display for KOLVANTA_WIDTH=display; bytes, like unset, counts bytes.
    TWidthRule Widths = TWidthRule::Bytes;
    std::optional<std::string> RejectedWidth;
    // Every for KOLVANTA_NUMBERS=every, Decimal for decimal; any, like
    // unset, leaves one integer enough.
    TNumberRule Numbers = TNumberRule::Any;
    std::optional<std::string> RejectedNumbers;
    // The one byte KOLVANTA_COMMENTS holds, NoComment when it is unset,
    // empty or unusable: more than one byte, a line end or a Ctrl-Z.
    unsigned Comment = NoComment;
    std::optional<std::string> RejectedComments;
    // TMPDIR; empty (unset, set to nothing or no usable folder) for the
    // system's own folder.
    std::string TemporaryFolder;
    std::optional<std::string> RejectedTemporaryFolder;
};

TEnvironmentSettings ParseEnvironment(const TEnvironmentText& Text);

// ParseEnvironment over the process's environment.
TEnvironmentSettings ReadEnvironmentSettings();

// The warning lines, without their line end, for a rejected value; empty
// when none is due. The thread warning names Used, the count taken instead.
std::string ThreadWarning(const TEnvironmentSettings& Settings, unsigned Used);
std::string ProgressWarning(const TEnvironmentSettings& Settings);
std::string CpuWarning(const TEnvironmentSettings& Settings);
std::string QuotesWarning(const TEnvironmentSettings& Settings);
std::string WidthWarning(const TEnvironmentSettings& Settings);
std::string NumbersWarning(const TEnvironmentSettings& Settings);
std::string CommentsWarning(const TEnvironmentSettings& Settings);
std::string TemporaryFolderWarning(const TEnvironmentSettings& Settings);

// The choices a run makes from its settings, each writing its warning on
// standard error when one is due; each is asked once per run, since every
// call warns again.
//
// The threads for an input of InputSize bytes: KOLVANTA_THREADS's count,
// otherwise DefaultThreadCount(InputSize), which a warning names. The size
// of an input read once is known only once it is copied, so this is asked
// between preparing the input and converting it.
unsigned ChooseThreadCount(const TEnvironmentSettings& Settings, std::uint64_t InputSize);
// Whether the progress line may be drawn. An unusable value is warned about
// as every other setting's is, on a terminal or not.
bool AllowProgress(const TEnvironmentSettings& Settings);
// The block step the conversion is asked for.
TBlockStep ChooseBlockStep(const TEnvironmentSettings& Settings);
// Whether the conversion keeps quoted values whole.
bool ChooseQuotedValues(const TEnvironmentSettings& Settings);
// What the column widths of the conversion count.
TWidthRule ChooseWidthRule(const TEnvironmentSettings& Settings);
// What makes a column of the conversion numeric.
TNumberRule ChooseNumberRule(const TEnvironmentSettings& Settings);
// The byte that begins the conversion's comment lines, or NoComment.
unsigned ChooseCommentByte(const TEnvironmentSettings& Settings);
// The folder of the copy of an input read once; empty for the system's own.
std::string ChooseTemporaryFolder(const TEnvironmentSettings& Settings);
} // namespace kolvanta
