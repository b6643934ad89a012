// decode: one reply decoded without a link, as the reading that asked for
// it would decode it.

#include "CtlCommands.h"
#include "CtlRoads.h"
#include "CtlSystems.h"

#include "devices/ArhCodec.h"
#include "devices/ParamCodec.h"
#include "devices/Registry.h"
#include "devices/StateCodec.h"
#include "workflows/ConfigEdits.h"

#include <CLI/CLI.hpp>

namespace pimctl {

using namespace pim;

namespace {

class CmdDecode final : public CtlCommand {
public:
    using CtlCommand::CtlCommand;

    void add(CLI::App &root) override
    {
        addCommand(root, "decode", "decode identity|state|config|archive --type T --number N HEX...",
                   "one reply decoded without a link (hex bytes in either case, 6 or 06)");
        app->add_option("what", m_what, "identity, state, config or archive")
            ->required()
            ->check(CLI::Validator(
                [](std::string &v) {
                    return v == "identity" || v == "state" || v == "config" || v == "archive"
                        ? std::string()
                        : "decode identity|state|config|archive, not " + v;
                },
                ""));
        app->add_option("hex", m_hex, "the reply bytes");
    }

    int run() override
    {
        const QString what = QString::fromStdString(m_what);
        Tab reply;
        if (m_hex.empty() || !parseBytes(m_hex, reply) || reply.isEmpty())
            return ctx.usage(QStringLiteral("reply bytes as hex are needed"));
        if (what == QLatin1String("identity")) {
            int number = -1, type = -1;
            const QString err = DecNoTu(reply, number, type);
            if (!err.isEmpty())
                return refuse(err);
            ctx.session.setIdentity(type, number);
            QJsonObject o;
            o[QStringLiteral("type")] = type;
            o[QStringLiteral("number")] = number;
            o[QStringLiteral("model")] = ModelName(type);
            return ctx.print(o, QStringLiteral("тип: %1 (%2)\nномер: %3\n").arg(type).arg(ModelName(type)).arg(number))
                ? Done
                : Failed;
        }
        const LinkOptions &l = ctx.link;
        if (!l.typeSet || !l.numberSet)
            return ctx.usage(QStringLiteral("--type and --number are needed"));
        if (l.number < 0 || l.number > 65535)
            return ctx.usage(QStringLiteral("bad value for --number: ") + QString::number(l.number));
        const Identity id{l.type, l.number};
        ctx.session.setIdentity(l.type, l.number);
        DeviceModule *module = ctx.session.module();
        const TypeInfo *info = typeInfo(l.type);
        if (!module || !info)
            return refuse(QStringLiteral("НЕСОВПАДЕНИЕ ТИПА УСТРОЙСТВА"));
        if (what == QLatin1String("state")) {
            const QString err = module->state().DecState(reply, id);
            if (!err.isEmpty())
                return refuse(err);
            QList<QStringList> values, labels;
            for (const StateTab &tab : info->stateTabs) {
                values << module->state().SLfromState(tab.system);
                labels << stateLabels(module->state(), int(values.last().size()));
            }
            return ctx.print(systemsJson(ctx.session.identity(), labels, values),
                             systemsText(ctx.session.identity(), labels, values))
                ? Done
                : Failed;
        }
        if (what == QLatin1String("config")) {
            const QString err = module->param().DecParam(reply, id);
            if (!err.isEmpty())
                return refuse(err);
            QList<QStringList> values, labels;
            for (int s = 0; s < qMax(1, info->systems); ++s) {
                values << module->param().SLfromParam(s);
                labels << configValueLabels(module->param(), int(values.last().size()));
            }
            const QList<QStringList> units = configUnits(module->param(), values);
            return ctx.print(systemsJson(ctx.session.identity(), labels, values, units),
                             systemsText(ctx.session.identity(), labels, values, units))
                ? Done
                : Failed;
        }
        ArhCodec *codec = module->arh();
        if (!codec)
            return refuse(QStringLiteral("НЕСОВПАДЕНИЕ ТИПА УСТРОЙСТВА"));
        ArhRec rec;
        const QString err = codec->DecArh(reply, rec, id);
        if (!err.isEmpty())
            return refuse(err);
        QJsonArray systems;
        QString text;
        for (int s = 0; s < qMax(1, info->systems); ++s) {
            const QStringList cells = codec->ArhDateCell(rec, s);
            QJsonObject o;
            o[QStringLiteral("cells")] = jsonList(cells);
            systems.append(o);
            text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
        }
        QJsonObject o;
        o[QStringLiteral("error")] = QString();
        o[QStringLiteral("systems")] = systems;
        return ctx.print(o, text) ? Done : Failed;
    }

private:
    // A refusal: the decoder's exact text as JSON on stdout, or as the
    // failure text on stderr.
    int refuse(const QString &error)
    {
        if (!ctx.json)
            return ctx.fail(error);
        QJsonObject o;
        o[QStringLiteral("error")] = error;
        ctx.print(o, QString());
        return Failed;
    }

    std::string m_what;
    std::vector<std::string> m_hex;
};

} // namespace

std::unique_ptr<CtlCommand> makeDecodeCommand(CtlContext &ctx)
{
    return std::make_unique<CmdDecode>(ctx);
}

} // namespace pimctl
