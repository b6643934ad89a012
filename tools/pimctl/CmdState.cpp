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
        ctx.store.addOptions(addCommand(root, "state", "state", "the current state, one entry per heating system"), false,
                             false); // the reading store
    }

    int run() override
    {
        if (const int rc = ctx.openLink(); rc >= 0)
            return rc;
        if (!ctx.identityKnown())
            return ctx.linkFailure();
        StateReading reading(*ctx.road, ctx.ui, ctx.session);
        ctx.store.begin(QString(), StoreHooks::linkText(ctx.link), ctx.session, false); // the reading store
        const StateReading::Result r = reading.read(0);
        if (!r.ok)
            return ctx.linkFailure();
        ctx.store.addState(ctx.session);
        QJsonObject storeJson;
        QString storeText;
        const bool stored = ctx.store.finish(true, storeText, storeJson);
        QList<QStringList> values, labels;
        stateSystems(ctx.session, labels, values);
        const bool printed = ctx.print(systemsJson(ctx.session.identity(), labels, values),
                                       systemsText(ctx.session.identity(), labels, values));
        if (!stored)
            ctx.ui.note(storeText); // the state is shown all the same
        return printed && stored ? Done : Failed;
    }
};

} // namespace

std::unique_ptr<CtlCommand> makeStateCommand(CtlContext &ctx)
{
    return std::make_unique<CmdState>(ctx);
}

} // namespace pimctl
