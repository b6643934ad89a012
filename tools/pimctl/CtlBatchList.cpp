#include "CtlBatchList.h"

#include "base/TextFile.h"
#include "devices/Registry.h"

#include <QStringDecoder>

using namespace pim;

namespace pimctl {

QStringList batchListLines(const QByteArray &bytes)
{
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    // Stateless: a sequence cut off at the end is an error too, not a
    // character the decoder waits for.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(b);
    if (!utf8.hasError()) {
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString &l : lines)
            if (l.endsWith(QLatin1Char('\r')))
                l.chop(1);
        return lines;
    }
    return splitLines(b);
}

bool parseBatchLine(const QString &raw, BatchLine &line, QString &why)
{
    const QStringList f = raw.split(QLatin1Char(';'));
    if (f.size() != 4) {
        why = QStringLiteral("%1 fields, name;link;type;number needed").arg(f.size());
        return false;
    }
    line.name = f[0].trimmed();
    line.link = f[1].trimmed();
    const QString type = f[2].trimmed(), number = f[3].trimmed();
    if (line.name.isEmpty()) {
        why = QStringLiteral("no name");
        return false;
    }
    if (line.link.isEmpty()) {
        why = QStringLiteral("no link");
        return false;
    }
    if (line.link.startsWith(QLatin1String("udp:"))) {
        const QString hp = line.link.mid(4);
        const int colon = int(hp.lastIndexOf(QLatin1Char(':')));
        bool ok = false;
        line.udpHost = hp.left(colon).trimmed();
        line.udpPort = hp.mid(colon + 1).toInt(&ok);
        if (colon <= 0 || line.udpHost.isEmpty() || !ok || line.udpPort < 1 || line.udpPort > 65535) {
            why = QStringLiteral("link %1: udp:HOST:PORT needed").arg(line.link);
            return false;
        }
    } else if (line.link.startsWith(QLatin1String("dial:"))) {
        line.dialEntry = line.link.mid(5).trimmed();
        if (line.dialEntry.isEmpty()) {
            why = QStringLiteral("link %1: dial:ENTRY needs a phone-book entry").arg(line.link);
            return false;
        }
    } else if (const qsizetype colon = line.link.indexOf(QLatin1Char(':'));
               colon > 0 && !line.link.startsWith(QLatin1Char('/'))
               && !line.link.left(colon).contains(QLatin1Char('/'))) {
        // "tcp:...", "serial:..." and the like: a kind of link this list
        // does not know, not a port whose name happens to hold a colon.
        why = QStringLiteral("link %1: unknown link kind \"%2:\" (a serial port path, udp:HOST:PORT or dial:ENTRY)")
                  .arg(line.link, line.link.left(colon));
        return false;
    } else {
        line.port = line.link;
    }
    if (type.isEmpty() != number.isEmpty()) {
        why = QStringLiteral("type and number go together (both or neither)");
        return false;
    }
    if (!type.isEmpty()) {
        bool okT = false, okN = false;
        line.type = type.toInt(&okT);
        line.number = number.toInt(&okN);
        if (!okT || !typeInfo(line.type)) {
            why = QStringLiteral("type %1 is not a served type").arg(type);
            return false;
        }
        if (!okN || line.number < 1 || line.number > 65535) {
            why = QStringLiteral("number %1 is not a device number (1..65535)").arg(number);
            return false;
        }
    }
    return true;
}

QString BatchLine::linkKey(const std::function<QString(const QString &)> &canonicalPath) const
{
    if (!dialEntry.isEmpty() && modemPort.isEmpty())
        return QStringLiteral("dial");
    if (!udpHost.isEmpty())
        return QStringLiteral("udp:") + udpHost.toLower() + QLatin1Char(':') + QString::number(udpPort);
    return canonicalPath(dialEntry.isEmpty() ? port : modemPort);
}

QString BatchLine::linkKey() const
{
    return linkKey([](const QString &path) {
        const QFileInfo f(path);
        return f.exists() ? f.canonicalFilePath() : f.absoluteFilePath();
    });
}

bool parseBatchList(const QByteArray &bytes, const QString &path, std::vector<BatchLine> &lines, QString &why)
{
    lines.clear();
    // A UTF-16 list (what some editors save as "Unicode") has a NUL in
    // every other byte: said as such rather than read as garbage lines.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.contains('\0')) {
        why = path + QStringLiteral(": the list is UTF-16 (or holds NUL bytes); save it as UTF-8 or Windows-1251");
        return false;
    }
    const QStringList raw = batchListLines(bytes);
    for (int i = 0; i < raw.size(); ++i) {
        const QString t = raw[i].trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char('#')))
            continue;
        BatchLine line;
        line.lineNo = i + 1;
        QString err;
        if (!parseBatchLine(t, line, err)) {
            why = QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(err);
            lines.clear();
            return false;
        }
        lines.push_back(line);
    }
    if (lines.empty()) {
        why = path + QStringLiteral(": no calculator in the list");
        return false;
    }
    return true;
}

BatchSchedule::BatchSchedule(const std::vector<QString> &keys, int parallel) : m_keyOf(keys)
{
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!m_queues.count(keys[i]))
            m_links.push_back(keys[i]);
        m_queues[keys[i]].push_back(i);
    }
    m_cap = parallel > 0 ? parallel : int(m_links.size());
}

std::optional<size_t> BatchSchedule::nextOfLink(const QString &key)
{
    const std::vector<size_t> &queue = m_queues[key];
    size_t &taken = m_taken[key];
    if (taken >= queue.size())
        return std::nullopt;
    ++m_running;
    return queue[taken++];
}

std::vector<size_t> BatchSchedule::start()
{
    std::vector<size_t> first;
    while (!m_stopping && m_running < m_cap && m_nextLink < m_links.size())
        if (const auto index = nextOfLink(m_links[m_nextLink++]))
            first.push_back(*index);
    return first;
}

std::optional<size_t> BatchSchedule::finished(size_t index)
{
    if (index >= m_keyOf.size() || m_running <= 0)
        return std::nullopt;
    --m_running;
    if (m_stopping)
        return std::nullopt;
    // The link that just came free goes on with its next calculator.
    if (const auto next = nextOfLink(m_keyOf[index]))
        return next;
    while (m_running < m_cap && m_nextLink < m_links.size())
        if (const auto next = nextOfLink(m_links[m_nextLink++]))
            return next;
    return std::nullopt;
}

} // namespace pimctl
