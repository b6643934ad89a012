// config: the configuration, one entry per heating system, with units.

#include "CtlCommands.h"
#include "CtlSystems.h"

#include "workflows/LinkRoad.h"
#include "devices/ParamCodec.h"
#include "devices/Registry.h"
#include "workflows/ConfigEdits.h"
#include "workflows/ConfigReading.h"

namespace pimctl {

using namespace pim;

namespace {

class CmdConfig final : public CtlCommand {
public:
    using CtlCommand::CtlCommand;

    void add(CLI::App &root) override
    {
        addCommand(root, "config", "config", "the configuration, one entry per heating system");
    }

    int run() override
    {
        if (const int rc = ctx.openLink(); rc >= 0)
            return rc;
        if (!ctx.identityKnown())
            return ctx.linkFailure();
        ConfigReading reading(*ctx.road, ctx.ui, ctx.session);
        const ConfigReading::Result r = reading.read();
        if (!r.ok)
            return ctx.linkFailure();
        const ParamCodec &codec = ctx.session.module()->param();
        QList<QStringList> labels;
        for (const QStringList &v : r.systems)
            labels << configValueLabels(codec, int(v.size()));
        const QList<QStringList> units = configUnits(codec, r.systems);
        return ctx.print(systemsJson(ctx.session.identity(), labels, r.systems, units),
                         systemsText(ctx.session.identity(), labels, r.systems, units))
            ? Done
            : Failed;
    }
};

} // namespace

std::unique_ptr<CtlCommand> makeConfigCommand(CtlContext &ctx)
{
    return std::make_unique<CmdConfig>(ctx);
}

} // namespace pimctl
