#include "workflows/DumpLines.h"

#include "base/Format.h"
#include "protocol/Frame.h"

namespace pim {

QString DumpLines::hex2(int byte)
{
    return QString::number(byte & 0xFF, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

QStringList DumpLines::byteLines(const Tab &frame)
{
    QStringList lines;
    for (int i = 0; i < frame.size(); ++i)
        lines << Format(QStringLiteral("%.3d=%d hex=%s"), {i, int(frame[i]), hex2(frame[i])});
    return lines;
}

QStringList DumpLines::stateDump(const QStringList &values, const Tab &reply)
{
    QStringList lines = values;
    lines += byteLines(reply);
    lines << QString::number(CalcCS(reply));
    return lines;
}

QStringList DumpLines::configDump(const QStringList &values, const Tab &reply)
{
    QStringList lines = values;
    for (int i = 0; i < reply.size(); ++i)
        lines << Format(QStringLiteral("%.3d=%d(%s)"), {i, int(reply[i]), hex2(reply[i])});
    lines << QString::number(CalcCS(reply));
    return lines;
}

QString DumpLines::bytesLine(const QString &caption, const Tab &frame)
{
    // "%d=%.2d(%s)\t" per byte, written straight into one buffer: the
    // archive reader traces two of these lines for every record, and going
    // through Format for each byte cost more than the exchange itself.
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray &bytes = frame.bytes();
    // At most 20 digits of index and 8 more characters a byte.
    QByteArray text(bytes.size() * 28, Qt::Uninitialized);
    char *d = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int b = quint8(bytes[i]);
        char index[24];
        int k = 0;
        for (qsizetype v = i; k == 0 || v > 0; v /= 10)
            index[k++] = char('0' + v % 10);
        while (k > 0)
            *d++ = index[--k];
        *d++ = '=';
        if (b >= 100)
            *d++ = char('0' + b / 100);
        *d++ = char('0' + b / 10 % 10);
        *d++ = char('0' + b % 10);
        *d++ = '(';
        *d++ = kHex[b >> 4];
        *d++ = kHex[b & 0xF];
        *d++ = ')';
        *d++ = '\t';
    }
    text.truncate(d - text.constData());
    QString line;
    line.reserve(caption.size() + 1 + text.size());
    line += caption;
    line += QLatin1Char('\t');
    line += QLatin1StringView(text);
    return line;
}

QString DumpLines::remainingText(qint64 seconds)
{
    // Integer division as the reader does it: 125 s read as 2 min 5 s.
    return Format(QStringLiteral("чтение архива. Ждите... %d мин %d сек"), {seconds / 60, seconds % 60});
}

} // namespace pim
