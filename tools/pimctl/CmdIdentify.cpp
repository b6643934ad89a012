// identify: the device's type and number; with --type and --number given,
// the device is still asked and its answer checked against them.

#include "CtlCommands.h"

#include "devices/Registry.h"

namespace pimctl {

using namespace pim;

namespace {

class CmdIdentify final : public CtlCommand {
public:
    using CtlCommand::CtlCommand;

    void add(CLI::App &root) override
    {
        addCommand(root, "identify", "identify",
                   "the device's type and number; with --type and --number checked against them");
    }

    int run() override
    {
        if (const int rc = ctx.openLink(); rc >= 0)
            return rc;
        // The device is always asked; an identity given by hand is what its
        // answer is checked against.
        const bool check = ctx.link.typeSet;
        if (check)
            ctx.session.resetIdentity();
        ctx.identify();
        if (ctx.session.type() < 0 || ctx.session.number() < 0)
            return ctx.linkFailure();
        if (check && (ctx.session.type() != ctx.link.type || ctx.session.number() != ctx.link.number))
            return ctx.fail(QStringLiteral("ответило устройство %1 № %2, а задано %3 № %4")
                                .arg(ModelName(ctx.session.type()))
                                .arg(ctx.session.number())
                                .arg(ModelName(ctx.link.type))
                                .arg(ctx.link.number));
        QJsonObject o;
        o[QStringLiteral("type")] = ctx.session.type();
        o[QStringLiteral("number")] = ctx.session.number();
        o[QStringLiteral("model")] = ModelName(ctx.session.type());
        if (!ctx.print(o, QStringLiteral("тип: %1 (%2)\nномер: %3\n")
                              .arg(ctx.session.type())
                              .arg(ModelName(ctx.session.type()))
                              .arg(ctx.session.number())))
            return Failed;
        return Done;
    }
};

} // namespace

std::unique_ptr<CtlCommand> makeIdentifyCommand(CtlContext &ctx)
{
    return std::make_unique<CmdIdentify>(ctx);
}

} // namespace pimctl
