#include "CtlRoads.h"

#include <QRegularExpression>

namespace pimctl {

using namespace pim;

bool parseBytes(const std::vector<std::string> &items, Tab &out)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
    Tab bytes;
    for (const std::string &item : items) {
        for (QString token : QString::fromStdString(item).split(separators, Qt::SkipEmptyParts)) {
            if (token.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
                token = token.mid(2);
            if (!hex.match(token).hasMatch())
                return false;
            if (token.size() <= 2) {
                bytes.append(token.toInt(nullptr, 16));
                continue;
            }
            Tab run;
            if (token.size() % 2 != 0 || !Tab::fromHex(token, run))
                return false;
            bytes.append(run);
        }
    }
    out = bytes;
    return true;
}

} // namespace pimctl
