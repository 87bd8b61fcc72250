#include "viewer/TextDecoding.h"

#include <QStringDecoder>

namespace tavrolin {

namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the page equals Latin-1.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

QString DecodeWindows1252(std::string_view Bytes)
{
    QString Text(qsizetype(Bytes.size()), Qt::Uninitialized);
    QChar* Out = Text.data();
    for (const char Byte : Bytes) {
        const unsigned char Code = static_cast<unsigned char>(Byte);
        *Out++ = QChar(Code >= 0x80 && Code < 0xA0 ? Windows1252High[Code - 0x80] : char16_t(Code));
    }
    return Text;
}

QString DecodeViewerText(std::string_view Bytes, TTextEncoding Encoding, bool DecodeUTF8)
{
    if (Encoding != TTextEncoding::teNone) {
        const std::size_t Units = Bytes.size() >= 2 ? (Bytes.size() - 2) / 2 : 0;
        QString Text(qsizetype(Units), Qt::Uninitialized);
        const unsigned char* In = reinterpret_cast<const unsigned char*>(Bytes.data()) + 2;
        const bool Big = Encoding == TTextEncoding::teUTF16BE;
        for (std::size_t I = 0; I < Units; ++I, In += 2)
            Text[qsizetype(I)] = QChar(char16_t(Big ? In[0] << 8 | In[1] : In[1] << 8 | In[0]));
        return Text;
    }
    if (DecodeUTF8) {
        QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString Text = Decoder.decode(QByteArrayView(Bytes.data(), qsizetype(Bytes.size())));
        if (!Decoder.hasError() && !Text.isEmpty()) {
            if (Text.startsWith(QChar(0xFEFF)))
                Text.remove(0, 1);
            return Text;
        }
    }
    return DecodeWindows1252(Bytes);
}

QStringList SplitViewerLines(const QString& Text)
{
    QStringList Lines;
    qsizetype Start = 0;
    const qsizetype Length = Text.size();
    for (qsizetype I = 0; I < Length; ++I) {
        const QChar C = Text[I];
        if (C == u'\n' || C == u'\r') {
            Lines.append(Text.mid(Start, I - Start));
            if (C == u'\r' && I + 1 < Length && Text[I + 1] == u'\n')
                ++I;
            Start = I + 1;
        }
    }
    if (Start < Length)
        Lines.append(Text.mid(Start));
    return Lines;
}

QString JoinViewerLines(QString Text)
{
    if (Text.contains(u'\r')) {
        Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        Text.replace(u'\r', u'\n');
    }
    if (Text.endsWith(u'\n'))
        Text.chop(1);
    return Text;
}

}  // namespace tavrolin
