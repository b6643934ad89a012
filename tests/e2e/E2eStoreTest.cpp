// pimctl batch into the reading store against simulated calculators whose
// clocks stand at chosen moments: the first night stores whole rings, the
// next ones ask only what is new (counted in pimsim's transcript), a night
// missed fills itself, a clock set back is a conflict said and not written
// over, a run killed while storing leaves every calculator whole or
// absent, a store that cannot be used fails the run but not the files; and
// a real PostgreSQL server of the test's own takes two batches at once and
// answers the consumption as SQLite does.

#include "e2e/E2eSupport.h"

#include "base/TextFile.h"
#include "store/ReadingStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

using namespace e2e;

namespace {

const char *const kStart = "2026-02-20"; // young rings: the reads are short

// One calculator's simulator at a moment, its transcript beside it.
struct Night {
    Sim sim;
    QString transcript;
    bool start(int type, int number, const QString &clock, const QString &tag, const QStringList &extra = {})
    {
        transcript = QDir::current().absoluteFilePath(QStringLiteral("t-%1-%2.txt").arg(number).arg(tag));
        return sim.start(type, number,
                         QStringList{"--udp", "0", "--clock", clock, "--clock-stopped", "--archive-start", kStart,
                                     "--transcript", transcript}
                             + extra);
    }
    // Record requests (command 3) the calculator answered; the simulator
    // is stopped first, so its transcript is whole.
    int recordRequests()
    {
        sim.stop();
        return int(pimtest::requestCodes(transcript).count(3));
    }
};

QString writeList(const QString &name, const QStringList &lines)
{
    const QString path = QDir::current().absoluteFilePath(name);
    EXPECT_TRUE(pim::writeLines(path, lines));
    return path;
}

QJsonObject json(const CtlRun &r)
{
    return QJsonDocument::fromJson(r.out).object();
}

QJsonObject device(const CtlRun &r, int i = 0)
{
    return json(r)["devices"].toArray()[i].toObject();
}

int count(const QString &url, const QString &sql)
{
    pim::ReadingStore store;
    QString why;
    if (!store.open(url, &why))
        return -1;
    QSqlQuery q(store.database());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -2;
}

int archiveFiles(const QString &dir)
{
    int n = 0;
    for (QDirIterator it(dir, {"*.Arh"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++n;
    return n;
}

// What runs a server or a program as a user without privileges when the
// tests run as root (PostgreSQL refuses root; a read-only file is not
// read-only to root).
QStringList unprivileged()
{
    if (::geteuid() != 0)
        return {};
    return {QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")};
}

// A folder of the test that the unprivileged user owns.
bool giveAway(const QString &path)
{
    if (::geteuid() != 0)
        return true;
    const passwd *pw = ::getpwnam("nobody");
    return pw && ::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) == 0;
}

quint16 freePort()
{
    QTcpServer s;
    return s.listen(QHostAddress::LocalHost, 0) ? s.serverPort() : 0;
}

int runTool(const QStringList &cmd, QString *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(cmd.first(), cmd.mid(1));
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000))
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A PostgreSQL server of the test's own: a cluster in a temporary folder,
// 127.0.0.1 and a free port, stopped when the test ends however it ends.
class PgServer {
public:
    ~PgServer() { stop(); }
    bool start(QString &why)
    {
        QStringList bins;
        for (QDirIterator it(QStringLiteral("/usr/lib/postgresql"), {"initdb"}, QDir::Files | QDir::Executable,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            bins << QFileInfo(it.next()).absolutePath();
        bins.sort();
        if (bins.isEmpty()) {
            why = QStringLiteral("initdb is missing (scripts/setup installs postgresql)");
            return false;
        }
        m_bin = bins.last();
        if (!m_dir.isValid() || !giveAway(m_dir.path())) {
            why = QStringLiteral("no folder for the cluster");
            return false;
        }
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                | QFileDevice::ExeOther | QFileDevice::ReadOther);
        const QString data = m_dir.filePath(QStringLiteral("data"));
        QString out;
        if (runTool(unprivileged() + QStringList{m_bin + "/initdb", "-D", data, "-U", "pim", "--auth=trust", "-E",
                                                  "UTF8", "--no-sync"},
                    &out)
            != 0) {
            why = QStringLiteral("initdb: ") + out;
            return false;
        }
        // A port found free may be taken by another program before the
        // server binds it (tests of other builds run alongside): another
        // port then, a few times.
        for (int attempt = 0;; ++attempt) {
            m_port = freePort();
            if (runTool(unprivileged() + QStringList{m_bin + "/pg_ctl", "-D", data, "-l", m_dir.filePath("log"), "-w",
                                                      "-t", "60", "-o",
                                                      QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 -k %2 -c fsync=off")
                                                          .arg(m_port)
                                                          .arg(m_dir.path()),
                                                      "start"},
                        &out)
                == 0)
                break;
            if (attempt == 2) {
                QFile log(m_dir.filePath(QStringLiteral("log")));
                why = QStringLiteral("pg_ctl start: ") + out
                    + (log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(2000)) : QString());
                return false;
            }
        }
        m_running = true;
        return true;
    }
    void stop()
    {
        if (!m_running)
            return;
        m_running = false;
        runTool(unprivileged() + QStringList{m_bin + "/pg_ctl", "-D", m_dir.filePath("data"), "-m", "fast", "-w", "stop"});
    }
    QString url() const { return QStringLiteral("postgresql://pim@127.0.0.1:%1/postgres").arg(m_port); }
    quint16 port() const { return m_port; }

private:
    QTemporaryDir m_dir{QDir::temp().filePath(QStringLiteral("pim-pg-XXXXXX"))};
    QString m_bin;
    quint16 m_port = 0;
    bool m_running = false;
};

// pimctl started at a moment and left running (two batches at once).
std::unique_ptr<QProcess> startCtlAt(const QString &clock, const QStringList &args)
{
    auto p = std::make_unique<QProcess>();
    const QStringList cmd = pimtest::atClock(clock)
        + QStringList{QDir(binDir()).filePath("pimctl"), "--trace", QDir::currentPath()} + args;
    p->start(cmd.first(), cmd.mid(1));
    return p;
}

} // namespace

TEST(E2eStore, NightlyBatchesReadOnlyWhatIsNewAndSayAConflict)
{
    const QString out = QDir::current().absoluteFilePath("out");
    const QString url = "sqlite:" + out + "/readings.sqlite";
    const auto night = [&](Night &n, const QString &clock, const QString &tag) {
        EXPECT_TRUE(n.start(229, 3, clock, tag)) << qPrintable(n.sim.error());
        const QString list = writeList("list.txt", {"котельная;udp:" + n.sim.port() + ";;"});
        return pimtest::pimctlAt(clock, {"--json", "batch", list, "--out", out});
    };

    // Night 1: 20 February .. 15 March 12:00, both rings whole.
    Night n1;
    const CtlRun r1 = night(n1, "2026-03-15 12:00", "1");
    ASSERT_EQ(r1.code, 0) << qPrintable(r1.err);
    const int firstRequests = n1.recordRequests();
    EXPECT_EQ(count(url, "SELECT COUNT(*) FROM archive_records WHERE kind = 'daily' AND system = 1"), 24);
    EXPECT_EQ(count(url, "SELECT COUNT(*) FROM archive_records WHERE kind = 'hourly' AND system = 1"), 23 * 24 + 13);
    EXPECT_EQ(count(url, "SELECT COUNT(*) FROM archive_records WHERE provisional = 1"), 4); // daily and hourly, 2 systems
    EXPECT_EQ(device(r1)["store"].toObject()["new"].toInt(), 2 * (24 + 23 * 24 + 13));
    EXPECT_EQ(json(r1)["store"].toObject()["url"].toString(), url);

    // Night 2, a day later: yesterday's current records again (complete
    // now), today's daily and 24 hours; nothing else is asked.
    Night n2;
    const CtlRun r2 = night(n2, "2026-03-16 12:00", "2");
    ASSERT_EQ(r2.code, 0) << qPrintable(r2.err);
    EXPECT_EQ(n2.recordRequests(), 2 + 25);
    EXPECT_LT(27 * 20, firstRequests);
    EXPECT_EQ(device(r2)["store"].toObject()["new"].toInt(), 2 * (2 + 25));
    EXPECT_EQ(count(url, "SELECT provisional FROM archive_records WHERE kind = 'daily' AND day = '2026-03-15' AND system = 2"), 0);
    // The run's texts say the days read, not those of the whole archive.
    EXPECT_EQ(count(url, "SELECT COUNT(*) FROM reads WHERE kind = 'hourly' "
                         "AND status = 'архив прочитан от 15.03.2026 г. до 16.03.2026 г.'"),
              1);

    // The 17th is missed; the 18th fills it.
    Night n3;
    const CtlRun r3 = night(n3, "2026-03-18 12:00", "3");
    ASSERT_EQ(r3.code, 0) << qPrintable(r3.err);
    EXPECT_EQ(n3.recordRequests(), 3 + 49);
    const CtlRun c = pimtest::pimctl({"--json", "store", "consumption", "--store", url, "--from", "2026-02-20", "--to",
                                      "2026-03-18", "--system", "1"});
    ASSERT_EQ(c.code, 0) << qPrintable(c.err);
    const QJsonObject row = json(c)["calculators"].toArray()[0].toObject();
    EXPECT_EQ(row["name"].toString(), QStringLiteral("котельная"));
    EXPECT_EQ(row["days"].toInt(), 27);
    EXPECT_EQ(row["missing"].toInt(), 0);
    EXPECT_FALSE(row["reset"].toBool());
    EXPECT_GT(row["heat"].toDouble(), 0);

    // The device's clock set back a day: its 17th differs from the stored
    // complete record, which stays.
    const int heatBefore = count(url, "SELECT CAST(heat * 1000 AS INTEGER) FROM archive_records WHERE kind = 'daily' "
                                      "AND day = '2026-03-17' AND system = 1");
    Night back;
    const CtlRun r4 = night(back, "2026-03-17 09:00", "4");
    EXPECT_EQ(r4.code, 0) << qPrintable(r4.err);
    const QJsonObject d4 = device(r4);
    EXPECT_EQ(d4["status"].toString(), "ok");
    EXPECT_GT(d4["store"].toObject()["conflicting"].toInt(), 0);
    EXPECT_TRUE(d4["store"].toObject()["conflicts"].toArray().contains(QStringLiteral("суточный 17.03.2026 система 1")))
        << r4.out.constData();
    EXPECT_TRUE(d4["text"].toString().contains(QStringLiteral("расхождения с хранилищем"))) << qPrintable(d4["text"].toString());
    EXPECT_EQ(count(url, "SELECT CAST(heat * 1000 AS INTEGER) FROM archive_records WHERE kind = 'daily' "
                         "AND day = '2026-03-17' AND system = 1"),
              heatBefore);

    const CtlRun overview = pimtest::pimctl({"--json", "store", "calculators", "--store", url});
    ASSERT_EQ(overview.code, 0) << qPrintable(overview.err);
    const QJsonObject calc = json(overview)["calculators"].toArray()[0].toObject();
    EXPECT_EQ(calc["newestDaily"].toString(), "2026-03-18");
    EXPECT_EQ(calc["newestHourly"].toString(), "2026-03-18 12:00");
    EXPECT_EQ(calc["status"].toString(), "ok");
    EXPECT_EQ(calc["link"].toString(), "udp:" + back.sim.port());

    // The export: Windows-1251, CR LF, a header and one row per record.
    const CtlRun e = pimtest::pimctl({"store", "export", "--store", url, "--from", "2026-03-16", "--to", "2026-03-18",
                                      "--kind", "daily", "--csv", "export.csv"});
    ASSERT_EQ(e.code, 0) << qPrintable(e.err);
    QStringList lines;
    ASSERT_TRUE(pim::readLines("export.csv", lines));
    EXPECT_EQ(lines.size(), 1 + 3 * 2);
    EXPECT_TRUE(lines.value(1).startsWith(QStringLiteral("котельная;229;3;daily;1;2026-03-16;0;0;"))) << qPrintable(lines.value(1));
}

TEST(E2eStore, RunsInTheSameHourKeepEachOthersFiles)
{
    // The first run reads the whole ring, the next two at the same moment
    // only the current record: the third proposes the second's names, and
    // no run's file takes the place of another's.
    const QString out = QDir::current().absoluteFilePath("out");
    const QString clock = "2026-03-15 12:00";
    QList<QStringList> files;
    QList<QByteArray> archives;
    for (int run = 0; run < 3; ++run) {
        Night n;
        ASSERT_TRUE(n.start(230, 9, clock, QString::number(run))) << qPrintable(n.sim.error());
        const QString list = writeList("list.txt", {"склад;udp:" + n.sim.port() + ";;"});
        const CtlRun r = pimtest::pimctlAt(clock, {"--json", "batch", list, "--out", out, "--kinds", "hourly"});
        ASSERT_EQ(r.code, 0) << qPrintable(r.err);
        QStringList mine;
        for (const QJsonValue &f : device(r)["files"].toArray())
            mine << f.toString();
        ASSERT_EQ(mine.size(), 3) << r.out.constData(); // the archive, its text and its CSV
        for (const QStringList &earlier : files)
            for (const QString &f : mine)
                EXPECT_FALSE(earlier.contains(f)) << qPrintable(f);
        QFile arh(mine[0]);
        ASSERT_TRUE(arh.open(QIODevice::ReadOnly));
        archives << arh.readAll();
        files << mine;
    }
    // Every run's files as it wrote them: the whole ring is still there.
    for (int run = 0; run < 3; ++run) {
        for (const QString &f : files[run])
            EXPECT_TRUE(QFile::exists(f)) << qPrintable(f);
        QFile arh(files[run][0]);
        ASSERT_TRUE(arh.open(QIODevice::ReadOnly));
        EXPECT_EQ(arh.readAll(), archives[run]) << qPrintable(files[run][0]);
    }
    EXPECT_GT(archives[0].size(), 100 * archives[1].size());
    EXPECT_EQ(archiveFiles(out), 3);
}

TEST(E2eStore, ARunKilledWhileStoringLeavesNoCalculatorHalfStored)
{
    const QString out = QDir::current().absoluteFilePath("out");
    const QString url = "sqlite:" + out + "/readings.sqlite";
    const auto run = [&](const QString &clock, const QString &tag, bool kill) {
        Night a, b;
        EXPECT_TRUE(a.start(229, 4, clock, tag)) << qPrintable(a.sim.error());
        EXPECT_TRUE(b.start(230, 5, clock, tag)) << qPrintable(b.sim.error());
        const QString list = writeList("list.txt", {"a;udp:" + a.sim.port() + ";;", "b;udp:" + b.sim.port() + ";;"});
        if (kill)
            qputenv("PIM_TEST_KILL_STORING", "5");
        const CtlRun r = pimtest::pimctlAt(clock, {"--json", "batch", list, "--out", out});
        qunsetenv("PIM_TEST_KILL_STORING");
        return r;
    };
    const QString rows = "SELECT COUNT(*) FROM archive_records";
    ASSERT_EQ(run("2026-03-15 12:00", "1", false).code, 0);
    const int first = count(url, rows);
    ASSERT_GT(first, 0);
    const int filesBefore = archiveFiles(out);

    // Both workers die inside their transactions: the store is as it was,
    // and the files of the night are there all the same.
    const CtlRun killed = run("2026-03-16 12:00", "2", true);
    EXPECT_EQ(killed.code, 1);
    EXPECT_EQ(device(killed, 0)["status"].toString(), "failed");
    EXPECT_EQ(device(killed, 1)["status"].toString(), "failed");
    EXPECT_EQ(count(url, rows), first);
    EXPECT_EQ(count(url, "SELECT COUNT(DISTINCT run) FROM reads"), 1);
    EXPECT_GT(archiveFiles(out), filesBefore);

    // The same night again stores what the killed run did not.
    const CtlRun again = run("2026-03-16 12:00", "3", false);
    ASSERT_EQ(again.code, 0) << qPrintable(again.err);
    EXPECT_EQ(device(again, 0)["store"].toObject()["new"].toInt(), 2 * (2 + 25)); // 229: two systems
    EXPECT_EQ(device(again, 1)["store"].toObject()["new"].toInt(), 2 + 25);       // 230: one
    // Rows: the two current records of the first night were replaced.
    EXPECT_EQ(count(url, rows), first + 3 * 25);
}

TEST(E2eStore, AStoreThatCannotBeUsedFailsTheRunNotTheFiles)
{
    // A store of a newer program, a file that is no database, a server
    // nobody listens on, and a file the reading user may not write.
    pim::ReadingStore newer;
    QString why;
    ASSERT_TRUE(newer.open(QStringLiteral("sqlite:newer.sqlite"), &why)) << qPrintable(why);
    QSqlQuery(newer.database()).exec("UPDATE schema_version SET version = 99");
    newer.close();
    QFile junk("junk.sqlite");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, '\x5a'));
    junk.close();

    // The read-only case runs as a user who owns the output but not the store.
    QTemporaryDir shared(QDir::temp().filePath(QStringLiteral("pim-ro-XXXXXX")));
    ASSERT_TRUE(shared.isValid());
    QFile::setPermissions(shared.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadOther | QFileDevice::ExeOther);
    {
        pim::ReadingStore ro;
        ASSERT_TRUE(ro.open("sqlite:" + shared.filePath("ro.sqlite"), &why)) << qPrintable(why);
    }
    QFile::setPermissions(shared.filePath("ro.sqlite"), QFileDevice::ReadOwner | QFileDevice::ReadOther);
    QDir(shared.path()).mkdir("out");
    ASSERT_TRUE(giveAway(shared.filePath("out")));

    const struct {
        QString url;
        QString says;
        bool asUser;
    } cases[] = {
        {"sqlite:" + QDir::current().absoluteFilePath("newer.sqlite"), "схема версии 99 записана более новой программой", false},
        {"sqlite:" + QDir::current().absoluteFilePath("junk.sqlite"), "хранилище sqlite:", false},
        {QStringLiteral("postgresql://pim@127.0.0.1:%1/readings").arg(freePort()), "хранилище postgresql://pim@127.0.0.1:", false},
        {"sqlite:" + shared.filePath("ro.sqlite"), "хранилище sqlite:", true},
    };
    // The address sanitizer's allocator deadlocks in a pimctl started as
    // another user through runuser and faketime; the shipped build runs the
    // read-only case, the instrumented one the rest.
#if defined(__SANITIZE_ADDRESS__)
    const bool instrumented = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    const bool instrumented = true;
#else
    const bool instrumented = false;
#endif
#else
    const bool instrumented = false;
#endif
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.url));
        if (c.asUser && instrumented)
            continue;
        Sim sim;
        ASSERT_TRUE(sim.start(229, 6, {"--udp", "0", "--clock", "2026-03-15 12:00", "--clock-stopped", "--archive-start", kStart}));
        const QString out = c.asUser ? shared.filePath("out") : QDir::current().absoluteFilePath(QStringLiteral("out%1").arg(++n));
        const QString list = writeList("list.txt", {"x;udp:" + sim.port() + ";;"});
        QFile::setPermissions(list, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        QStringList args{"--json", "batch", list, "--out", out, "--store", c.url};
        CtlRun r;
        if (c.asUser) {
            // The list where the user can read it.
            QFile::copy(list, shared.filePath("list.txt"));
            QFile::setPermissions(shared.filePath("list.txt"), QFileDevice::ReadOwner | QFileDevice::ReadOther);
            args[2] = shared.filePath("list.txt");
            // A copy of pimctl the user can reach whatever folder the build is in.
            const QString exe = shared.filePath("pimctl");
            ASSERT_TRUE(QFile::exists(exe) || QFile::copy(QDir(binDir()).filePath("pimctl"), exe));
            QProcess p;
            p.setWorkingDirectory(shared.path());
            const QStringList cmd = unprivileged() + pimtest::atClock("2026-03-15 12:00")
                + QStringList{exe, "--trace", out} + args;
            p.start(cmd.first(), cmd.mid(1));
            ASSERT_TRUE(p.waitForFinished(120000));
            r.code = p.exitCode();
            r.out = p.readAllStandardOutput();
            r.err = QString::fromUtf8(p.readAllStandardError());
        } else {
            r = pimtest::pimctlAt("2026-03-15 12:00", args);
        }
        EXPECT_EQ(r.code, 1) << qPrintable(r.err);
        EXPECT_TRUE(r.err.contains(c.says)) << qPrintable(r.err);
        EXPECT_TRUE(json(r)["store"].toObject()["error"].toString().contains(c.says)) << r.out.constData();
        EXPECT_EQ(archiveFiles(out), 4) << qPrintable(r.err);
    }
    // The newer store is left as it was.
    pim::ReadingStore check;
    EXPECT_FALSE(check.open(QStringLiteral("sqlite:newer.sqlite"), &why));

    // A question to a mistyped store path is an error, not an empty answer
    // from a store made on the spot.
    const QString missing = QDir::current().absoluteFilePath("missing.sqlite");
    const CtlRun q = pimtest::pimctl({"--json", "store", "calculators", "--store", "sqlite:" + missing});
    EXPECT_EQ(q.code, 1) << qPrintable(q.err);
    EXPECT_TRUE(q.err.contains("нет такого файла")) << qPrintable(q.err);
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(E2eStore, TwoBatchesIntoOnePostgreSqlAnswerAsSqliteDoes)
{
    PgServer pg;
    QString why;
    ASSERT_TRUE(pg.start(why)) << qPrintable(why);

    const QString clock = "2026-03-15 12:00";
    Night a, b, c;
    ASSERT_TRUE(a.start(229, 11, clock, "a"));
    ASSERT_TRUE(b.start(230, 12, clock, "b"));
    ASSERT_TRUE(c.start(235, 13, clock, "c"));
    const QString east = writeList("east.txt", {"восток;udp:" + a.sim.port() + ";;"});
    const QString west = writeList("west.txt", {"запад 1;udp:" + b.sim.port() + ";;", "запад 2;udp:" + c.sim.port() + ";;"});
    const QString both = writeList("both.txt", {"восток;udp:" + a.sim.port() + ";;", "запад 1;udp:" + b.sim.port() + ";;",
                                                "запад 2;udp:" + c.sim.port() + ";;"});

    // Two machines' nightly runs at the same time into one server.
    auto p1 = startCtlAt(clock, {"--json", "batch", east, "--out", "east", "--store", pg.url()});
    auto p2 = startCtlAt(clock, {"--json", "batch", west, "--out", "west", "--store", pg.url()});
    ASSERT_TRUE(p1->waitForFinished(120000));
    ASSERT_TRUE(p2->waitForFinished(120000));
    EXPECT_EQ(p1->exitCode(), 0) << p1->readAllStandardError().constData();
    EXPECT_EQ(p2->exitCode(), 0) << p2->readAllStandardError().constData();

    // The same calculators at the same moment into SQLite.
    const QString lite = "sqlite:" + QDir::current().absoluteFilePath("lite.sqlite");
    const CtlRun r = pimtest::pimctlAt(clock, {"--json", "batch", both, "--out", "lite", "--store", lite});
    ASSERT_EQ(r.code, 0) << qPrintable(r.err);

    const QStringList query{"--json", "store", "consumption", "--from", "2026-03-01", "--to", "2026-03-14", "--store"};
    const CtlRun fromPg = pimtest::pimctl(query + QStringList{pg.url()});
    const CtlRun fromLite = pimtest::pimctl(query + QStringList{lite});
    ASSERT_EQ(fromPg.code, 0) << qPrintable(fromPg.err);
    ASSERT_EQ(fromLite.code, 0) << qPrintable(fromLite.err);
    const QJsonArray rows = json(fromPg)["calculators"].toArray();
    EXPECT_EQ(rows.size(), 2 + 1 + 1) << fromPg.out.constData(); // 229 two systems, 230 and 235 one each
    EXPECT_EQ(rows, json(fromLite)["calculators"].toArray()) << fromPg.out.constData() << fromLite.out.constData();
    for (const QJsonValue &v : rows)
        EXPECT_EQ(v.toObject()["days"].toInt(), 14);

    // A server that refuses the user: a clear error, the files written.
    const QString refused = QStringLiteral("postgresql://nosuchuser@127.0.0.1:%1/postgres").arg(pg.port());
    const CtlRun no = pimtest::pimctlAt(clock, {"--json", "batch", east, "--out", "refused", "--store", refused});
    EXPECT_EQ(no.code, 1);
    EXPECT_TRUE(no.err.contains("хранилище postgresql://nosuchuser@127.0.0.1:")) << qPrintable(no.err);
    EXPECT_EQ(archiveFiles("refused"), 4);
}

TEST(E2eStore, ArchiveAndStateIntoTheStore)
{
    const QString url = "sqlite:" + QDir::current().absoluteFilePath("readings.sqlite");
    QString link;
    const auto at = [&](const QString &clock, const QString &tag, const QStringList &args, int &requests) {
        Night n;
        EXPECT_TRUE(n.start(230, 8, clock, tag)) << qPrintable(n.sim.error());
        link = "udp:" + n.sim.port();
        const CtlRun r = pimtest::pimctlAt(clock, QStringList{"--json", "--udp", n.sim.port()} + args + QStringList{"--store", url});
        requests = n.recordRequests();
        return r;
    };
    int requests = 0;
    const CtlRun whole = at("2026-03-15 12:00", "1", {"archive", "--kind", "hourly"}, requests);
    ASSERT_EQ(whole.code, 0) << qPrintable(whole.err);
    EXPECT_EQ(json(whole)["store"].toObject()["new"].toInt(), 23 * 24 + 13);
    // Eighteen hours later: those hours and the current one of the last read.
    const CtlRun since = at("2026-03-16 06:00", "2", {"archive", "--kind", "hourly", "--since-store"}, requests);
    ASSERT_EQ(since.code, 0) << qPrintable(since.err);
    EXPECT_EQ(requests, 19);
    EXPECT_EQ(json(since)["store"].toObject()["new"].toInt(), 19);
    EXPECT_EQ(json(since)["rows"].toArray().size(), 19);
    // What was read, not the whole-archive range chosen.
    EXPECT_EQ(json(since)["status"].toString(), QStringLiteral("архив прочитан от 15.03.2026 г. до 16.03.2026 г."));
    const CtlRun state = at("2026-03-16 06:00", "3", {"state"}, requests);
    ASSERT_EQ(state.code, 0) << qPrintable(state.err);
    EXPECT_EQ(count(url, "SELECT COUNT(*) FROM states WHERE type = 230 AND number = 8"), 1);
    EXPECT_EQ(count(url, "SELECT COUNT(*) FROM reads WHERE kind = 'state'"), 1);
    // The link in the form a batch list gives it, its port too.
    const CtlRun overview = pimtest::pimctl({"--json", "store", "calculators", "--store", url});
    EXPECT_EQ(json(overview)["calculators"].toArray()[0].toObject()["link"].toString(), link) << overview.out.constData();
}
