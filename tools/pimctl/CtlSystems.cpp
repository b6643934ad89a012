#include "CtlSystems.h"

#include "devices/DeviceSession.h"
#include "devices/ParamCodec.h"
#include "devices/Registry.h"
#include "devices/StateCodec.h"

using namespace pim;

namespace pimctl {

QJsonArray jsonList(const QStringList &l)
{
    QJsonArray a;
    for (const QString &s : l)
        a.append(s);
    return a;
}

QStringList stateLabels(const StateCodec &codec, int count)
{
    QStringList labels;
    const auto &items = codec.view().items;
    for (int i = 0; i < count; ++i) {
        QString l = i < items.size() ? items[i].label : QString();
        if (l.isEmpty() && i < items.size())
            l = (items[i].row1 + QLatin1Char(' ') + items[i].row2).simplified();
        labels << l;
    }
    return labels;
}

void stateSystems(DeviceSession &session, QList<QStringList> &labels, QList<QStringList> &values)
{
    const TypeInfo *info = typeInfo(session.type());
    const StateCodec &codec = session.module()->state();
    for (const StateTab &tab : info->stateTabs) {
        values << codec.SLfromState(tab.system);
        labels << stateLabels(codec, int(values.last().size()));
    }
}

QJsonObject systemsJson(const Identity &id, const QList<QStringList> &labels, const QList<QStringList> &values,
                        const QList<QStringList> &units)
{
    QJsonArray systems;
    for (int s = 0; s < values.size(); ++s) {
        QJsonObject o;
        o[QStringLiteral("labels")] = jsonList(labels.value(s));
        o[QStringLiteral("values")] = jsonList(values[s]);
        if (s < units.size()) {
            QStringList trimmed;
            for (const QString &u : units[s])
                trimmed << u.trimmed();
            o[QStringLiteral("units")] = jsonList(trimmed);
        }
        systems.append(o);
    }
    QJsonObject out;
    out[QStringLiteral("type")] = id.type;
    out[QStringLiteral("number")] = id.number;
    out[QStringLiteral("systems")] = systems;
    return out;
}

QList<QStringList> configUnits(const ParamCodec &codec, const QList<QStringList> &systems)
{
    QList<QStringList> units;
    for (int s = 0; s < systems.size(); ++s) {
        QStringList u;
        for (int i = 0; i < systems[s].size(); ++i)
            u << codec.listUnit(s, i);
        units << u;
    }
    return units;
}

QString systemsText(const Identity &id, const QList<QStringList> &labels, const QList<QStringList> &values,
                    const QList<QStringList> &units)
{
    QString t = ModelName(id.type) + QStringLiteral(" № ") + QString::number(id.number) + QLatin1Char('\n');
    for (int s = 0; s < values.size(); ++s) {
        if (values.size() > 1)
            t += QStringLiteral("система ") + QString::number(s + 1) + QStringLiteral(":\n");
        for (int i = 0; i < values[s].size(); ++i) {
            const QString l = labels.value(s).value(i);
            t += QStringLiteral("  ") + (l.isEmpty() ? QString::number(i + 1) : l) + QStringLiteral(": ")
                + values[s][i].trimmed() + units.value(s).value(i) + QLatin1Char('\n');
        }
    }
    return t;
}

bool hasArchive(int type)
{
    const TypeInfo *info = typeInfo(type);
    return info && info->hasArchive();
}

} // namespace pimctl
