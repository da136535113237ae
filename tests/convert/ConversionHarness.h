// What the tables of conversion cases share: the output lines they expect,
// built from cells already padded, and a run of each case through the whole
// engine, in memory, at every cut asked for, and where asked with every
// block step and over the temporary copy of an input read once.
#pragma once
#include "ScratchInput.h"
#include "convert/ConversionSettings.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace kolvanta::testing_support {
// One output line: every cell as given, already padded to its column's
// width, each followed by the column gap, then the line break.
std::string Row(std::initializer_list<std::string_view> Cells);

std::string Blanks(std::size_t Count);

std::string Repeat(std::string_view Text, std::size_t Count);

// Bytes of a failing case are shown only when they are few.
std::string Shown(const std::string& Bytes);

// An input, the records and the table it gives, and how it is cut into
// values: at semicolons, every line kept, unless the rule says otherwise.
struct TRule {
    const char* Name;
    std::string Input;
    std::uint64_t Records;
    std::string Expected;
    char Separator = ';';
    bool SkipFirstLine = false;
};

// The cuts of the engine, and the smallest window on one thread and a small
// one on eight: every value of a few bytes is longer than these windows, and
// is measured and written in pieces.
inline constexpr TCut LongValueCuts[] = {
    EngineCuts[0], EngineCuts[1], EngineCuts[2],
    EngineCuts[3], EngineCuts[4], {1, SmallestWindow, 2, 1},
    {3, 5, 7, 8},
};

// What a table asks for besides its cuts. By default a rule runs with the
// block step the processor is given, over the input file.
struct TRuns {
    // Every block step in turn; one the processor lacks runs as the next
    // one down that it has.
    bool EveryStep = false;
    // Over the temporary copy that an input read once goes through too,
    // which ends at the first Ctrl-Z.
    bool ReadOnce = false;
};

// Converts every rule's input at every cut, its values read as asked, and
// expects the rule's records and table, with no failure.
void ExpectConversions(const TReading& Reading, std::initializer_list<TRule> Rules,
                       std::span<const TCut> Cuts = EngineCuts, TRuns Runs = {});
} // namespace kolvanta::testing_support
