#pragma once
// The values of state, configuration and decoded replies as pimctl prints
// them: per heating system the labels and values (and the units of the
// configuration), as JSON and as text.

#include "protocol/Frame.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace pim {
class DeviceSession;
class ParamCodec;
class StateCodec;
} // namespace pim

namespace pimctl {

QJsonArray jsonList(const QStringList &l);
// The value panel's label of each of the first `count` state values (the
// grid's header where a value has none).
QStringList stateLabels(const pim::StateCodec &codec, int count);
// Every state tab's system of the session's device, as `state` prints it.
void stateSystems(pim::DeviceSession &session, QList<QStringList> &labels, QList<QStringList> &values);
// `units`, when given: per system and value the unit after the number
// (" л/имп", " имп/л", or empty).
QJsonObject systemsJson(const pim::Identity &id, const QList<QStringList> &labels, const QList<QStringList> &values,
                        const QList<QStringList> &units = {});
QString systemsText(const pim::Identity &id, const QList<QStringList> &labels, const QList<QStringList> &values,
                    const QList<QStringList> &units = {});
QList<QStringList> configUnits(const pim::ParamCodec &codec, const QList<QStringList> &systems);
// A type the registry serves with archives.
bool hasArchive(int type);

} // namespace pimctl
