#include "streams/MemStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tavrolin {

TMemStream::TBlock TMemStream::EmptyBlock = {nullptr, 0};

TMemStream::TMemStream()
{
    IsReadable = true;
    IsWritable = true;
}

TMemStream::~TMemStream()
{
    Clear();
}

void TMemStream::FreeBlocksAfter(TBlock* Block)
{
    TBlock* Next = Block->Next;
    Block->Next = nullptr;
    while (Next) {
        TBlock* Following = Next->Next;
        ::operator delete(Next);
        Next = Following;
    }
}

int64_t TMemStream::Write(const void* Buffer, int64_t Count)
{
    const auto* Source = static_cast<const uint8_t*>(Buffer);
    int64_t Done = 0;
    while (Done < Count) {
        if (OffsetInBlock == Current->Capacity) {
            if (!Current->Next) {
                const int64_t Capacity = std::max<int64_t>(4096, Count - Done);
                auto* Block = static_cast<TBlock*>(::operator new(sizeof(TBlock) + size_t(Capacity)));
                Block->Next = nullptr;
                Block->Capacity = Capacity;
                // The shared empty block is never linked to.
                if (Current == &EmptyBlock)
                    First = Block;
                else
                    Current->Next = Block;
                BlockStart += Current->Capacity;
                Current = Block;
            } else {
                BlockStart += Current->Capacity;
                Current = Current->Next;
            }
            OffsetInBlock = 0;
        }
        const int64_t Take = std::min(Count - Done, Current->Capacity - OffsetInBlock);
        std::memcpy(Current->Bytes() + OffsetInBlock, Source + Done, size_t(Take));
        OffsetInBlock += Take;
        Done += Take;
    }
    CurrentPosition += Done;
    CurrentSize = std::max(CurrentSize, CurrentPosition);
    return Done;
}

int64_t TMemStream::Read(void* Buffer, int64_t Count)
{
    auto* Target = static_cast<uint8_t*>(Buffer);
    const int64_t Wanted = Count;
    Count = std::min(Count, CurrentSize - CurrentPosition);
    int64_t Done = 0;
    while (Done < Count) {
        if (OffsetInBlock == Current->Capacity) {
            BlockStart += Current->Capacity;
            Current = Current->Next;
            OffsetInBlock = 0;
        }
        const int64_t Take = std::min(Count - Done, Current->Capacity - OffsetInBlock);
        std::memcpy(Target + Done, Current->Bytes() + OffsetInBlock, size_t(Take));
        OffsetInBlock += Take;
        Done += Take;
    }
    CurrentPosition += Done;
    if (Done < Wanted && IsStrict)
        throw EInOutError(ReadErrorText("TMemStream"));
    return Done;
}

void TMemStream::Seek(int64_t Position)
{
    if (Position == CurrentPosition)
        return;
    if (Position < 0 || Position > CurrentSize)
        throw EInOutError("Error moving stream pointer");
    if (Position < CurrentPosition) {
        Current = First;
        BlockStart = 0;
    }
    while (Position - BlockStart > Current->Capacity) {
        BlockStart += Current->Capacity;
        Current = Current->Next;
    }
    OffsetInBlock = Position - BlockStart;
    CurrentPosition = Position;
}

void TMemStream::Truncate()
{
    if (Current != &EmptyBlock)
        FreeBlocksAfter(Current);
    CurrentSize = CurrentPosition;
}

void TMemStream::Clear()
{
    if (First != &EmptyBlock) {
        FreeBlocksAfter(First);
        ::operator delete(First);
    }
    First = Current = &EmptyBlock;
    OffsetInBlock = BlockStart = CurrentSize = CurrentPosition = 0;
}

std::string TMemStream::Contents()
{
    std::string Result;
    Result.reserve(size_t(CurrentSize));
    for (TBlock* Block = First; Block && int64_t(Result.size()) < CurrentSize; Block = Block->Next) {
        const int64_t Take = std::min(Block->Capacity, CurrentSize - int64_t(Result.size()));
        Result.append(reinterpret_cast<const char*>(Block->Bytes()), size_t(Take));
    }
    return Result;
}

int TMemStream::BlockCount() const
{
    int Count = 0;
    for (const TBlock* Block = First; Block && Block != &EmptyBlock; Block = Block->Next)
        ++Count;
    return Count;
}

int64_t TMemStream::FirstBlockCapacity() const
{
    return First->Capacity;
}

}  // namespace tavrolin
