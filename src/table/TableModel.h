// The in-memory table between reading and writing: the current record and
// the stored records in input order.
//
// Stored records are not one heap object per value: their bytes are packed
// into large blocks, each record as its value count followed by every value
// as its length and bytes. A record never spans two blocks, and a record,
// once stored, is never changed.
#pragma once
#include "textfile/ByteScan.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kolvanta {
// The current record: the values of the line being split, in order. They
// are views into that line or into Unquoted, valid until the next line.
struct TFields {
    std::vector<std::string_view> Values;
    // Values freed of their quotes live here; it is reserved to the line's
    // length before splitting, so it never moves while a line is split.
    std::string Unquoted;
};

// Records go into blocks of this size; a larger record gets a block of its own.
inline constexpr std::size_t TableBlockSize = std::size_t{8} << 20;

struct TTableBlock {
    std::unique_ptr<char[]> Bytes;
    std::size_t Size = 0;
    std::size_t Used = 0;
};

// The table of stored records.
struct TAllFields {
    std::vector<TTableBlock> Blocks;
    // Records stored.
    std::int64_t RowCount = 0;
    // The largest number of values of any stored record; shorter records
    // read as holding empty values in the missing places.
    std::size_t ColumnCount = 0;
};

// Appends the current record as the new last row of the table.
void StoreRecord(TAllFields& Table, const TFields& Record);

// Walks the stored records in order without copying them.
struct TTableCursor {
    const TAllFields* Table = nullptr;
    std::size_t Block = 0;
    const char* At = nullptr;
    const char* BlockEnd = nullptr;
};

TTableCursor StartOfTable(const TAllFields& Table);

// Moves to the next record and gives its number of values; false after the
// last record.
bool NextRecord(TTableCursor& Cursor, std::size_t& ValueCount);

// Reads a stored length: seven bits a byte, low bits first.
inline std::size_t TakeLength(const char*& In) {
    // Most values are shorter than 128 bytes: one byte, no loop.
    if (static_cast<unsigned char>(*In) < 0x80) {
        return static_cast<unsigned char>(*In++);
    }
    std::size_t Value = 0;
    int Shift = 0;
    unsigned char Byte;
    do {
        Byte = static_cast<unsigned char>(*In++);
        Value |= static_cast<std::size_t>(Byte & 0x7F) << Shift;
        Shift += 7;
    } while ((Byte & 0x80) != 0);
    return Value;
}

// The next value of the current record; call it exactly ValueCount times.
inline std::string_view NextValue(TTableCursor& Cursor) {
    const std::size_t Length = TakeLength(Cursor.At);
    const std::string_view Value(Cursor.At, Length);
    Cursor.At += Length;
    return Value;
}
} // namespace kolvanta
