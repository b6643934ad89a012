// bench_pipeline: what the archive costs once its bytes have arrived. The
// whole rings of a simulated type 238 (4,401 daily and 3,601 hourly
// replies, taken from the simulator's device model in ring order, so the
// newest record is not first) go through what a read and the archive page
// do with them:
//   - decode: every reply checked and decoded into a record;
//   - order: the records sorted newest first;
//   - build: the cumulative and the differential archive of each kind;
//   - rows: the text rows of each of these four views for system 1, as the
//     page shows one system at a time, and the same for system 2;
//   - cells: those rows cut into the cells of the grid's columns, as the
//     page and pimctl show them (ArchiveView).
// Prints the median time of each step over the rounds, the cost per record
// and row, and the whole of it for both systems (the goal is under 50 ms).
// Each time is given as the wall clock saw it and as the CPU time of this
// thread: on a machine shared with other work the wall clock counts the
// waits for a core too, the CPU time does not.
// Not a test: it prints ratios and never fails on time.
//
//   bench_pipeline [rounds = 15]

#include "SimDevice.h"

#include "devices/ArhCodec.h"
#include "devices/DeviceModule.h"
#include "devices/DeviceSession.h"
#include "protocol/Fields.h"
#include "protocol/Frame.h"
#include "workflows/ArchiveView.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace pim;

namespace {

constexpr int kType = 238;
constexpr int kNumber = 0x1234;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The replies of one ring, slot 0 first: as the ring lies in the device,
// which after a wrap is not newest first.
QList<Tab> ring(pimsim::SimDevice &dev, const Identity &id, int depth, bool daily)
{
    QList<Tab> out;
    out.reserve(depth);
    for (int slot = 0; slot < depth; ++slot) {
        const Tab data{slot & 0xFF, (slot >> 8) + (daily ? 0x80 : 0)};
        out.append(Tab::fromBytes(dev.handle(SQ(id, Q_Arhiv, data).bytes())));
    }
    return out;
}

// Wall and CPU time since start() or the last lap(), in milliseconds.
class Clock {
public:
    void start()
    {
        m_wall.start();
        m_cpu = cpuNs();
    }
    struct Lap {
        double wall = 0, cpu = 0;
    };
    Lap lap()
    {
        const qint64 c = cpuNs();
        Lap l{m_wall.nsecsElapsed() / 1e6, (c - m_cpu) / 1e6};
        m_wall.start();
        m_cpu = c;
        return l;
    }

private:
    static qint64 cpuNs()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    QElapsedTimer m_wall;
    qint64 m_cpu = 0;
};

// The medians of one step over the rounds.
struct Step {
    std::vector<double> wall, cpu;
    void add(const Clock::Lap &l)
    {
        wall.push_back(l.wall);
        cpu.push_back(l.cpu);
    }
    double wallMs() const { return median(wall); }
    double cpuMs() const { return median(cpu); }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 15;

    pimsim::DeviceOptions o;
    o.type = kType;
    o.number = kNumber;
    const QDateTime now(QDate(2026, 12, 10), QTime(12, 30));
    pimsim::SimDevice dev(o, [now] { return now; });
    const Identity id{kType, kNumber};
    const QList<Tab> daily = ring(dev, id, 4401, true);
    const QList<Tab> hourly = ring(dev, id, 3601, false);

    DeviceSession session;
    session.setIdentity(kType, kNumber);
    ArhCodec *codec = session.module() ? session.module()->arh() : nullptr;
    if (!codec) {
        std::fprintf(stderr, "bench_pipeline: no archive codec for type %d\n", kType);
        return 1;
    }

    Step decodeStep, orderStep, buildStep, rowsStep, otherStep, cellsStep, allStep, withCellsStep;
    qsizetype rows = 0, otherRows = 0, cells = 0;
    for (int round = 0; round < rounds; ++round) {
        Clock t, whole;
        whole.start();
        t.start();
        QList<ArhRec> d, h;
        d.reserve(daily.size());
        h.reserve(hourly.size());
        for (const QList<Tab> *src : {&daily, &hourly}) {
            QList<ArhRec> &dst = src == &daily ? d : h;
            for (const Tab &reply : *src) {
                ArhRec rec = codec->emptyRecord();
                if (!codec->DecArh(reply, rec, id).isEmpty()) {
                    std::fprintf(stderr, "bench_pipeline: a reply of the simulator was refused\n");
                    return 1;
                }
                dst.append(rec);
            }
        }
        decodeStep.add(t.lap());

        codec->SortArh(d);
        codec->SortArh(h);
        orderStep.add(t.lap());

        rows = otherRows = cells = 0;
        // Each view is built, then its rows made for system 1 (what the
        // page shows first), then for system 2; the cells of both are timed
        // apart.
        Clock::Lap build, sys1, sys2, grid;
        auto addTo = [](Clock::Lap &sum, const Clock::Lap &l) {
            sum.wall += l.wall;
            sum.cpu += l.cpu;
        };
        const QList<int> dailyColumns = codec->columnMap(ArhDaily), hourlyColumns = codec->columnMap(ArhHourly);
        for (int kind : {ArhDaily, ArhDailyDiff, ArhHourly, ArhHourlyDiff}) {
            codec->BuildArh(arhKindIsDaily(kind) ? d : h, kind, QDate(), QDate(), true);
            addTo(build, t.lap());
            const QStringList first = codec->viewRows(kind, 0);
            rows += first.size();
            addTo(sys1, t.lap());
            QList<QStringList> others;
            for (int sys = 1; sys < codec->halves(); ++sys) {
                others << codec->viewRows(kind, sys);
                otherRows += others.last().size();
            }
            addTo(sys2, t.lap());
            const QList<int> &columns = arhKindIsDaily(kind) ? dailyColumns : hourlyColumns;
            cells += ArchiveView::pick(first, columns).size() * columns.size();
            for (const QStringList &other : others)
                cells += ArchiveView::pick(other, columns).size() * columns.size();
            addTo(grid, t.lap());
        }
        buildStep.add(build);
        rowsStep.add(sys1);
        otherStep.add(sys2);
        cellsStep.add(grid);
        const Clock::Lap all = whole.lap();
        withCellsStep.add(all);
        allStep.add({all.wall - grid.wall, all.cpu - grid.cpu});
    }

    const int records = int(daily.size() + hourly.size());
    std::printf("type %d: %d daily + %d hourly records, median of %d rounds, wall clock (CPU time)\n", kType,
                int(daily.size()), int(hourly.size()), rounds);
    std::printf("  decode   %8.2f ms (%7.2f ms)  %.2f us a record\n", decodeStep.wallMs(), decodeStep.cpuMs(),
                decodeStep.cpuMs() * 1000 / records);
    std::printf("  order    %8.2f ms (%7.2f ms)\n", orderStep.wallMs(), orderStep.cpuMs());
    std::printf("  build    %8.2f ms (%7.2f ms)  cumulative and differential, daily and hourly\n",
                buildStep.wallMs(), buildStep.cpuMs());
    std::printf("  rows 1   %8.2f ms (%7.2f ms)  system 1 of the 4 views, %lld rows: %.2f us a row\n",
                rowsStep.wallMs(), rowsStep.cpuMs(), (long long)rows, rows ? rowsStep.cpuMs() * 1000 / rows : 0.0);
    if (otherRows > 0)
        std::printf("  rows 2   %8.2f ms (%7.2f ms)  system 2 of the 4 views, %lld rows: %.2f us a row\n",
                    otherStep.wallMs(), otherStep.cpuMs(), (long long)otherRows,
                    otherStep.cpuMs() * 1000 / otherRows);
    const double wall = allStep.wallMs(), cpu = allStep.cpuMs();
    std::printf("  all      %8.2f ms (%7.2f ms)  both systems' 4 views: goal under 50 ms, %.2f of it (CPU %.2f)\n",
                wall, cpu, wall / 50.0, cpu / 50.0);
    std::printf("  cells    %8.2f ms (%7.2f ms)  the rows of both systems cut into %lld grid cells\n",
                cellsStep.wallMs(), cellsStep.cpuMs(), (long long)cells);
    std::printf("  all with cells %8.2f ms (%7.2f ms)\n", withCellsStep.wallMs(), withCellsStep.cpuMs());
    return 0;
}
