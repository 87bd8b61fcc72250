#pragma once
// Adapters between the program's streams and QIODevice, which Qt's image readers and
// writers use. Errors inside QIODevice calls are reported the Qt way (-1 and
// errorString()), because exceptions must not pass through Qt's code.

#include "streams/Streams.h"

#include <QIODevice>

namespace tavrolin {

// A TBaseStream presented as a sequential QIODevice. The stream is set non-strict; it is
// not owned. Opens itself in the modes the stream allows.
class TStreamAdapter : public QIODevice {
public:
    explicit TStreamAdapter(TBaseStream& Stream);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    // Sequential: sets the error "Seeking not supported" and returns false.
    bool seek(qint64 Position) override;

protected:
    qint64 readData(char* Data, qint64 MaxSize) override;
    qint64 writeData(const char* Data, qint64 Size) override;

    TBaseStream& Stream;
};

// The same over a TSeekableStream, with seeking and resizing.
class TSeekableStreamAdapter : public TStreamAdapter {
public:
    explicit TSeekableStreamAdapter(TSeekableStream& Stream);

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 Position) override;
    // Origin 0 from the beginning, 1 from the current position, 2 from the end; another
    // origin raises EStreamError "Unknown seek origin". Returns the new position.
    int64_t Seek(int64_t Offset, int Origin);
    // Smaller: seeks there, truncates and returns to the old position if it still lies
    // inside. Larger: seeks there and back.
    void SetSize(int64_t NewSize);

private:
    TSeekableStream& Seekable;
};

// A QIODevice presented as a readable and writable TSeekableStream. Not owned.
class TPlatformFilterStream : public TSeekableStream {
public:
    explicit TPlatformFilterStream(QIODevice& Device);

    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Position() override;
    int64_t Size() override;
    void Seek(int64_t Position) override;
    void Truncate() override;

private:
    QIODevice& Device;
};

}  // namespace tavrolin
