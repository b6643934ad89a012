// poll: the state read again and again, every reading kept in the window's
// state file and/or a CSV file and printed as one line.

#include "CtlCli.h"
#include "CtlCommands.h"
#include "CtlSystems.h"

#include "workflows/LinkRoad.h"
#include "devices/Registry.h"
#include "devices/StateCodec.h"
#include "workflows/StateFile.h"
#include "workflows/StateReading.h"

#include <CLI/CLI.hpp>

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>

#include <limits>

namespace pimctl {

using namespace pim;

namespace {

QString isoTime(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// The state as `pimctl state` prints it.
QJsonObject stateObject(DeviceSession &session)
{
    QList<QStringList> labels, values;
    stateSystems(session, labels, values);
    return systemsJson(session.identity(), labels, values);
}

class CmdPoll final : public CtlCommand {
public:
    using CtlCommand::CtlCommand;

    void add(CLI::App &root) override
    {
        addCommand(root, "poll", "poll --interval S [--count N] [--system 1|2] [--out FILE] [--csv FILE]",
                   "reads the state every S seconds (from the end of one reading to the start of the "
                   "next), one line per reading; a failed reading is said on stderr and tried again at "
                   "the next period; Ctrl+C or SIGTERM ends it");
        intOption(app, "--interval", m_pollInterval, 1, 86400, "S", "seconds between readings")->required();
        intOption(app, "--count", m_pollCount, 1, std::numeric_limits<int>::max(), "N",
                  "readings to make (without it: until a signal ends the run)");
        intOption(app, "--system", m_pollSystem, 1, 2, "1|2", "the heating system whose values the files keep (1)");
        app->add_option("--out", m_pollOut,
                        "the state file of the window: two header rows when created, then one row per reading")
            ->type_name("FILE");
        app->add_option("--csv", m_pollCsv, "a Windows-1251 CSV file with ';' separators and the time of each reading")
            ->type_name("FILE");
    }

    int run() override
    {
        if (!m_pollOut.empty() && !m_pollCsv.empty()
            && QFileInfo(QString::fromStdString(m_pollOut)).absoluteFilePath()
                == QFileInfo(QString::fromStdString(m_pollCsv)).absoluteFilePath())
            return ctx.usage(QStringLiteral("--out and --csv name the same file"));
        // A one-system type has no system 2: said before anything is read when
        // the type is given, else at the first reading, before anything is kept.
        auto noSecondSystem = [this](int type) {
            const TypeInfo *info = typeInfo(type);
            return m_pollSystem == 2 && info && info->systems < 2;
        };
        auto systemUsage = [this](int type) {
            return ctx.usage(ModelName(type) + QStringLiteral(" has no heating system ") + QString::number(m_pollSystem));
        };
        if (ctx.link.typeSet && noSecondSystem(ctx.link.type))
            return systemUsage(ctx.link.type);
        if (const int rc = ctx.openLink(); rc >= 0)
            return rc;
        const QString out = QString::fromStdString(m_pollOut);
        const QString csv = QString::fromStdString(m_pollCsv);
        bool anyFailed = false;
        for (int n = 0; m_pollCount == 0 || n < m_pollCount; ++n) {
            if (n > 0) {
                // The period runs from the end of one reading to the start of
                // the next; a signal ends the wait at once.
                const qint64 until = ctx.waiter.now() + qint64(m_pollInterval) * 1000;
                while (!CtlSignals::received() && !ctx.waiter.interrupted() && ctx.waiter.now() < until)
                    ctx.waiter.wait(int(until - ctx.waiter.now()));
            }
            if (CtlSignals::received())
                break;
            StateReading reading(*ctx.road, ctx.ui, ctx.session);
            const StateReading::Result r = reading.read(0);
            const QDateTime when = QDateTime::currentDateTime();
            if (CtlSignals::received())
                break; // a reading cut off by the signal is no failed reading
            if (!r.ok) {
                anyFailed = true;
                ctx.ui.note(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + CtlUi::terminalText(ctx.ui.lastStatus()));
                continue;
            }
            if (noSecondSystem(ctx.session.type()))
                return systemUsage(ctx.session.type());
            const DeviceModule *module = ctx.session.module();
            const TypeInfo *info = typeInfo(ctx.session.type());
            // A one-system type has only system 1 to show.
            const int system = info && info->systems > 1 ? m_pollSystem - 1 : 0;
            const QList<QStringList> grid = StateFile::gridRows(module->state(), system);

            // A file that cannot be written ends the run at once: a poll that
            // records nothing is no poll (a device that does not answer is
            // asked again at the next period instead).
            QString why;
            if (!out.isEmpty() && !StateFile::append(out, grid[0], grid[1], grid[2], &why))
                return ctx.fail(why, false);
            if (!csv.isEmpty()) {
                QStringList names{QStringLiteral("время")};
                for (int c = 0; c < grid[0].size(); ++c)
                    names << (grid[0][c] + QLatin1Char(' ') + grid[1][c]).simplified();
                if (!StateFile::appendCsv(csv, names, QStringList{isoTime(when)} + grid[2], &why))
                    return ctx.fail(why, false);
            }
            QByteArray line;
            if (ctx.json) {
                QJsonObject o = stateObject(ctx.session);
                o[QStringLiteral("time")] = isoTime(when);
                line = QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
            } else {
                line = (isoTime(when) + QLatin1Char('\t') + grid[2].join(QLatin1Char('\t'))).toUtf8() + '\n';
            }
            if (!ctx.writeStdout(line))
                return Failed;
        }
        return anyFailed ? Failed : Done;
    }

private:
    int m_pollInterval = 1;
    int m_pollCount = 0; // 0: until a signal ends it
    int m_pollSystem = 1;
    std::string m_pollOut, m_pollCsv;
};

} // namespace

std::unique_ptr<CtlCommand> makePollCommand(CtlContext &ctx)
{
    return std::make_unique<CmdPoll>(ctx);
}

} // namespace pimctl
