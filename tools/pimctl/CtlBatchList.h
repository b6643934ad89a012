#pragma once
// The list of `pimctl batch`: one calculator a line, "name;link;type;number"
// (type and number may both be left empty: asked from the device), where
// link is a serial port path, udp:HOST:PORT or dial:ENTRY. Blank lines and
// lines starting with '#' are no calculators. A pure unit: bytes in, lines
// or the first refusal out, so the parser is tested and fuzzed by itself.

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace pimctl {

struct BatchLine {
    int lineNo = 0;
    QString name;
    QString link;       // as written
    QString port;       // a serial port path
    QString udpHost;
    int udpPort = 0;
    QString dialEntry;  // a phone-book entry
    int type = -1;      // -1: asked from the device
    int number = -1;
    // Calls go out through the modem on the port of their phone-book entry
    // (`modemPort`, looked up before the keys are made): calls on one modem
    // and a direct line on the same port take turns; an entry not in the
    // book shares one queue with the others like it, and its worker says why.
    QString modemPort;
    // The link the line's calculator is read over: lines with one key take
    // turns. A port is named by `canonicalPath` of its path (two names of
    // one device are one link); linkKey() asks the file system for it.
    QString linkKey(const std::function<QString(const QString &)> &canonicalPath) const;
    QString linkKey() const;
};

// The lines of a list file: UTF-8 (with or without a BOM) when the bytes are
// valid UTF-8, Windows-1251 otherwise; CR LF or LF.
QStringList batchListLines(const QByteArray &bytes);

// One line of the list, or why it is refused.
bool parseBatchLine(const QString &raw, BatchLine &line, QString &why);

// The whole list: every calculator line, or the first refusal as
// "PATH:LINE: why" (a UTF-16 list and a list without calculators are
// refused as such). Nothing is looked up on the machine.
bool parseBatchList(const QByteArray &bytes, const QString &path, std::vector<BatchLine> &lines, QString &why);

// Which calculator is read when: one queue per link (the calculators of a
// key in the list's order, the links in the order of their first
// calculator), at most `parallel` links at once (0: every link), so that a
// link never carries two readings at once while different links work side
// by side. Pure bookkeeping: the caller starts and watches the workers.
class BatchSchedule {
public:
    // `keys`: the link key of each calculator, by its index in the list.
    BatchSchedule(const std::vector<QString> &keys, int parallel);

    // The calculators to start first.
    std::vector<size_t> start();
    // Calculator `index` has finished: the one to start in its place, if
    // any (the next of its link, else the first of a link still waiting).
    std::optional<size_t> finished(size_t index);
    // After a stop nothing more is started.
    void stop() { m_stopping = true; }
    // Calculators started and not yet finished.
    int running() const { return m_running; }
    // Links read at once.
    int parallel() const { return m_cap; }

private:
    std::optional<size_t> nextOfLink(const QString &key);

    std::vector<QString> m_keyOf;            // by calculator
    std::vector<QString> m_links;            // in the order of their first calculator
    std::map<QString, std::vector<size_t>> m_queues;
    std::map<QString, size_t> m_taken;       // calculators of each queue started so far
    size_t m_nextLink = 0;
    int m_cap = 0;
    int m_running = 0;
    bool m_stopping = false;
};

} // namespace pimctl
