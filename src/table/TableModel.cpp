#include "table/TableModel.h"

#include "platform/Platform.h"

#include <cstring>

namespace kolvanta {
namespace {
// Lengths are stored as base-128 numbers, seven bits a byte, low bits first,
// so that the short values of a typical file cost one byte of overhead.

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

// Room for Size more bytes at the end of the last block.
char* ReserveInTable(TAllFields& Table, std::size_t Size) {
    if (Table.Blocks.empty() || Table.Blocks.back().Size - Table.Blocks.back().Used < Size) {
        TTableBlock Block;
        Block.Size = Size > TableBlockSize ? Size : TableBlockSize;
        // Left uninitialised: a page costs memory only once it is written.
        Block.Bytes = std::make_unique_for_overwrite<char[]>(Block.Size);
        platform::AdviseSequentialBlock(Block.Bytes.get(), Block.Size);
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
    // Reserve for the longest the record can be, then give back the rest,
    // so that no length has to be measured twice.
    std::size_t ValueBytes = 0;
    for (std::string_view Value : Record.Values) {
        ValueBytes += Value.size();
    }
    const std::size_t MostBytes =
        LengthBytes(ValueCount) + ValueCount * LengthBytes(ValueBytes) + ValueBytes;
    char* const Start = ReserveInTable(Table, MostBytes);
    char* Out = PutLength(Start, ValueCount);
    for (std::string_view Value : Record.Values) {
        Out = PutLength(Out, Value.size());
        Out = CopyValueBytes(Out, Value);
    }
    Table.Blocks.back().Used -= MostBytes - static_cast<std::size_t>(Out - Start);
    ++Table.RowCount;
    if (ValueCount > Table.ColumnCount) {
        Table.ColumnCount = ValueCount;
    }
}

TTableCursor StartOfTable(const TAllFields& Table) {
    TTableCursor Cursor;
    Cursor.Table = &Table;
    if (!Table.Blocks.empty()) {
        Cursor.At = Table.Blocks.front().Bytes.get();
        Cursor.BlockEnd = Cursor.At + Table.Blocks.front().Used;
    }
    return Cursor;
}

bool NextRecord(TTableCursor& Cursor, std::size_t& ValueCount) {
    const auto& Blocks = Cursor.Table->Blocks;
    while (Cursor.At == Cursor.BlockEnd) {
        if (Cursor.Block + 1 >= Blocks.size()) {
            return false;
        }
        ++Cursor.Block;
        Cursor.At = Blocks[Cursor.Block].Bytes.get();
        Cursor.BlockEnd = Cursor.At + Blocks[Cursor.Block].Used;
    }
    ValueCount = TakeLength(Cursor.At);
    return true;
}

} // namespace kolvanta
