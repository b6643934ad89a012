// set-time, set-number, init, zero-time and clear-archives: the commands
// that change the calculator through the maintenance workflow. Each asks
// as the window's dialog does, on the terminal, unless --yes answers for a
// script.

#include "CtlCli.h"
#include "CtlCommands.h"

#include "workflows/LinkRoad.h"
#include "base/Dates.h"
#include "workflows/Maintenance.h"

#include <CLI/CLI.hpp>

#include <QDateTime>

#include <unistd.h>

namespace pimctl {

using namespace pim;

namespace {

class CmdMaintenance final : public CtlCommand {
public:
    CmdMaintenance(CtlContext &ctx, const char *name, const char *synopsis, const char *description)
        : CtlCommand(ctx), m_name(name), m_synopsis(synopsis), m_description(description)
    {
    }

    void add(CLI::App &root) override
    {
        addCommand(root, m_name, m_synopsis, m_description);
        app->add_flag("--yes", m_yes, "do it without asking");
        if (m_name == "set-number")
            intOption(app, "number", m_newNumber, 1, 65535, "N", "the new number")->required();
    }

    int run() override
    {
        const QString command = QString::fromStdString(m_name);
        // Nobody to ask and no --yes: nothing may be sent.
        if (!m_yes && !::isatty(STDIN_FILENO))
            return ctx.usage(command + QStringLiteral(" changes the device: answer on a terminal or give --yes"));
        if (const int rc = ctx.openLink(); rc >= 0)
            return rc;
        if (!ctx.identityKnown())
            return ctx.linkFailure();
        Maintenance maintenance(*ctx.road, ctx.ui, ctx.session,
                                [this](const QString &q) { return ctx.confirm(q, m_yes); });
        Maintenance::Result r;
        if (command == QLatin1String("set-time")) {
            const QString clock = formatDateTime(u"dd mmmm yyyy  hh:nn", QDateTime::currentDateTime());
            r = maintenance.setTime([] { return QDateTime::currentDateTime(); }, clock);
        } else if (command == QLatin1String("set-number")) {
            r = maintenance.setNumber(m_newNumber);
        } else if (command == QLatin1String("init")) {
            r = maintenance.init();
        } else if (command == QLatin1String("zero-time")) {
            r = maintenance.zeroTime();
        } else {
            r = maintenance.clearArchives();
        }
        if (r.asked && !r.confirmed)
            r.text = QStringLiteral("отменено: ничего не послано");
        if (r.text.isEmpty())
            r.text = ctx.ui.lastFailure().isEmpty() ? QStringLiteral("НЕСОВПАДЕНИЕ ТИПА УСТРОЙСТВА")
                                                    : ctx.ui.lastFailure();
        QJsonObject o;
        o[QStringLiteral("command")] = command;
        o[QStringLiteral("status")] = r.ok ? QStringLiteral("ok") : QStringLiteral("fail");
        o[QStringLiteral("text")] = r.text;
        if (command == QLatin1String("set-number"))
            o[QStringLiteral("number")] = ctx.session.number();
        if (!r.ok) {
            if (r.text != ctx.ui.lastLine())
                ctx.ui.note(r.text);
            if (ctx.json)
                ctx.print(o, QString());
            return CtlSignals::received() ? ctx.interrupted() : int(Failed);
        }
        return ctx.print(o, r.text + QLatin1Char('\n')) ? Done : Failed;
    }

private:
    const std::string m_name, m_synopsis, m_description;
    bool m_yes = false;
    int m_newNumber = 0;
};

} // namespace

std::vector<std::unique_ptr<CtlCommand>> makeMaintenanceCommands(CtlContext &ctx)
{
    struct Change {
        const char *name, *synopsis, *description;
    };
    static const Change changes[] = {
        {"set-time", "set-time [--yes]", "sets the device clock to the computer's"},
        {"set-number", "set-number N [--yes]", "gives the device the serial number N (1..65535)"},
        {"init", "init [--yes]", "initialises the device: resets its accumulating counters"},
        {"zero-time", "zero-time [--yes]", "restarts the count of the operating time"},
        {"clear-archives", "clear-archives [--yes]", "clears both archives of the device"},
    };
    std::vector<std::unique_ptr<CtlCommand>> all;
    for (const Change &c : changes)
        all.push_back(std::make_unique<CmdMaintenance>(ctx, c.name, c.synopsis, c.description));
    return all;
}

} // namespace pimctl
