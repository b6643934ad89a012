// changelog: the table the window shows for "ЖУИ": every record's
// configuration with the date and time of the change, two rows per record.

#include "CtlCommands.h"
#include "CtlSystems.h"

#include "workflows/LinkRoad.h"
#include "workflows/ChangeLog.h"

#include <CLI/CLI.hpp>

namespace pimctl {

using namespace pim;

namespace {

class CmdChangeLog final : public CtlCommand {
public:
    using CtlCommand::CtlCommand;

    void add(CLI::App &root) override
    {
        addCommand(root, "changelog", "changelog",
                   "the change log (types 229, 230, 234..239): every record's configuration with the date and "
                   "time of the change, two rows per record");
    }

    int run() override
    {
        if (ctx.link.typeSet && !ChangeLog::served(ctx.link.type))
            return ctx.usage(QStringLiteral("the change log is kept by types ") + ChangeLog::servedText() + QStringLiteral(", not ")
                         + QString::number(ctx.link.type));
        if (const int rc = ctx.openLink(); rc >= 0)
            return rc;
        if (!ctx.identityKnown())
            return ctx.linkFailure();
        if (!ChangeLog::served(ctx.session.type()))
            return ctx.usage(QStringLiteral("the change log is kept by types ") + ChangeLog::servedText()
                         + QStringLiteral(", the device is of type ") + QString::number(ctx.session.type()));
        ChangeLog log(*ctx.road, ctx.ui, ctx.session);
        const ChangeLog::Result r = log.read();
        for (const QString &s : r.skipped)
            ctx.ui.note(s);
        if (!r.answered)
            return ctx.linkFailure();

        const QList<QStringList> header = ChangeLog::header();
        QJsonObject o;
        o[QStringLiteral("type")] = ctx.session.type();
        o[QStringLiteral("number")] = ctx.session.number();
        QJsonArray h, rows;
        for (const QStringList &row : header)
            h.append(jsonList(row));
        for (const QStringList &row : r.rows)
            rows.append(jsonList(row));
        o[QStringLiteral("header")] = h;
        o[QStringLiteral("rows")] = rows;
        // Slots no change was written to, and records still missing after
        // being asked again (each with its reason).
        o[QStringLiteral("erased")] = r.erased;
        QJsonArray skipped;
        for (const QString &s : r.skipped)
            skipped.append(s);
        o[QStringLiteral("skipped")] = skipped;
        QString text;
        for (const QStringList &row : header + r.rows)
            text += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
        if (!ctx.print(o, text))
            return Failed;
        if (!r.ok()) {
            // The table is out, but not whole: said last, and the exit says so.
            ctx.ui.note(ctx.ui.lastFailure());
            return Failed;
        }
        return Done;
    }
};

} // namespace

std::unique_ptr<CtlCommand> makeChangeLogCommand(CtlContext &ctx)
{
    return std::make_unique<CmdChangeLog>(ctx);
}

} // namespace pimctl
