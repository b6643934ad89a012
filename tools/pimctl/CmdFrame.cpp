// frame: a request frame as upper-case hex bytes, without a link.

#include "CtlCli.h"
#include "CtlCommands.h"
#include "CtlRoads.h"

#include <CLI/CLI.hpp>

namespace pimctl {

using namespace pim;

namespace {

class CmdFrame final : public CtlCommand {
public:
    using CtlCommand::CtlCommand;

    void add(CLI::App &root) override
    {
        addCommand(root, "frame", "frame --type T --number N --code C [--data HEX...]",
                   "the request frame as upper-case hex bytes");
        intOption(app, "--code", m_code, 0, 255, "C", "command code");
        app->add_option("--data", m_data, "data bytes")->type_name("HEX...")->expected(0, -1);
    }

    int run() override
    {
        const LinkOptions &l = ctx.link;
        if (!l.typeSet || !l.numberSet || m_code < 0)
            return ctx.usage(QStringLiteral("--type, --number and --code are needed"));
        if (l.number < 0 || l.number > 65535)
            return ctx.usage(QStringLiteral("bad value for --number: ") + QString::number(l.number));
        Tab data;
        if (!parseBytes(m_data, data))
            return ctx.usage(QStringLiteral("bad hex data"));
        if (data.size() > kMaxRequestData)
            return ctx.usage(QStringLiteral("at most %1 data bytes").arg(kMaxRequestData));
        const Tab frame = SQ(Identity{l.type, l.number}, m_code, data);
        return ctx.writeStdout(frame.toHex().toUtf8() + '\n') ? Done : Failed;
    }

private:
    int m_code = -1;
    std::vector<std::string> m_data;
};

} // namespace

std::unique_ptr<CtlCommand> makeFrameCommand(CtlContext &ctx)
{
    return std::make_unique<CmdFrame>(ctx);
}

} // namespace pimctl
