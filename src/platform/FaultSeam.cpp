// Built into the fault tests' library only.
#include "platform/FaultSeam.h"

#include "platform/Platform.h"

#include <array>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <string>

namespace kolvanta::platform {
namespace {
// The seam's counters are process-wide by nature: a call anywhere in the
// run, on any thread, counts. Index 0 means nothing is armed.
struct TCallKind {
    std::atomic<std::uint64_t> Made{0};
    std::atomic<std::uint64_t> Armed{0};
    std::atomic<int> ErrorNumber{0};
};
std::array<TCallKind, PlatformCallKinds> Kinds;

// In the order of TPlatformCall, since a name's position is cast to its enumerator. A new kind
// needs its name here and a higher PlatformCallKinds.
constexpr std::array<std::string_view, PlatformCallKinds> Names = {
    "open",    "read",   "readat", "write", "empty",     "reserve", "release", "temporary",
    "unnamed", "unlink", "facts",  "close", "freespace", "thread",  "memory",
};

TCallKind& KindOf(TPlatformCall Call) {
    return Kinds[static_cast<std::size_t>(Call)];
}

bool ParseNumber(std::string_view Text, std::uint64_t& Value) {
    const char* const End = Text.data() + Text.size();
    const auto [Stop, Error] = std::from_chars(Text.data(), End, Value);
    // The whole text must be digits that fit: "3x" stops early and a number too large gives an
    // error, so both are refused.
    return !Text.empty() && Error == std::errc() && Stop == End;
}

// One "name:index:error".
bool ArmOne(std::string_view Item) {
    const std::size_t First = Item.find(':');
    const std::size_t Second = First == Item.npos ? Item.npos : Item.find(':', First + 1);
    std::uint64_t Index = 0;
    std::uint64_t Error = 0;
    // In "write:3:28" the colons are at 5 and 7, so the index is "3" and the error "28". The limit
    // on Error keeps the cast to int from changing it.
    if (Second == Item.npos || !ParseNumber(Item.substr(First + 1, Second - First - 1), Index) ||
        !ParseNumber(Item.substr(Second + 1), Error) || Error > 0x7FFFFFFF) {
        return false;
    }
    for (std::size_t Kind = 0; Kind < PlatformCallKinds; ++Kind) {
        if (Names[Kind] == Item.substr(0, First)) {
            // A kind holds one fault, so a later item for the same name replaces the earlier one.
            ArmFault(static_cast<TPlatformCall>(Kind), Index, static_cast<int>(Error));
            return true;
        }
    }
    return false;
}

// At a normal exit: the counts as they stand, written with every fault
// disarmed so that the writing cannot fail by the seam's own hand.
void WriteCounts() {
    std::string Text;
    for (std::size_t Kind = 0; Kind < PlatformCallKinds; ++Kind) {
        Text += "call ";
        Text += Names[Kind];
        Text += ' ';
        Text += std::to_string(Kinds[Kind].Made.load());
        Text += '\n';
    }
    for (TCallKind& Kind : Kinds) {
        Kind.Armed.store(0);
    }
    static_cast<void>(WriteBlock(StandardErrorHandle(), Text.data(), Text.size()));
}
} // namespace

bool FaultStrikes(TPlatformCall Call, int& ErrorNumber) {
    TCallKind& Kind = KindOf(Call);
    // One atomic step gives each call its own number, so two threads cannot both take the armed
    // one. Calls after it succeed again, as the count has moved past.
    const std::uint64_t Index = Kind.Made.fetch_add(1) + 1;
    if (Index != Kind.Armed.load()) {
        return false;
    }
    ErrorNumber = Kind.ErrorNumber.load();
    return true;
}

void ArmFault(TPlatformCall Call, std::uint64_t Index, int ErrorNumber) {
    TCallKind& Kind = KindOf(Call);
    // Stored before the index, so that a call that meets the new index finds its error number
    // already there. Index counts from the last reset: with 5 calls made, 6 strikes the next one
    // and 3 none.
    Kind.ErrorNumber.store(ErrorNumber);
    Kind.Armed.store(Index);
}

std::uint64_t CallsMade(TPlatformCall Call) {
    return KindOf(Call).Made.load();
}

void ResetFaults() {
    for (TCallKind& Kind : Kinds) {
        // Disarmed before the count restarts, or a call in between could reach the old index
        // again.
        Kind.Armed.store(0);
        Kind.Made.store(0);
    }
}

std::string_view PlatformCallName(TPlatformCall Call) {
    return Names[static_cast<std::size_t>(Call)];
}

bool ArmFaults(std::string_view Request) {
    std::string_view Rest = Request;
    bool Count = false;
    while (!Rest.empty()) {
        const std::size_t Comma = Rest.find(',');
        const std::string_view Item = Rest.substr(0, Comma);
        Rest = Comma == Rest.npos ? std::string_view() : Rest.substr(Comma + 1);
        if (Item == "count") {
            Count = true;
        } else if (!ArmOne(Item)) {
            // Takes back the items already armed, and with them any earlier faults and all counts.
            ResetFaults();
            return false;
        }
    }
    // Registered only once the whole text is read, as std::atexit cannot be undone.
    if (Count) {
        std::atexit(WriteCounts);
    }
    return true;
}
} // namespace kolvanta::platform
