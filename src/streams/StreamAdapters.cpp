#include "streams/StreamAdapters.h"

#include "platform/TextTable.h"

#include <QBuffer>
#include <QFileDevice>

namespace tavrolin {

// TStreamAdapter

TStreamAdapter::TStreamAdapter(TBaseStream& Stream) : Stream(Stream)
{
    Stream.SetStrict(false);
    OpenMode Mode = Unbuffered;
    if (Stream.CanRead())
        Mode |= ReadOnly;
    if (Stream.CanWrite())
        Mode |= WriteOnly;
    open(Mode);
}

qint64 TStreamAdapter::bytesAvailable() const
{
    try {
        return Stream.Available() + QIODevice::bytesAvailable();
    } catch (const std::exception&) {
        return QIODevice::bytesAvailable();
    }
}

bool TStreamAdapter::seek(qint64)
{
    setErrorString(QStringLiteral("Seeking not supported"));
    return false;
}

qint64 TStreamAdapter::readData(char* Data, qint64 MaxSize)
{
    try {
        const int64_t Got = Stream.Read(Data, MaxSize);
        // A sequential device reports its end with -1.
        if (Got == 0 && MaxSize > 0 && Stream.EndOfStream())
            return -1;
        return Got;
    } catch (const std::exception& Error) {
        setErrorString(QString::fromUtf8(Error.what()));
        return -1;
    }
}

qint64 TStreamAdapter::writeData(const char* Data, qint64 Size)
{
    try {
        return Stream.Write(Data, Size);
    } catch (const std::exception& Error) {
        setErrorString(QString::fromUtf8(Error.what()));
        return -1;
    }
}

// TSeekableStreamAdapter

TSeekableStreamAdapter::TSeekableStreamAdapter(TSeekableStream& Stream) : TStreamAdapter(Stream), Seekable(Stream) {}

qint64 TSeekableStreamAdapter::size() const
{
    try {
        return Seekable.Size();
    } catch (const std::exception&) {
        return 0;
    }
}

bool TSeekableStreamAdapter::seek(qint64 Position)
{
    try {
        Seekable.Seek(Position);
    } catch (const std::exception& Error) {
        setErrorString(QString::fromUtf8(Error.what()));
        return false;
    }
    return QIODevice::seek(Position);
}

int64_t TSeekableStreamAdapter::Seek(int64_t Offset, int Origin)
{
    int64_t Target;
    switch (Origin) {
    case 0:
        Target = Offset;
        break;
    case 1:
        Target = Seekable.Position() + Offset;
        break;
    case 2:
        Target = Seekable.Size() + Offset;
        break;
    default:
        throw EStreamError("Unknown seek origin");
    }
    Seekable.Seek(Target);
    QIODevice::seek(Target);
    return Target;
}

void TSeekableStreamAdapter::SetSize(int64_t NewSize)
{
    const int64_t OldPosition = Seekable.Position();
    if (NewSize < Seekable.Size()) {
        Seekable.Seek(NewSize);
        Seekable.Truncate();
        if (OldPosition < NewSize)
            Seekable.Seek(OldPosition);
    } else {
        Seekable.Seek(NewSize);
        Seekable.Seek(OldPosition);
    }
    QIODevice::seek(Seekable.Position());
}

// TPlatformFilterStream

TPlatformFilterStream::TPlatformFilterStream(QIODevice& Device) : Device(Device)
{
    IsReadable = true;
    IsWritable = true;
}

int64_t TPlatformFilterStream::Write(const void* Buffer, int64_t Count)
{
    const qint64 Put = Device.write(static_cast<const char*>(Buffer), Count);
    if (Put < 0)
        throw EInOutError(WriteErrorText(Device.errorString().toStdString()));
    if (Put < Count && IsStrict)
        throw EInOutError(WriteErrorText(ProgramMessage(WroteLessThanExpectedText)));
    return Put;
}

int64_t TPlatformFilterStream::Read(void* Buffer, int64_t Count)
{
    auto* Target = static_cast<char*>(Buffer);
    int64_t Done = 0;
    while (Done < Count) {
        const qint64 Got = Device.read(Target + Done, Count - Done);
        if (Got < 0) {
            if (Device.atEnd())
                break;
            throw EInOutError(ReadErrorText(Device.errorString().toStdString()));
        }
        if (Got == 0)
            break;
        Done += Got;
    }
    if (Done < Count && IsStrict)
        throw EInOutError(ProgramMessage(ReadLessThanExpectedText));
    return Done;
}

int64_t TPlatformFilterStream::Position()
{
    return Device.pos();
}

int64_t TPlatformFilterStream::Size()
{
    return Device.size();
}

void TPlatformFilterStream::Seek(int64_t Position)
{
    if (!Device.seek(Position))
        throw EInOutError("Error moving stream pointer");
}

void TPlatformFilterStream::Truncate()
{
    const qint64 Position = Device.pos();
    if (auto* File = qobject_cast<QFileDevice*>(&Device)) {
        if (!File->resize(Position))
            throw EInOutError(File->errorString().toStdString());
        return;
    }
    if (auto* Buffer = qobject_cast<QBuffer*>(&Device)) {
        Buffer->buffer().truncate(Position);
        return;
    }
    throw EStreamError("Truncating not supported");
}

}  // namespace tavrolin
