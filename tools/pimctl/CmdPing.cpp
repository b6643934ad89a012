// ping: the network page's check of a converter: name lookup, then an ICMP
// echo, each status text as the page shows it.

#include "CtlCommands.h"

#include "links/NetCheck.h"

#include <CLI/CLI.hpp>

namespace pimctl {

using namespace pim;

namespace {

class CmdPing final : public CtlCommand {
public:
    using CtlCommand::CtlCommand;

    void add(CLI::App &root) override
    {
        addCommand(root, "ping", "ping HOST [--count N]",
                   "the network page's check of a converter: name lookup, then an ICMP echo");
        app->add_option("host", m_pingHost, "host name or dotted address")->required();
        app->add_option("--count", m_pingCount, "checks one after the other; the last one's answer counts (1)")
            ->type_name("N")
            ->check(CLI::Range(1, 100));
    }

    int run() override
    {
        // Each status text as it comes, as the page shows it.
        NetCheck check(&ctx.ui);
        QObject::connect(&check, &NetCheck::finished, [this] { ctx.waiter.wake(); });
        const QString host = QString::fromStdString(m_pingHost);
        if (host.trimmed().isEmpty())
            return ctx.usage(QStringLiteral("ping needs a host name or address"));
        for (int i = 0; i < m_pingCount && !ctx.waiter.interrupted(); ++i) {
            check.check(host);
            while (check.running() && !ctx.waiter.interrupted())
                ctx.waiter.wait(60000);
        }
        if (ctx.waiter.interrupted())
            return CtlSignals::received() ? ctx.interrupted() : Failed;

        const std::optional<bool> reachable = check.reachable();
        QJsonObject o;
        o[QStringLiteral("host")] = host;
        o[QStringLiteral("address")] = check.address().isEmpty() ? QJsonValue() : QJsonValue(check.address());
        o[QStringLiteral("reachable")] = reachable ? QJsonValue(*reachable) : QJsonValue();
        o[QStringLiteral("text")] = check.mainText();
        QString text = check.mainText() + QLatin1Char('\n') + check.stateText() + QLatin1Char('\n');
        if (!check.timeText().isEmpty())
            text += QStringLiteral("время ответа: ") + check.timeText() + QLatin1Char('\n');
        if (!ctx.print(o, text))
            return Failed;
        return reachable == true ? Done : Failed;
    }

private:
    std::string m_pingHost;
    int m_pingCount = 1;
};

} // namespace

std::unique_ptr<CtlCommand> makePingCommand(CtlContext &ctx)
{
    return std::make_unique<CmdPing>(ctx);
}

} // namespace pimctl
