#include "console/Listing.h"

#include "base/Cp1251.h"
#include "console/CommandTable.h"

#include <cstdio>

namespace pim::console {

QString byteLine(int index, int value)
{
    // Every byte of every frame listed makes one of these lines: printed
    // straight into one buffer rather than parsed as a format each time.
    char line[48];
    const int n = std::snprintf(line, sizeof line, "%d.=%d (0x%02X)", index, value, unsigned(value & 0xFF));
    return QString::fromLatin1(line, qMax(0, qMin(n, int(sizeof line) - 1)));
}

QStringList byteLines(const Tab &frame)
{
    QStringList out;
    for (int i = 0; i < frame.size(); ++i)
        out << byteLine(i, frame.at(i));
    return out;
}

QStringList asciiTable()
{
    QStringList out;
    for (int c = 0; c < 256; ++c)
        out << charLine(quint8(c));
    return out;
}

QStringList requestListing(const Encoded &encoded, const ListingOptions &options)
{
    QStringList out;
    if (!options.onlyReply && !options.onlyValues)
        out << encoded.report;
    if (!options.onlyReply) {
        out << QStringLiteral("запрос");
        out << byteLines(encoded.frame);
    }
    return out;
}

QStringList replyListing(const Tab &reply, const QString &decodePath, const ListingOptions &options)
{
    CommandTable table;
    const QString error = LoadTable(decodePath, QLatin1Char('\t'), table);
    if (error.isEmpty())
        return replyListing(reply, table, options);
    QStringList out{QStringLiteral("ответ:")};
    if (!options.onlyValues)
        out << byteLines(reply);
    out << error;
    return out;
}

QStringList replyListing(const Tab &reply, const CommandTable &decodeTable, const ListingOptions &options)
{
    QStringList out{QStringLiteral("ответ:")};
    if (!options.onlyValues)
        out << byteLines(reply);
    out << DecodeTable(decodeTable, reply);
    return out;
}

} // namespace pim::console
