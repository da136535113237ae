#include "table/TableModel.h"

#include <cstring>

namespace kolvanta {
namespace {
// Lengths are stored as base-128 numbers, seven bits a byte, low bits first,
// so that the short values of a typical file cost one byte of overhead.
constexpr std::size_t MaxLengthBytes = 10;

std::size_t LengthBytes(std::size_t Value) {
    std::size_t Count = 1;
    while (Value >= 0x80) {
        Value >>= 7;
        ++Count;
    }
    return Count;
}

char* PutLength(char* Out, std::size_t Value) {
    while (Value >= 0x80) {
        *Out++ = static_cast<char>((Value & 0x7F) | 0x80);
        Value >>= 7;
    }
    *Out++ = static_cast<char>(Value);
    return Out;
}

std::size_t TakeLength(const char*& In) {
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

// Room for Size more bytes at the end of the last block.
char* ReserveInTable(TAllFields& Table, std::size_t Size) {
    if (Table.Blocks.empty() || Table.Blocks.back().Size - Table.Blocks.back().Used < Size) {
        TTableBlock Block;
        Block.Size = Size > TableBlockSize ? Size : TableBlockSize;
        // Left uninitialised: a page costs memory only once it is written.
        Block.Bytes = std::make_unique_for_overwrite<char[]>(Block.Size);
        Table.Blocks.push_back(std::move(Block));
    }
    TTableBlock& Last = Table.Blocks.back();
    char* Room = Last.Bytes.get() + Last.Used;
    Last.Used += Size;
    return Room;
}
} // namespace

void StoreRecord(TAllFields& Table, const TFields& Record) {
    const std::size_t ValueCount = Record.Values.size();
    std::size_t Size = LengthBytes(ValueCount);
    for (std::string_view Value : Record.Values) {
        Size += LengthBytes(Value.size()) + Value.size();
    }
    char* Out = ReserveInTable(Table, Size);
    Out = PutLength(Out, ValueCount);
    for (std::string_view Value : Record.Values) {
        Out = PutLength(Out, Value.size());
        if (!Value.empty()) {
            std::memcpy(Out, Value.data(), Value.size());
            Out += Value.size();
        }
    }
    ++Table.RowCount;
    if (ValueCount > Table.ColumnCount) {
        Table.ColumnCount = ValueCount;
    }
}

TTableCursor StartOfTable(const TAllFields& Table) {
    return TTableCursor{&Table, 0, 0};
}

bool NextRecord(TTableCursor& Cursor, std::size_t& ValueCount) {
    const auto& Blocks = Cursor.Table->Blocks;
    while (Cursor.Block < Blocks.size() && Cursor.Offset >= Blocks[Cursor.Block].Used) {
        ++Cursor.Block;
        Cursor.Offset = 0;
    }
    if (Cursor.Block >= Blocks.size()) {
        return false;
    }
    const char* Base = Blocks[Cursor.Block].Bytes.get();
    const char* In = Base + Cursor.Offset;
    ValueCount = TakeLength(In);
    Cursor.Offset = static_cast<std::size_t>(In - Base);
    return true;
}

std::string_view NextValue(TTableCursor& Cursor) {
    const char* Base = Cursor.Table->Blocks[Cursor.Block].Bytes.get();
    const char* In = Base + Cursor.Offset;
    const std::size_t Length = TakeLength(In);
    Cursor.Offset = static_cast<std::size_t>(In - Base) + Length;
    return std::string_view(In, Length);
}

static_assert(MaxLengthBytes * 7 >= 64, "a length of any size fits");
} // namespace kolvanta
