// Which calculator of `pimctl batch` is read when: those on one link take
// turns (a port, a modem reached through phone-book entries, a converter),
// different links are read side by side, at most --parallel at once.

#include "CtlBatchList.h"

#include <gtest/gtest.h>

#include <optional>

using namespace pimctl;

namespace {

// Ports named as written: the table is about who shares, not about paths.
QString asWritten(const QString &path)
{
    return path;
}

} // namespace

TEST(CtlBatchPlan, CalculatorsShareALinkByPortModemOrConverter)
{
    struct Case {
        const char *line;
        const char *modemPort; // the port of the line's phone-book entry
        const char *key;
    } cases[] = {
        {"a;/dev/ttyS0;;", "", "/dev/ttyS0"},
        {"b;udp:Conv.local:4001;;", "", "udp:conv.local:4001"}, // a host name in any case
        {"c;udp:conv.local:4002;;", "", "udp:conv.local:4002"},
        {"d;dial:Office;;", "/dev/ttyS0", "/dev/ttyS0"},         // its modem is on the port of a
        {"e;dial:Home;;", "/dev/ttyUSB1", "/dev/ttyUSB1"},
        {"f;dial:Nobody;;", "", "dial"},                          // not in the book: one queue for all such
    };
    for (const Case &c : cases) {
        BatchLine line;
        QString why;
        ASSERT_TRUE(parseBatchLine(QString::fromUtf8(c.line), line, why)) << c.line << ": " << why.toStdString();
        line.modemPort = QString::fromUtf8(c.modemPort);
        EXPECT_EQ(line.linkKey(asWritten).toStdString(), c.key) << c.line;
    }
}

TEST(CtlBatchPlan, OneCalculatorPerLinkAtATime)
{
    struct Step {
        size_t finished;
        std::optional<size_t> next;
    };
    struct Case {
        const char *name;
        std::vector<QString> keys;
        int parallel;
        std::vector<size_t> first;
        std::vector<Step> steps;
    } cases[] = {
        // Every link at once; the second calculator of link a waits for the first.
        {"all links", {"a", "b", "a", "c"}, 0, {0, 1, 3}, {{0, 2}, {1, {}}, {3, {}}, {2, {}}}},
        // One at a time: a link is read to its end before the next link.
        {"one at once", {"a", "b", "a", "c"}, 1, {0}, {{0, 2}, {2, 1}, {1, 3}, {3, {}}}},
        // A place that comes free goes to the next link waiting.
        {"two at once", {"a", "b", "a", "c"}, 2, {0, 1}, {{1, 3}, {0, 2}, {3, {}}, {2, {}}}},
        // More places than links: no link ever carries two.
        {"one link", {"p", "p", "p"}, 5, {0}, {{0, 1}, {1, 2}, {2, {}}}},
    };
    for (const Case &c : cases) {
        BatchSchedule schedule(c.keys, c.parallel);
        EXPECT_EQ(schedule.start(), c.first) << c.name;
        for (const Step &s : c.steps)
            EXPECT_EQ(schedule.finished(s.finished), s.next) << c.name << ": after " << s.finished;
        EXPECT_EQ(schedule.running(), 0) << c.name;
    }

    // A signal: what runs ends, nothing new starts.
    BatchSchedule stopped({"a", "a", "b"}, 1);
    EXPECT_EQ(stopped.start(), std::vector<size_t>{0});
    stopped.stop();
    EXPECT_EQ(stopped.finished(0), std::nullopt);
    EXPECT_EQ(stopped.running(), 0);
}
