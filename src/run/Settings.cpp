#include "run/Settings.h"

#include "textfile/TextStream.h"

#include <cstdio>
#include <cstdlib>

namespace kolvanta {
namespace {
// A value is shown in the warning as it came, but not without end: a long
// one is cut here, so that one mistyped variable cannot fill the screen.
constexpr std::size_t ShownValueLength = 40;

void WriteSettingWarning(std::string_view Variable, std::string_view Value,
                         std::string_view Problem, std::string_view Instead) {
    TextStream& Error = StandardError();
    WriteText(Error, "Warning: ");
    WriteText(Error, Variable);
    WriteText(Error, "=\"");
    WriteText(Error, Value.substr(0, ShownValueLength));
    WriteText(Error, Value.size() > ShownValueLength ? "...\" " : "\" ");
    WriteText(Error, Problem);
    WriteText(Error, "; ");
    WriteText(Error, Instead);
    EndLine(Error);
}
} // namespace

unsigned ParseThreadSetting(std::string_view Text) {
    if (Text.empty()) {
        return 0;
    }
    unsigned Count = 0;
    for (const char Digit : Text) {
        if (Digit < '0' || Digit > '9') {
            return 0;
        }
        Count = Count * 10 + static_cast<unsigned>(Digit - '0');
        // Stopping here keeps a long row of digits from overflowing.
        if (Count > MaxThreadSetting) {
            return 0;
        }
    }
    return Count;
}

TProgressSetting ParseProgressSetting(std::string_view Text) {
    if (Text == "0") {
        return TProgressSetting::Off;
    }
    if (Text == "1") {
        return TProgressSetting::On;
    }
    return TProgressSetting::Invalid;
}

unsigned ReadThreadSetting(unsigned Default) {
    const char* Setting = std::getenv("KOLVANTA_THREADS");
    if (Setting == nullptr) {
        return Default;
    }
    const unsigned Count = ParseThreadSetting(Setting);
    if (Count != 0) {
        return Count;
    }
    char Problem[64];
    char Instead[64];
    std::snprintf(Problem, sizeof Problem, "is not a whole number from 1 to %u", MaxThreadSetting);
    std::snprintf(Instead, sizeof Instead, "%u %s used instead.", Default,
                  Default == 1 ? "thread is" : "threads are");
    WriteSettingWarning("KOLVANTA_THREADS", Setting, Problem, Instead);
    return Default;
}

bool ReadProgressSetting() {
    const char* Setting = std::getenv("KOLVANTA_PROGRESS");
    if (Setting == nullptr) {
        return true;
    }
    switch (ParseProgressSetting(Setting)) {
    case TProgressSetting::Off:
        return false;
    case TProgressSetting::On:
        return true;
    case TProgressSetting::Invalid:
        break;
    }
    WriteSettingWarning("KOLVANTA_PROGRESS", Setting, "is neither 0 nor 1",
                        "the progress line is shown on a terminal.");
    return true;
}

bool ReadBaselineSetting() {
    const char* Setting = std::getenv("KOLVANTA_CPU");
    if (Setting == nullptr) {
        return false;
    }
    if (std::string_view(Setting) == "baseline") {
        return true;
    }
    WriteSettingWarning("KOLVANTA_CPU", Setting, "is not baseline",
                        "the fastest step this processor runs is used.");
    return false;
}
} // namespace kolvanta
