#include "run/CommandLine.h"

namespace kolvanta {
namespace {
constexpr std::string_view SeparatorOption = "-S:";
constexpr std::string_view SkipOption = "-N";
// The input and output names come first, then at most the two options.
constexpr std::size_t FirstOption = 2;
constexpr std::size_t MostArguments = FirstOption + 2;

// A tab is hard to type after "-S:" in a shell, so the two characters
// backslash and t (upper-cased here, as the option is) stand for it.
constexpr std::string_view TabEscape = "\\T";

bool IsSeparatorOption(std::string_view Upper) {
    return Upper.starts_with(SeparatorOption);
}

// Reads the options in arguments 3 and 4; false when one is rejected or
// the same option is given twice.
bool ParseOptions(TRunState& Run, const TArguments& Arguments) {
    bool OptionsValid = true;
    int SeparatorOptions = 0;
    int SkipOptions = 0;
    for (std::size_t Index = FirstOption; Index < Arguments.size(); ++Index) {
        const std::string Upper = UpperCaseAscii(Arguments[Index]);
        if (IsSeparatorOption(Upper)) {
            ++SeparatorOptions;
            const std::string_view Choice = std::string_view(Upper).substr(SeparatorOption.size());
            if (Choice.size() == 1) {
                Run.Separator = Choice.front();
            } else if (Choice == TabEscape) {
                Run.Separator = '\t';
            } else {
                OptionsValid = false;
            }
        } else if (Upper == SkipOption) {
            ++SkipOptions;
            Run.SkipFirstLine = true;
        } else {
            OptionsValid = false;
        }
    }
    return OptionsValid && SeparatorOptions < 2 && SkipOptions < 2;
}
} // namespace

bool IsHelpRequest(const TArguments& Arguments) {
    return Arguments.size() == 1 && UpperCaseAscii(Arguments[0]) == "-H";
}

TUserError ParseCommandLine(TRunState& Run, const TArguments& Arguments) {
    if (Arguments.size() < FirstOption || Arguments.size() > MostArguments) {
        return TUserError::InvalidParameterCount;
    }
    DeriveFileNames(Run, Arguments[0], Arguments[1], platform::NameRule());
    if (Arguments.size() > FirstOption && !ParseOptions(Run, Arguments)) {
        return TUserError::InvalidParameters;
    }
    return TUserError::None;
}

std::string UpperCaseAscii(std::string_view Text) {
    std::string Upper(Text);
    for (char& Byte : Upper) {
        // Bytes of multi-byte UTF-8 characters lie outside this range and stay as they are.
        if (Byte >= 'a' && Byte <= 'z') {
            Byte = static_cast<char>(Byte - ('a' - 'A'));
        }
    }
    return Upper;
}

void DeriveFileNames(TRunState& Run, std::string_view Input, std::string_view Output,
                     const platform::TNameRule& Rule) {
    Run.InName = Input;
    // With '/' as a delimiter, input "a/b" and output "*" give "b" here, then "b.txt", and finally
    // "a/b.txt" unless the name holds an own-path mark.
    Run.OutName = Output == "*" ? FileNamePart(Input, Rule.PathDelimiters) : Output;
    Run.InName += ".csv";
    Run.OutName += ".txt";
    if (Run.OutName.find_first_of(Rule.OwnPathMarks) == std::string::npos) {
        Run.OutName.insert(0, DirectoryPart(Run.InName, Rule.PathDelimiters));
    }
}

std::string_view FileNamePart(std::string_view Path, std::string_view Delimiters) {
    const std::size_t Last = Path.find_last_of(Delimiters);
    return Last == std::string_view::npos ? Path : Path.substr(Last + 1);
}

// Keeps the trailing delimiter so the result can be prepended directly; without one it is empty.
// The view points into Path, which must outlive it.
std::string_view DirectoryPart(std::string_view Path, std::string_view Delimiters) {
    const std::size_t Last = Path.find_last_of(Delimiters);
    return Last == std::string_view::npos ? std::string_view() : Path.substr(0, Last + 1);
}
} // namespace kolvanta
