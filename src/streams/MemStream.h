#pragma once
// A growable memory stream made of linked blocks; data never moves when it grows.

#include "streams/Streams.h"

#include <string>

namespace tavrolin {

class TMemStream : public TSeekableStream {
public:
    TMemStream();
    ~TMemStream() override;

    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Position() override { return CurrentPosition; }
    int64_t Size() override { return CurrentSize; }
    // Raises EInOutError "Error moving stream pointer" outside 0..Size.
    void Seek(int64_t Position) override;
    // Frees the blocks after the current one; Size becomes Position.
    void Truncate() override;
    // Frees all blocks; Size and Position become 0.
    void Clear();

    // The whole contents, whatever the position (for tests and small users).
    std::string Contents();
    // Number of blocks and the capacity of the first one (the block layout, for tests).
    int BlockCount() const;
    int64_t FirstBlockCapacity() const;

private:
    struct TBlock {
        TBlock* Next;
        int64_t Capacity;
        uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this + 1); }
    };
    static TBlock EmptyBlock;

    void FreeBlocksAfter(TBlock* Block);

    TBlock* First = &EmptyBlock;
    TBlock* Current = &EmptyBlock;
    int64_t OffsetInBlock = 0;
    int64_t BlockStart = 0;  // stream position of Current's first byte
    int64_t CurrentSize = 0;
    int64_t CurrentPosition = 0;
};

}  // namespace tavrolin
