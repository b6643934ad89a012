// write-config: the configuration page's edit, check and write, scripted.

#include "CtlCli.h"
#include "CtlCommands.h"

#include "devices/DeviceSession.h"
#include "devices/ParamCodec.h"
#include "devices/Registry.h"
#include "workflows/ConfigEdits.h"
#include "workflows/ConfigReading.h"
#include "workflows/LinkRoad.h"
#include "workflows/Maintenance.h"

#include <CLI/CLI.hpp>

#include <unistd.h>

namespace pimctl {

using namespace pim;

namespace {

class CmdWriteConfig final : public CtlCommand {
public:
    using CtlCommand::CtlCommand;

    void add(CLI::App &root) override
    {
        addCommand(root, "write-config", "write-config [--system 1|2] [--default] --set LABEL=VALUE ... [--yes]",
                   "reads the configuration, changes the values named as config labels them, "
                   "checks them as the configuration page does and writes them");
        intOption(app, "--system", m_system, 1, 2, "1|2", "the heating system the values are for (default 1)");
        app->add_flag("--default", m_defaults, "start from the type's default configuration");
        app->add_option("--set", m_sets, "a value as config prints it, e.g. --set \"отч день=25\"")
            ->type_name("LABEL=VALUE");
        app->add_flag("--yes", m_yes, "do it without asking");
    }

    int run() override
    {
        QList<ConfigEdits::Edit> edits;
        for (const std::string &item : m_sets) {
            ConfigEdits::Edit e;
            if (!ConfigEdits::parse(QString::fromStdString(item), e))
                return ctx.usage(QStringLiteral("--set takes LABEL=VALUE: ") + QString::fromStdString(item));
            edits << e;
        }
        if (edits.isEmpty() && !m_defaults)
            return ctx.usage(QStringLiteral("write-config needs --set LABEL=VALUE or --default"));
        // Nobody to ask and no --yes: nothing may be sent.
        if (!m_yes && !::isatty(STDIN_FILENO))
            return ctx.usage(QStringLiteral("write-config changes the device: answer on a terminal or give --yes"));
        if (const int rc = ctx.openLink(); rc >= 0)
            return rc;
        if (!ctx.identityKnown())
            return ctx.linkFailure();
        const int type = ctx.session.type();
        if (!ctx.session.module())
            return ctx.usage(ModelName(type) + QStringLiteral(": НЕСОВПАДЕНИЕ ТИПА УСТРОЙСТВА"));
        // The one-system types of a two-system module (230, 235, 237, 239)
        // carry a second half in their record, but the device has no system 2.
        if (const TypeInfo *info = typeInfo(type);
            m_system == 2 && (ctx.session.module()->param().recordSystems() < 2 || !info || info->systems < 2))
            return ctx.usage(ModelName(type) + QStringLiteral(" has one heating system: --system 1"));
        // What the device holds now is the base of the edits.
        ConfigReading reading(*ctx.road, ctx.ui, ctx.session);
        if (!reading.read().ok)
            return ctx.linkFailure();

        QJsonObject o;
        o[QStringLiteral("command")] = QStringLiteral("write-config");
        auto failed = [&](const QString &text) {
            o[QStringLiteral("status")] = QStringLiteral("fail");
            o[QStringLiteral("text")] = text;
            if (text != ctx.ui.lastLine())
                ctx.ui.note(text);
            if (ctx.json)
                ctx.print(o, QString());
            return CtlSignals::received() ? ctx.interrupted() : int(Failed);
        };
        const ConfigEdits::Outcome checked = ConfigEdits::apply(ctx.session, m_system - 1, m_defaults, edits);
        if (checked.usage)
            return ctx.usage(checked.text);
        if (!checked.ok)
            return failed(checked.text);

        Maintenance maintenance(*ctx.road, ctx.ui, ctx.session, [this](const QString &q) { return ctx.confirm(q, m_yes); });
        Maintenance::Result r = maintenance.writeConfig();
        if (r.asked && !r.confirmed)
            r.text = QStringLiteral("отменено: ничего не послано");
        if (r.text.isEmpty())
            r.text = ctx.ui.lastFailure().isEmpty() ? QStringLiteral("НЕСОВПАДЕНИЕ ТИПА УСТРОЙСТВА") : ctx.ui.lastFailure();
        if (!r.ok)
            return failed(r.text);
        o[QStringLiteral("status")] = QStringLiteral("ok");
        o[QStringLiteral("text")] = r.text;
        return ctx.print(o, r.text + QLatin1Char('\n')) ? Done : Failed;
    }

private:
    int m_system = 1;
    bool m_defaults = false;
    std::vector<std::string> m_sets;
    bool m_yes = false;
};

} // namespace

std::unique_ptr<CtlCommand> makeWriteConfigCommand(CtlContext &ctx)
{
    return std::make_unique<CmdWriteConfig>(ctx);
}

} // namespace pimctl
