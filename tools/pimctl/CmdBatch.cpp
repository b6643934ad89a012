// pimctl batch: many calculators from a list, each read in its own process
// (its own device session and link), calculators on different links at the
// same time and those sharing a link one after another, so that a link
// never carries two exchanges at once. The archives are stored as the
// window stores them, in the device folders below DIR.

#include "CtlCli.h"
#include "CtlCommands.h"
#include "CtlBatchList.h"

#include "base/DataPath.h"
#include "base/TextFile.h"
#include "devices/Registry.h"
#include "links/PhoneBook.h"
#include "workflows/ArchiveFiles.h"
#include "workflows/ArchiveRange.h"
#include "workflows/ArchiveReading.h"
#include "workflows/ArchiveView.h"
#include "workflows/LinkRoad.h"
#include "workflows/StateFile.h"
#include "workflows/StateReading.h"

#include <CLI/CLI.hpp>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cstdio>
#include <memory>

using namespace pim;

namespace pimctl {

namespace {

const QString kOk = QStringLiteral("ok");
const QString kFailed = QStringLiteral("failed");

struct Kinds {
    bool state = false, daily = false, hourly = false;
};

bool parseKinds(const QString &s, Kinds &k, QString &why)
{
    const QStringList words = s.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        why = QStringLiteral("--kinds names nothing");
        return false;
    }
    for (const QString &w : words) {
        const QString t = w.trimmed();
        if (t == QLatin1String("state"))
            k.state = true;
        else if (t == QLatin1String("daily"))
            k.daily = true;
        else if (t == QLatin1String("hourly"))
            k.hourly = true;
        else {
            why = QStringLiteral("--kinds: unknown kind %1 (state, daily, hourly)").arg(t);
            return false;
        }
    }
    return true;
}

// A worker's line on stdout: a step ("step\t...") or the result (JSON).
void workerStep(const QString &text)
{
    const QByteArray b = "step\t" + text.toUtf8() + '\n';
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    std::fflush(stdout);
}

class CmdBatch final : public CtlCommand {
public:
    using CtlCommand::CtlCommand;

    void add(CLI::App &root) override
    {
        CLI::App *b = addCommand(
            root, "batch", "batch LIST [--out DIR] [--kinds state,daily,hourly] [--range R] [--parallel N]",
            "reads every calculator of LIST (lines name;link;type;number, link a serial port, udp:HOST:PORT or "
            "dial:ENTRY; type and number empty to ask the device; UTF-8 or Windows-1251; # starts a comment): "
            "the state appended to состояние.csv and the archives stored as the window stores them, with a CSV "
            "each, in ДАННЫЕ/АРХИВЫ/<model>/<number>/ below DIR; then a summary on stdout and in DIR/summary.csv. "
            "A failed calculator does not stop the others. Exit 0 when every calculator succeeded, 1 otherwise, "
            "2 for a malformed LIST");
        b->add_option("list", m_batchList, "the list of calculators")->required()->type_name("LIST");
        b->add_option_function<std::string>(
             "--out",
             [this](const std::string &v) {
                 m_batchOut = v;
                 m_batchOutGiven = true;
             },
             "the folder of the files (the program's data folder)")
            ->type_name("DIR");
        b->add_option("--kinds", m_batchKinds, "what to read (state,daily,hourly)")->type_name("KINDS");
        b->add_option("--range", m_batchRange, "the range choice of the archive page (all)")
            ->type_name("day|week|...|all")
            ->check(rangeName());
        b->add_option("--parallel", m_batchParallel, "calculators read at once (one per distinct link)")
            ->type_name("N")
            ->check(CLI::Range(0, 1000));
        b->add_option("--only", m_batchOnly,
                      "reads line N alone in this process and writes its steps and a JSON result to stdout (what each "
                      "calculator of a batch runs)")
            ->type_name("N")
            ->check(CLI::Range(1, 1000000));
        ctx.store.addOptions(b, false, true); // the reading store
    }

    int run() override
    {
        const QString listPath = QString::fromStdString(m_batchList);
        QByteArray bytes;
        QString err;
        if (!readFileBytes(listPath, bytes, &err))
            return ctx.usage(listPath + QStringLiteral(": ") + err);
        Kinds kinds;
        if (!parseKinds(QString::fromStdString(m_batchKinds), kinds, err))
            return ctx.usage(err);
        if (m_batchOutGiven && m_batchOut.empty())
            return ctx.usage(QStringLiteral("--out names no folder"));

        // Every line is checked before any calculator is read: a list with a
        // typing mistake reads nothing.
        std::vector<BatchLine> lines;
        if (!parseBatchList(bytes, listPath, lines, err))
            return ctx.usage(err);

        // The phone book is the program's own, wherever --out puts the data.
        ctx.link.phoneBook = PhoneBook::defaultPath();
        QString dir = QString::fromStdString(m_batchOut);
        if (!dir.isEmpty()) {
            if (!QDir().mkpath(dir))
                return ctx.fail(QStringLiteral("НЕ МОГУ СОЗДАТЬ ДИР ") + dir);
            dir = QFileInfo(dir).absoluteFilePath();
            setProgramFolder(dir);
            // The traces follow the data, unless --trace named their folder.
            if (ctx.link.traceDir.isEmpty())
                setTraceFolder(CtlContext::defaultTraceFolder());
        } else {
            dir = programFolder();
        }
        // Every calculator's files and the summary go below DIR: a folder that
        // cannot take a file is said before the first call, not after the
        // last one.
        if (m_batchOnly <= 0) {
            QDir().mkpath(dir);
            QTemporaryFile probe(dir + QStringLiteral("/.pimctl-probe-XXXXXX"));
            if (!probe.open())
                return ctx.fail(QStringLiteral("НЕ МОГУ ПИСАТЬ В ДИР ") + dir + QStringLiteral(": ") + probe.errorString());
        }

        if (m_batchOnly > 0) {
            for (const BatchLine &line : lines) {
                if (line.lineNo != m_batchOnly)
                    continue;
                ctx.ui.setProgress(false, false);
                QJsonObject result;
                const int rc = batchOne(line, result);
                const QByteArray b = QJsonDocument(result).toJson(QJsonDocument::Compact) + '\n';
                std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
                std::fflush(stdout);
                return rc;
            }
            return ctx.usage(QStringLiteral("%1: line %2 holds no calculator").arg(listPath).arg(m_batchOnly));
        }

        PhoneBook book = PhoneBook::defaults();
        if (QFileInfo::exists(ctx.link.phoneBook))
            book.load(ctx.link.phoneBook);
        for (BatchLine &line : lines) {
            PhoneEntry e;
            if (!line.dialEntry.isEmpty() && book.find(line.dialEntry, &e)) {
                // An entry whose dial the modem would take as commands is a
                // mistake of the list's book: nothing is read.
                if (const QString refused = book.refusal(line.dialEntry); !refused.isEmpty())
                    return ctx.usage(QStringLiteral("%1:%2: %3").arg(listPath).arg(line.lineNo).arg(refused));
                line.modemPort = e.port.trimmed();
            }
        }
        // The calculators sharing a link take turns; different links are
        // read side by side.
        std::vector<QString> keys;
        for (const BatchLine &line : lines)
            keys.push_back(line.linkKey());
        BatchSchedule schedule(keys, m_batchParallel);

        static const QStringList parities{"none", "odd", "even", "mark", "space"};
        static const QStringList stops{"1", "1.5", "2"};
        const QStringList common = QStringList{QStringLiteral("--out"), dir,
                                 QStringLiteral("--kinds"), QString::fromStdString(m_batchKinds),
                                 QStringLiteral("--range"), QString::fromStdString(m_batchRange),
                                 QStringLiteral("--timeout"), QString::number(ctx.link.timeout),
                                 QStringLiteral("--baud"), QString::number(ctx.link.baud),
                                 QStringLiteral("--parity"), parities.value(ctx.link.parity),
                                 QStringLiteral("--data-bits"), QString::number(ctx.link.dataBits),
                                 QStringLiteral("--stop-bits"), stops.value(ctx.link.stopBits),
                                 QStringLiteral("--trace"), traceFolder(),
                                 QStringLiteral("--quiet")}
            + ctx.store.batchStart(dir); // the reading store, opened once before any calculator
        const QString absList = QFileInfo(listPath).absoluteFilePath();

        std::vector<QJsonObject> results(lines.size());
        std::vector<bool> done(lines.size(), false);
        QEventLoop loop;
        QTextStream errOut(stderr);
        std::vector<std::unique_ptr<QProcess>> procs;

        std::function<void(size_t)> finished;
        auto startLine = [&](size_t index) {
            const BatchLine &line = lines[index];
            auto proc = std::make_unique<QProcess>();
            QProcess *p = proc.get();
            procs.push_back(std::move(proc));
            auto buffer = std::make_shared<QByteArray>();
            auto errBuffer = std::make_shared<QByteArray>();
            QObject::connect(p, &QProcess::readyReadStandardOutput, p, [&, p, index, buffer] {
                buffer->append(p->readAllStandardOutput());
                int nl;
                while ((nl = int(buffer->indexOf('\n'))) >= 0) {
                    const QString l = QString::fromUtf8(buffer->left(nl));
                    buffer->remove(0, nl + 1);
                    if (l.startsWith(QLatin1String("step\t"))) {
                        if (!ctx.quiet)
                            errOut << lines[index].name << ": " << l.mid(5) << Qt::endl;
                    } else if (l.startsWith(QLatin1Char('{'))) {
                        results[index] = QJsonDocument::fromJson(l.toUtf8()).object();
                    }
                }
            });
            QObject::connect(p, &QProcess::readyReadStandardError, p,
                             [p, errBuffer] { errBuffer->append(p->readAllStandardError()); });
            QObject::connect(p, &QProcess::finished, p, [&, p, index, errBuffer](int code, QProcess::ExitStatus st) {
                QJsonObject &r = results[index];
                if (r.isEmpty()) {
                    // No result: the worker died; its last words say why.
                    errBuffer->append(p->readAllStandardError());
                    const QStringList errLines = QString::fromUtf8(*errBuffer).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                    r[QStringLiteral("name")] = lines[index].name;
                    r[QStringLiteral("type")] = lines[index].type;
                    r[QStringLiteral("number")] = lines[index].number;
                    r[QStringLiteral("status")] = kFailed;
                    r[QStringLiteral("text")] = st == QProcess::CrashExit
                        ? QStringLiteral("чтение прервано")
                        : (errLines.isEmpty() ? QStringLiteral("код выхода %1").arg(code) : errLines.last());
                    r[QStringLiteral("files")] = QJsonArray();
                }
                if (r[QStringLiteral("status")].toString() != kOk)
                    errOut << lines[index].name << ": ошибка: " << r[QStringLiteral("text")].toString() << Qt::endl;
                done[index] = true;
                finished(index);
            });
            // A worker that cannot be started never finishes: said here.
            QObject::connect(p, &QProcess::errorOccurred, p, [&, p, index](QProcess::ProcessError e) {
                if (e != QProcess::FailedToStart)
                    return;
                QJsonObject &r = results[index];
                r[QStringLiteral("name")] = lines[index].name;
                r[QStringLiteral("type")] = lines[index].type;
                r[QStringLiteral("number")] = lines[index].number;
                r[QStringLiteral("status")] = kFailed;
                r[QStringLiteral("text")] = p->errorString();
                r[QStringLiteral("files")] = QJsonArray();
                errOut << lines[index].name << ": ошибка: " << p->errorString() << Qt::endl;
                done[index] = true;
                finished(index);
            });
            QStringList args{QStringLiteral("batch"), absList, QStringLiteral("--only"), QString::number(line.lineNo)};
            p->start(QCoreApplication::applicationFilePath(), args + common);
        };
        // The next calculator of the link that just finished, or of the next
        // link waiting for a place.
        finished = [&](size_t index) {
            if (const auto next = schedule.finished(index))
                startLine(*next);
            if (schedule.running() == 0)
                loop.quit();
        };
        ctx.interrupts.onSignal = [&](int) {
            schedule.stop();
            for (const auto &p : procs)
                if (p->state() != QProcess::NotRunning)
                    p->terminate();
        };
        for (const size_t index : schedule.start())
            startLine(index);
        if (schedule.running() > 0)
            loop.exec();

        // The summary in the list's order; calculators never started (a signal)
        // are said as such.
        QJsonArray devices;
        QStringList csv{QStringLiteral("имя;тип;номер;итог;текст;файлы")};
        QString table;
        bool allOk = true;
        for (size_t i = 0; i < lines.size(); ++i) {
            QJsonObject r = results[i];
            if (!done[i] || r.isEmpty()) {
                r[QStringLiteral("name")] = lines[i].name;
                r[QStringLiteral("type")] = lines[i].type;
                r[QStringLiteral("number")] = lines[i].number;
                r[QStringLiteral("status")] = kFailed;
                r[QStringLiteral("text")] = CtlContext::interruptedText();
                r[QStringLiteral("files")] = QJsonArray();
            }
            const bool ok = r[QStringLiteral("status")].toString() == kOk;
            allOk = allOk && ok;
            devices.append(r);
            QStringList files;
            for (const QJsonValue &f : r[QStringLiteral("files")].toArray())
                files << f.toString();
            const QString type = r[QStringLiteral("type")].toInt(-1) >= 0 ? QString::number(r[QStringLiteral("type")].toInt()) : QString();
            const QString number =
                r[QStringLiteral("number")].toInt(-1) >= 0 ? QString::number(r[QStringLiteral("number")].toInt()) : QString();
            csv << QStringList{csvCell(lines[i].name), type, number, r[QStringLiteral("status")].toString(),
                               csvCell(r[QStringLiteral("text")].toString()), csvCell(files.join(QLatin1Char(' ')))}
                       .join(QLatin1Char(';'));
            table += lines[i].name + QLatin1Char('\t') + type + QLatin1Char('\t') + number + QLatin1Char('\t')
                + r[QStringLiteral("status")].toString() + QLatin1Char('\t') + r[QStringLiteral("text")].toString()
                + QLatin1Char('\n');
            for (const QString &f : files)
                table += QStringLiteral("  ") + f + QLatin1Char('\n');
        }
        QString csvError;
        const QString summary = dir + QStringLiteral("/summary.csv");
        const bool csvOk = writeLines(summary, csv, &csvError);
        QJsonObject o;
        o[QStringLiteral("devices")] = devices;
        QString storeError;
        const bool storeOk = ctx.store.batchEnd(o, storeError); // the reading store
        const bool printed = ctx.print(o, table);
        if (!storeOk)
            ctx.ui.note(storeError);
        if (!csvOk) {
            ctx.ui.note(QStringLiteral("файл ") + summary + QStringLiteral(": ") + csvError);
            return Failed;
        }
        if (CtlSignals::received())
            return ctx.interrupted();
        return printed && allOk && storeOk ? Done : Failed;
    }

    // One calculator, in this process: identity, state and archives as --kinds

private:
    // One calculator, in this process: identity, state and archives as --kinds
    // names them. `result` is the summary's entry.
    int batchOne(const BatchLine &line, QJsonObject &result)
    {
        QJsonArray files;
        result[QStringLiteral("name")] = line.name;
        result[QStringLiteral("type")] = line.type;
        result[QStringLiteral("number")] = line.number;
        const auto finish = [&](bool ok, QString text) {
            ok = ctx.store.finish(ok, text, result); // the reading store: the calculator in one transaction
            result[QStringLiteral("type")] = ctx.session.type() >= 0 ? ctx.session.type() : line.type;
            result[QStringLiteral("number")] = ctx.session.number() >= 0 ? ctx.session.number() : line.number;
            result[QStringLiteral("status")] = ok ? kOk : kFailed;
            result[QStringLiteral("text")] = text;
            result[QStringLiteral("files")] = files;
            return ok ? Done : Failed;
        };
        const auto failure = [&] {
            return ctx.ui.lastFailure().isEmpty() ? QStringLiteral("НЕТ СВЯЗИ") : CtlUi::terminalText(ctx.ui.lastFailure());
        };

        Kinds kinds;
        QString why;
        parseKinds(QString::fromStdString(m_batchKinds), kinds, why);

        // A phone-book entry gives the modem's port and the number to dial; the
        // call is hung up when this worker ends, as after any command.
        ctx.link.entry = line.dialEntry;
        ctx.link.dialNumber.clear();
        ctx.link.port = line.port;
        ctx.link.udpHost = line.udpHost;
        ctx.link.udpPort = line.udpPort;
        ctx.link.imitation = -1;
        ctx.link.typeSet = ctx.link.numberSet = line.type >= 0;
        ctx.link.type = line.type;
        ctx.link.number = line.number;
        workerStep(QStringLiteral("связь ") + line.link);
        if (!ctx.setupLink(why))
            return finish(false, ctx.linkFailed ? (ctx.linkError.isEmpty() ? QStringLiteral("НЕТ СВЯЗИ") : ctx.linkError) : why);
        workerStep(QStringLiteral("опознание"));
        if (!ctx.identityKnown())
            return finish(false, failure());
        const int type = ctx.session.type();
        const int number = ctx.session.number();
        const TypeInfo *info = typeInfo(type);
        if (!info)
            return finish(false, QStringLiteral("НЕСОВПАДЕНИЕ ТИПА УСТРОЙСТВА"));
        workerStep(ModelName(type) + QStringLiteral(" № ") + QString::number(number));
        ctx.store.begin(line.name, line.link, ctx.session, true); // the reading store: what it holds
        const QString folder = ArchiveFiles::deviceFolder(type, number);

        QStringList problems;
        if (kinds.state) {
            workerStep(QStringLiteral("состояние"));
            StateReading reading(*ctx.road, ctx.ui, ctx.session);
            const StateReading::Result r = reading.read(0);
            if (!r.ok)
                return finish(false, failure());
            ctx.store.addState(ctx.session);
            // The device folder once something is read: a calculator that never
            // answered leaves no empty folder behind.
            const QStringList notMade = ArchiveFiles::makeDeviceFolder(type, number);
            if (!notMade.isEmpty())
                return finish(false, notMade.join(QStringLiteral("; ")));
            const QString when = QDateTime::currentDateTime().toString(Qt::ISODate);
            for (int s = 0; s < qMax(1, info->systems); ++s) {
                const QList<QStringList> grid = StateFile::gridRows(ctx.session.module()->state(), s);
                QStringList names{QStringLiteral("время")};
                for (int c = 0; c < grid.value(0).size(); ++c)
                    names << (grid[0][c] + QLatin1Char(' ') + grid.value(1).value(c)).simplified();
                const QString path = folder + (s == 0 ? QStringLiteral("/состояние.csv")
                                                      : QStringLiteral("/состояние_система%1.csv").arg(s + 1));
                if (!StateFile::appendCsv(path, names, QStringList{when} + grid.value(2), &why))
                    problems << why;
                else
                    files.append(path);
            }
        }

        const int item = ArchiveRange::itemByName(QString::fromStdString(m_batchRange));
        const QList<int> archiveKinds = QList<int>() << (kinds.daily ? 0 : -1) << (kinds.hourly ? 2 : -1);
        for (const int kind : archiveKinds) {
            if (kind < 0 || !info->hasArchive())
                continue;
            if (CtlSignals::received())
                return finish(false, CtlContext::interruptedText());
            workerStep(kind == 0 ? QStringLiteral("суточный архив") : QStringLiteral("часовой архив"));
            ArchiveRange range;
            const ArchiveRange::Outcome o = range.choose(item, QDate::currentDate(), kind, type);
            if (!o.statusFail.isEmpty())
                return finish(false, o.statusFail);
            ArchiveReading reader(*ctx.road, ctx.ui, range, ctx.session);
            ctx.reader = &reader;
            ctx.store.prepareReader(reader, kind, ctx.session); // stops at the newest stored record
            const ArchiveReading::Result r = reader.read(kind);
            ctx.reader = nullptr;
            ctx.store.addArchive(kind, ctx.session, r.missing, r.status, true);
            ArchiveView view(ctx.ui, range, ctx.session);
            const QDateTime now = QDateTime::currentDateTime();
            // Whatever was read is stored, also from a read that failed half
            // way; the failure is still the calculator's result.
            for (int t = 0; t < info->arhTabs.size(); ++t) {
                if (info->arhTabs[t].kind != kind)
                    continue;
                const ArchiveView::Grid g = view.build(type, t);
                if (!g.ok || g.records == 0)
                    continue;
                // A name of its own: a run earlier in the same hour made
                // the same proposal, and its file (perhaps the whole ring,
                // where this read holds only what is new) stays.
                const QString proposed = view.proposedPath(type, number, t, now);
                const QString path = ArchiveFiles::unusedPath(proposed);
                if (path.isEmpty()) {
                    problems << QStringLiteral("файл ") + proposed + QStringLiteral(": нет свободного имени");
                    continue;
                }
                const ArchiveView::Saved s = view.save(type, number, t, path);
                if (!s.ok) {
                    problems << QStringLiteral("файл ") + path + QStringLiteral(": ") + s.error;
                    continue;
                }
                files.append(path);
                files.append(ArchiveFiles::companionName(path));
                const QString csv = path.left(path.size() - QFileInfo(path).suffix().size()) + QStringLiteral("csv");
                const QString e = view.saveCsv(type, g, csv);
                if (!e.isEmpty())
                    problems << QStringLiteral("файл ") + csv + QStringLiteral(": ") + e;
                else
                    files.append(csv);
            }
            if (CtlSignals::received())
                return finish(false, CtlContext::interruptedText());
            if (!r.ran || r.linkLost || r.failed)
                return finish(false, r.ran ? r.status : failure());
            if (r.partial())
                problems << QStringLiteral("архив неполный: ") + r.status;
        }
        if (!problems.isEmpty())
            return finish(false, problems.join(QStringLiteral("; ")));
        workerStep(QStringLiteral("готово"));
        return finish(true, QStringLiteral("готово"));
    }

    std::string m_batchList, m_batchOut, m_batchKinds = "state,daily,hourly", m_batchRange = "all";
    bool m_batchOutGiven = false; // --out was given, even empty
    int m_batchParallel = 0; // 0: one per distinct link
    int m_batchOnly = 0;     // a worker: reads this line alone
};

} // namespace

std::unique_ptr<CtlCommand> makeBatchCommand(CtlContext &ctx)
{
    return std::make_unique<CmdBatch>(ctx);
}

} // namespace pimctl
