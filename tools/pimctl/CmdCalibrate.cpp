// calibrate: the temperature channels at a lower or higher reference, or
// the pressure inputs at a reference current, asked on the terminal unless
// --yes answers.

#include "CtlCli.h"
#include "CtlCommands.h"

#include "workflows/LinkRoad.h"
#include "devices/Registry.h"
#include "workflows/Calibration.h"
#include "workflows/Maintenance.h"

#include <CLI/CLI.hpp>

#include <QJsonArray>

#include <cmath>
#include <unistd.h>

namespace pimctl {

using namespace pim;

namespace {

class CmdCalibrate final : public CtlCommand {
public:
    using CtlCommand::CtlCommand;

    void add(CLI::App &root) override
    {
        addCommand(root, "calibrate",
                   "calibrate --kind low|high|pressure [--points A,B,C,D]\n"
                   "          [--channel 2..5 | --all] [--yes]",
                   "calibrates the temperature channels at a lower or higher reference, or the "
                   "pressure inputs at a reference current");
        app->add_option("--kind", m_calKind, "low, high or pressure")
            ->required()
            ->check(CLI::IsMember({"low", "high", "pressure"}));
        app->add_option("--points", m_points,
                        "set points: supply and return of system 1, then of system 2 (pressure: mA of channels "
                        "2..5); the kind's defaults unless given")
            ->type_name("A,B,C,D");
        intOption(app, "--channel", m_channel, 2, 5, "2..5", "the pressure channel to calibrate");
        app->add_flag("--all", m_allChannels,
                      "every pressure channel in turn; the run succeeds only when every channel did, and each "
                      "channel's outcome is printed (JSON \"channels\")");
        app->add_flag("--yes", m_yes, "do it without asking");
    }

    int run() override
    {
        const int kind = m_calKind == "low" ? Calibration::Lower : m_calKind == "high" ? Calibration::Higher
                                                                                          : Calibration::Pressure;
        std::array<double, 4> points = Calibration::defaults(kind);
        if (!m_points.empty()) {
            const QStringList parts = QString::fromStdString(m_points).split(QLatin1Char(','));
            if (parts.size() < 1 || parts.size() > 4)
                return ctx.usage(QStringLiteral("--points takes one to four numbers"));
            for (int i = 0; i < parts.size(); ++i) {
                bool ok = false;
                const double v = parts[i].trimmed().toDouble(&ok);
                if (!ok || !std::isfinite(v) || std::fabs(v) > 1e6)
                    return ctx.usage(QStringLiteral("--points: not a number: ") + parts[i]);
                points[size_t(i)] = v;
            }
        }
        if (kind == Calibration::Pressure && (m_channel > 0) == m_allChannels)
            return ctx.usage(QStringLiteral("pressure calibration takes --channel 2..5 or --all"));
        if (kind != Calibration::Pressure && (m_channel > 0 || m_allChannels))
            return ctx.usage(QStringLiteral("--channel and --all are for --kind pressure"));
        if (!m_yes && !::isatty(STDIN_FILENO))
            return ctx.usage(QStringLiteral("calibrate changes the device: answer on a terminal or give --yes"));
        if (const int rc = ctx.openLink(); rc >= 0)
            return rc;
        if (!ctx.identityKnown())
            return ctx.linkFailure();
        const int type = ctx.session.type();
        if (!Calibration::kinds(type).contains(kind))
            return ctx.usage(ModelName(type) + QStringLiteral(" has no calibration ") + QString::fromStdString(m_calKind));
        if (m_channel > 3 && !Calibration::twoSystems(type))
            return ctx.usage(ModelName(type) + QStringLiteral(" has pressure channels 2 and 3 only"));
        const QString what = kind == Calibration::Pressure ? QStringLiteral("ДАВЛЕНИЮ")
                                                           : (kind == Calibration::Lower ? QStringLiteral("МЕНЬШЕЙ")
                                                                                         : QStringLiteral("БОЛЬШЕЙ"))
                + QStringLiteral(" ТЕМПЕРАТУРЕ");
        QJsonObject o;
        o[QStringLiteral("command")] = QStringLiteral("calibrate");
        if (!ctx.confirm(Maintenance::question(QStringLiteral("КАЛИБРОВАТЬ ПО ") + what + QStringLiteral(" ???")), m_yes)) {
            const QString text = QStringLiteral("отменено: ничего не послано");
            ctx.ui.note(text);
            o[QStringLiteral("status")] = QStringLiteral("fail");
            o[QStringLiteral("text")] = text;
            if (ctx.json)
                ctx.print(o, QString());
            return Failed;
        }
        Calibration calibration(*ctx.road, ctx.ui, ctx.session);
        const Calibration::Result r = calibration.run(kind, points, m_channel, m_allChannels,
                                                      QStringLiteral("байты калибровки.txt"));
        const QString text = r.text.isEmpty() ? ctx.ui.lastStatus() : r.text;
        o[QStringLiteral("status")] = r.ok ? QStringLiteral("ok") : QStringLiteral("fail");
        o[QStringLiteral("text")] = text;
        QJsonArray measured;
        QString shown;
        for (const QString &m : r.shown) {
            measured.append(m);
            shown += QLatin1Char('\t') + m;
        }
        o[QStringLiteral("measured")] = measured;
        // Each pressure channel's own outcome, so a run over several never
        // reads as one success.
        QString perChannel;
        if (!r.channels.isEmpty()) {
            QJsonArray channels;
            for (const Calibration::ChannelOutcome &c : r.channels) {
                QJsonObject co;
                co[QStringLiteral("channel")] = c.channel;
                co[QStringLiteral("name")] = Calibration::channelName(type, c.channel).trimmed();
                co[QStringLiteral("status")] = c.ok ? QStringLiteral("ok") : QStringLiteral("fail");
                co[QStringLiteral("text")] = c.text;
                co[QStringLiteral("measured")] = c.measured;
                channels.append(co);
                perChannel += Calibration::channelName(type, c.channel).trimmed() + QStringLiteral(": ") + c.text
                    + QLatin1Char('\n');
            }
            o[QStringLiteral("channels")] = channels;
        }
        if (!r.ok) {
            if (!ctx.json && r.channels.size() > 1)
                ctx.print(QJsonObject(), perChannel);
            if (text != ctx.ui.lastLine())
                ctx.ui.note(text);
            if (ctx.json)
                ctx.print(o, QString());
            return CtlSignals::received() ? ctx.interrupted() : int(Failed);
        }
        if (r.channels.size() > 1)
            return ctx.print(o, perChannel + text + QStringLiteral("\nизмерено:") + shown + QLatin1Char('\n')) ? Done : Failed;
        return ctx.print(o, text + QStringLiteral("\nизмерено:") + shown + QLatin1Char('\n')) ? Done : Failed;
    }

private:
    std::string m_calKind, m_points;
    int m_channel = 0;
    bool m_allChannels = false;
    bool m_yes = false;
};

} // namespace

std::unique_ptr<CtlCommand> makeCalibrateCommand(CtlContext &ctx)
{
    return std::make_unique<CmdCalibrate>(ctx);
}

} // namespace pimctl
