// state: the current state, one entry per heating system.

#include "CtlCommands.h"
#include "CtlSystems.h"

#include "workflows/LinkRoad.h"
#include "workflows/StateReading.h"

namespace pimctl {

using namespace pim;

namespace {

class CmdState final : public CtlCommand {
public:
    using CtlCommand::CtlCommand;

    void add(CLI::App &root) override
    {
        addCommand(root, "state", "state", "the current state, one entry per heating system");
    }

    int run() override
    {
        if (const int rc = ctx.openLink(); rc >= 0)
            return rc;
        if (!ctx.identityKnown())
            return ctx.linkFailure();
        StateReading reading(*ctx.road, ctx.ui, ctx.session);
        const StateReading::Result r = reading.read(0);
        if (!r.ok)
            return ctx.linkFailure();
        QList<QStringList> values, labels;
        stateSystems(ctx.session, labels, values);
        return ctx.print(systemsJson(ctx.session.identity(), labels, values),
                         systemsText(ctx.session.identity(), labels, values))
            ? Done
            : Failed;
    }
};

} // namespace

std::unique_ptr<CtlCommand> makeStateCommand(CtlContext &ctx)
{
    return std::make_unique<CmdState>(ctx);
}

} // namespace pimctl
