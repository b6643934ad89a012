#include "store/StoreQueries.h"

#include "devices/Registry.h"
#include "store/ReadingStore.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace pim {

namespace {

const QString kDay = QStringLiteral("yyyy-MM-dd");

QString numberText(const QVariant &v)
{
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15);
}

} // namespace

bool storeConsumption(ReadingStore &store, QDate from, QDate to, const QString &name, int system,
                      QList<ConsumptionRow> &rows, QString *error)
{
    rows.clear();
    // The day before the period bounds it from below when it is stored.
    QSqlQuery q(store.database());
    q.setForwardOnly(true);
    QString sql = QStringLiteral(
        "SELECT c.name, r.type, r.number, r.system, r.day, r.heat, r.volume1, r.volume2, r.volume3 "
        "FROM archive_records r JOIN calculators c ON c.type = r.type AND c.number = r.number "
        "WHERE r.kind = 'daily' AND r.day >= ? AND r.day <= ?");
    if (!name.isEmpty())
        sql += QStringLiteral(" AND c.name = ?");
    if (system > 0)
        sql += QStringLiteral(" AND r.system = ?");
    sql += QStringLiteral(" ORDER BY c.name, r.type, r.number, r.system, r.day");
    q.prepare(sql);
    q.addBindValue(from.addDays(-1).toString(kDay));
    q.addBindValue(to.toString(kDay));
    if (!name.isEmpty())
        q.addBindValue(name);
    if (system > 0)
        q.addBindValue(system);
    if (!q.exec()) {
        if (error)
            *error = QStringLiteral("хранилище %1: %2").arg(store.url().display(), q.lastError().text());
        return false;
    }
    const QString before = from.addDays(-1).toString(kDay);
    const int period = int(from.daysTo(to)) + 1;
    struct Day {
        QString day;
        std::array<QVariant, 4> values;
    };
    ConsumptionRow cur;
    QList<Day> days;
    bool have = false;
    const auto flush = [&] {
        if (!have)
            return;
        // The lower bound: the day before the period, else its oldest day.
        const Day &first = days.first();
        const Day &last = days.last();
        cur.days = 0;
        for (const Day &d : days)
            if (d.day != before)
                ++cur.days;
        cur.missing = period - cur.days;
        for (int k = 0; k < 4; ++k) {
            std::optional<double> used;
            bool backwards = false;
            for (int i = 1; i < days.size(); ++i)
                if (!days[i].values[k].isNull() && !days[i - 1].values[k].isNull()
                    && days[i].values[k].toDouble() < days[i - 1].values[k].toDouble())
                    backwards = true;
            if (!first.values[k].isNull() && !last.values[k].isNull() && !backwards)
                used = last.values[k].toDouble() - first.values[k].toDouble();
            cur.reset = cur.reset || backwards;
            if (k == 0)
                cur.heat = used;
            else
                cur.volumes[size_t(k - 1)] = used;
        }
        // A day before the period alone bounds nothing inside it.
        if (cur.days == 0) {
            cur.heat.reset();
            cur.volumes = {};
        }
        rows.append(cur);
    };
    while (q.next()) {
        const QString n = q.value(0).toString();
        const int type = q.value(1).toInt(), number = q.value(2).toInt(), sys = q.value(3).toInt();
        if (!have || n != cur.name || type != cur.type || number != cur.number || sys != cur.system) {
            flush();
            cur = ConsumptionRow();
            cur.name = n;
            cur.type = type;
            cur.number = number;
            cur.system = sys;
            days.clear();
            have = true;
        }
        Day d;
        d.day = q.value(4).toString();
        for (int k = 0; k < 4; ++k)
            d.values[size_t(k)] = q.value(5 + k);
        days.append(d);
    }
    flush();
    return true;
}

bool storeCalculators(ReadingStore &store, QDate today, QList<CalculatorRow> &rows, QString *error)
{
    rows.clear();
    QSqlQuery q(store.database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT c.name, c.link, c.type, c.number, c.first_seen, c.last_seen, c.last_status, c.last_text, "
        "(SELECT MAX(day) FROM archive_records r WHERE r.type = c.type AND r.number = c.number AND r.kind = 'daily'), "
        "(SELECT MAX(day) FROM archive_records r WHERE r.type = c.type AND r.number = c.number AND r.kind = 'hourly'), "
        "(SELECT COUNT(DISTINCT day) FROM archive_records r WHERE r.type = c.type AND r.number = c.number "
        "AND r.kind = 'daily' AND r.day >= ? AND r.day <= ?) "
        "FROM calculators c ORDER BY c.name, c.type, c.number"));
    q.addBindValue(today.addDays(-30).toString(kDay));
    q.addBindValue(today.toString(kDay));
    const auto failed = [&](const QSqlQuery &query) {
        if (error)
            *error = QStringLiteral("хранилище %1: %2").arg(store.url().display(), query.lastError().text());
        return false;
    };
    if (!q.exec())
        return failed(q);
    while (q.next()) {
        CalculatorRow r;
        r.name = q.value(0).toString();
        r.link = q.value(1).toString();
        r.type = q.value(2).toInt();
        r.number = q.value(3).toInt();
        r.firstSeen = q.value(4).toString();
        r.lastSeen = q.value(5).toString();
        r.lastStatus = q.value(6).toString();
        r.lastText = q.value(7).toString();
        r.newestDaily = QDate::fromString(q.value(8).toString(), kDay);
        r.newestHourlyDay = QDate::fromString(q.value(9).toString(), kDay);
        r.missingDays = 31 - q.value(10).toInt();
        rows.append(r);
    }
    QSqlQuery h(store.database());
    h.prepare(QStringLiteral("SELECT MAX(hour) FROM archive_records WHERE type = ? AND number = ? AND kind = 'hourly' "
                             "AND day = ?"));
    for (CalculatorRow &r : rows) {
        if (!r.newestHourlyDay.isValid())
            continue;
        h.addBindValue(r.type);
        h.addBindValue(r.number);
        h.addBindValue(r.newestHourlyDay.toString(kDay));
        if (!h.exec())
            return failed(h);
        if (h.next())
            r.newestHour = h.value(0).toInt();
    }
    return true;
}

bool storeExport(ReadingStore &store, QDate from, QDate to, int kind, QList<QStringList> &rows, QString *error)
{
    rows.clear();
    QString columns;
    QStringList header{QStringLiteral("имя"), QStringLiteral("тип"), QStringLiteral("номер"), QStringLiteral("вид"),
                       QStringLiteral("система"), QStringLiteral("дата"), QStringLiteral("час"),
                       QStringLiteral("предварительная")};
    for (const StoreField &f : storeFields()) {
        columns += QStringLiteral(", r.") + QLatin1String(f.column);
        header << QLatin1String(f.column);
    }
    QSqlQuery q(store.database());
    q.setForwardOnly(true);
    QString sql = QStringLiteral("SELECT c.name, r.type, r.number, r.kind, r.system, r.day, r.hour, r.provisional%1 "
                                 "FROM archive_records r JOIN calculators c ON c.type = r.type AND c.number = r.number "
                                 "WHERE r.day >= ? AND r.day <= ?")
                      .arg(columns);
    if (kind >= 0)
        sql += QStringLiteral(" AND r.kind = ?");
    sql += QStringLiteral(" ORDER BY c.name, r.type, r.number, r.kind, r.system, r.day, r.hour");
    q.prepare(sql);
    q.addBindValue(from.toString(kDay));
    q.addBindValue(to.toString(kDay));
    if (kind >= 0)
        q.addBindValue(storeKindName(kind));
    if (!q.exec()) {
        if (error)
            *error = QStringLiteral("хранилище %1: %2").arg(store.url().display(), q.lastError().text());
        return false;
    }
    rows.append(header);
    const int fixed = 8;
    while (q.next()) {
        QStringList row;
        row << q.value(0).toString() << q.value(1).toString() << q.value(2).toString() << q.value(3).toString()
            << q.value(4).toString() << q.value(5).toString() << q.value(6).toString()
            << (q.value(7).toInt() ? QStringLiteral("1") : QStringLiteral("0"));
        for (int k = 0; k < storeFields().size(); ++k)
            row << numberText(q.value(fixed + k));
        rows.append(row);
    }
    return true;
}

} // namespace pim
