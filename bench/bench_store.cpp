// bench_store: what the reading store saves and costs. A simulated type
// 238 with wrapped rings (4,401 daily and 3,601 hourly records) is read
// unpaced by pimctl batch into an empty SQLite store, then again one
// simulated day later; the record requests of both runs are counted in
// pimsim's transcript (goal for the second: only the new records, at most
// 30). Then the stored records of the first run are timed through the
// store write (a fresh store each round) against the archive pipeline for
// the same records (order, cumulative and differential build of each kind,
// system 1's rows, the file image): the goal is a ratio of at most 1.
// Not a test: it prints figures and never fails on time.
//
//   bench_store [rounds = 5]

#include "support/PimSim.h"

#include "devices/ArhCodec.h"
#include "devices/DeviceModule.h"
#include "store/ReadingStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace pim;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int recordRequests(const QString &transcript)
{
    return int(pimtest::requestCodes(transcript).count(3));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = qMax(1, app.arguments().value(1, QStringLiteral("5")).toInt());
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench_store: no temporary folder\n");
        return 1;
    }
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString url = QStringLiteral("sqlite:") + out + QStringLiteral("/readings.sqlite");

    // One night: the calculator at `clock`, read by a batch that sees the same moment.
    const auto night = [&](const QString &clock, const QString &tag, double &seconds) -> int {
        pimtest::PimSim sim;
        const QString transcript = dir.filePath(QStringLiteral("transcript-%1.txt").arg(tag));
        if (!sim.start(238, 77, {QStringLiteral("--udp"), QStringLiteral("0"), QStringLiteral("--clock"), clock,
                                 QStringLiteral("--clock-stopped"), QStringLiteral("--transcript"), transcript})) {
            std::fprintf(stderr, "bench_store: %s\n", qPrintable(sim.error()));
            return -1;
        }
        QFile list(dir.filePath(QStringLiteral("list.txt")));
        if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return -1;
        list.write(QStringLiteral("котельная;udp:%1;238;77\n").arg(sim.port()).toUtf8());
        list.close();
        QElapsedTimer t;
        t.start();
        const pimtest::CtlRun r = pimtest::pimctlAt(
            clock, {QStringLiteral("--quiet"), QStringLiteral("batch"), list.fileName(), QStringLiteral("--kinds"),
                    QStringLiteral("daily,hourly"), QStringLiteral("--out"), out},
            dir.path());
        seconds = double(t.nsecsElapsed()) / 1e9;
        sim.stop();
        if (r.code != 0) {
            std::fprintf(stderr, "bench_store: the batch exited %d:\n%s\n", r.code, qPrintable(r.err));
            return -1;
        }
        return recordRequests(transcript);
    };
    double firstTime = 0, secondTime = 0;
    const int first = night(QStringLiteral("2026-03-15 12:00"), QStringLiteral("1"), firstTime);
    const int second = night(QStringLiteral("2026-03-16 12:00"), QStringLiteral("2"), secondTime);
    if (first < 0 || second < 0)
        return 1;
    std::printf("type 238, whole rings, unpaced UDP\n");
    std::printf("  first night:  %d record requests, %.2f s\n", first, firstTime);
    std::printf("  a day later:  %d record requests, %.2f s (goal: at most 30)\n", second, secondTime);

    // The records of the first night back from the store, both systems of each.
    ReadingStore store;
    QString why;
    if (!store.open(url, &why)) {
        std::fprintf(stderr, "bench_store: %s\n", qPrintable(why));
        return 1;
    }
    DeviceModule module(ModuleId::U38);
    ArhCodec &codec = *module.arh();
    QList<ArhRec> daily, hourly;
    for (const int kind : {int(ArhDaily), int(ArhHourly)}) {
        QSqlQuery q(store.database());
        q.prepare(QStringLiteral("SELECT system, image FROM archive_records WHERE type = 238 AND number = 77 "
                                 "AND kind = ? ORDER BY day, hour, system"));
        q.addBindValue(storeKindName(kind));
        if (!q.exec())
            return 1;
        ArhRec rec;
        while (q.next()) {
            if (q.value(0).toInt() == 1)
                rec = codec.emptyRecord();
            rec.setHalf(q.value(0).toInt() - 1, q.value(1).toByteArray());
            if (q.value(0).toInt() == 2)
                (kind == ArhDaily ? daily : hourly).append(rec);
        }
    }
    store.close();
    const qsizetype records = daily.size() + hourly.size();

    std::vector<double> pipeline, writes;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        QList<ArhRec> d = daily, h = hourly;
        codec.SortArh(d);
        codec.SortArh(h);
        qsizetype rows = 0, bytes = 0;
        for (const int kind : {int(ArhDaily), int(ArhDailyDiff), int(ArhHourly), int(ArhHourlyDiff)}) {
            codec.BuildArh(arhKindIsDaily(kind) ? d : h, kind, QDate(), QDate(), true);
            rows += codec.viewRows(kind, 0).size();
            bytes += codec.ArhToFile(0).size();
        }
        pipeline.push_back(double(t.nsecsElapsed()) / 1e6);

        const QString path = dir.filePath(QStringLiteral("round%1.sqlite").arg(round));
        ReadingStore fresh;
        if (!fresh.open(QStringLiteral("sqlite:") + path, &why)) {
            std::fprintf(stderr, "bench_store: %s\n", qPrintable(why));
            return 1;
        }
        t.restart();
        CalculatorRead read;
        read.type = 238;
        read.number = 77;
        read.name = QStringLiteral("котельная");
        read.ok = read.answered = true;
        read.readAt = QDateTime::currentDateTime();
        for (const int kind : {int(ArhDaily), int(ArhHourly)}) {
            StoreArchive a;
            a.kind = kind;
            a.records = storeRecords(codec, 2, kind, kind == ArhDaily ? daily : hourly, true);
            read.archives << a;
        }
        QList<StoreKindOutcome> outcome;
        if (!fresh.write(read, outcome, &why)) {
            std::fprintf(stderr, "bench_store: %s\n", qPrintable(why));
            return 1;
        }
        writes.push_back(double(t.nsecsElapsed()) / 1e6);
        (void)rows;
        (void)bytes;
    }
    const double p = median(pipeline), w = median(writes);
    std::printf("  %lld records (two systems each), median of %d rounds:\n", qlonglong(records), rounds);
    std::printf("    archive pipeline (order, four builds, rows, file images): %.1f ms\n", p);
    std::printf("    store write (decoded columns and images, one transaction): %.1f ms\n", w);
    std::printf("    store / pipeline: %.2f (goal at most 1)\n", p > 0 ? w / p : 0.0);
    return 0;
}
