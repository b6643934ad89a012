// eval: a value cell's expression as the service console evaluates it.

#include "CtlCommands.h"

#include "console/Expr.h"

#include <CLI/CLI.hpp>

namespace pimctl {

using namespace pim::console;

namespace {

class CmdEval final : public CtlCommand {
public:
    using CtlCommand::CtlCommand;

    void add(CLI::App &root) override
    {
        addCommand(root, "eval", "eval EXPR",
                   "a value cell's expression as the service page evaluates it (products before "
                   "quotients before sums, no parentheses)");
        app->add_option("expr", m_expr, "the expression, e.g. 2+3*4 or $1F")->required();
    }

    int run() override
    {
        const ExprResult r = EvalExpr(QString::fromStdString(m_expr));
        const QString text = exprShown(r);
        QJsonObject o;
        o[QStringLiteral("ok")] = r.ok;
        o[QStringLiteral("text")] = text;
        if (!ctx.print(o, text + QLatin1Char('\n')))
            return Failed;
        return r.ok ? Done : Failed;
    }

private:
    std::string m_expr;
};

} // namespace

std::unique_ptr<CtlCommand> makeEvalCommand(CtlContext &ctx)
{
    return std::make_unique<CmdEval>(ctx);
}

} // namespace pimctl
