#include "CmdStore.h"
#include "CtlCli.h"
#include "CtlCommands.h"

#include "base/DataPath.h"
#include "base/TextFile.h"
#include "store/ReadingStore.h"
#include "store/StoreQueries.h"
#include "store/StoreUrl.h"

#include <CLI/CLI.hpp>

#include <QDate>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

using namespace pim;

namespace pimctl {

namespace {

QJsonValue number(const std::optional<double> &v)
{
    return v ? QJsonValue(*v) : QJsonValue();
}

QString numberText(const std::optional<double> &v)
{
    return v ? QString::number(*v, 'f', 3) : QString();
}

// Spreadsheet files as the program's other files: Windows-1251, CR LF,
// cells by ';'.
bool writeCsv(const QString &path, const QList<QStringList> &rows, QString &error)
{
    QStringList lines;
    lines.reserve(rows.size());
    for (const QStringList &r : rows) {
        QStringList cells;
        for (const QString &c : r)
            cells << csvCell(c);
        lines << cells.join(QLatin1Char(';'));
    }
    return writeLines(path, lines, &error);
}

} // namespace


const char *CmdStore::synopsis()
{
    return "store consumption --from YYYY-MM-DD --to YYYY-MM-DD [--name N] [--system S] [--csv FILE]\n"
           "          | store calculators | store export --from --to [--kind daily|hourly] --csv FILE\n"
           "          [--store URL]";
}

const char *CmdStore::description()
{
    return "what the reading store holds (--store URL: sqlite:PATH or postgresql://USER@HOST[:PORT]/DB, the "
           "password in PGPASSWORD; sqlite:readings.sqlite in the data folder): consumption = per calculator and "
           "system the heat and volumes 1..3 used in the period (the daily record of --to, else the newest inside "
           "the period, less the record of the day before --from, else the oldest inside it), the days with and "
           "without a record, a counter that went backwards flagged as reset; calculators = last seen, last "
           "status, newest daily and hourly record, days missing of the last 31; export = the records of the "
           "period as CSV";
}

void CmdStore::add(CLI::App &root)
{
    CLI::App *c = addCommand(root, "store", synopsis(), description());
    c->add_option("what", m_what, "consumption, calculators or export")
        ->required()
        ->check(CLI::IsMember({"consumption", "calculators", "export"}));
    c->add_option("--store", m_url, "the store URL")->type_name("URL");
    c->add_option("--from", m_from, "first day of the period")->type_name("YYYY-MM-DD");
    c->add_option("--to", m_to, "last day of the period")->type_name("YYYY-MM-DD");
    c->add_option("--name", m_name, "only the calculator of this name")->type_name("N");
    c->add_option("--system", m_system, "only this heating system")->type_name("S")->check(CLI::Range(1, 2));
    c->add_option("--csv", m_csv, "also as a spreadsheet (Windows-1251, CR LF, ';')")->type_name("FILE");
    c->add_option("--kind", m_kind, "export: daily or hourly (both)")
        ->type_name("daily|hourly")
        ->check(CLI::IsMember({"daily", "hourly"}));
}

int CmdStore::run()
{
    if (m_what == "consumption")
        return consumption();
    if (m_what == "calculators")
        return calculators();
    return exportCsv();
}

namespace {

bool period(const std::string &from, const std::string &to, QDate &f, QDate &t, QString &why)
{
    f = QDate::fromString(QString::fromStdString(from), Qt::ISODate);
    t = QDate::fromString(QString::fromStdString(to), Qt::ISODate);
    if (!f.isValid() || !t.isValid()) {
        why = QStringLiteral("--from and --to name the period (YYYY-MM-DD)");
        return false;
    }
    if (f > t) {
        why = QStringLiteral("--from %1 is after --to %2").arg(from.c_str(), to.c_str());
        return false;
    }
    return true;
}

QString storeUrl(const std::string &given)
{
    return given.empty() ? QStringLiteral("sqlite:") + programFolder() + QStringLiteral("/readings.sqlite")
                         : QString::fromStdString(given);
}

// A question asked of a store that is not there is an error: opening a
// mistyped SQLite path would make an empty store and answer "nothing".
bool openForQuery(ReadingStore &store, const std::string &given, QString &why)
{
    const QString url = storeUrl(given);
    StoreUrl u;
    if (StoreUrl::parse(url, u).isEmpty() && u.kind == StoreUrl::Kind::Sqlite && !QFileInfo::exists(u.path)) {
        why = QStringLiteral("хранилище %1: нет такого файла").arg(u.display());
        return false;
    }
    return store.open(url, &why);
}

} // namespace

int CmdStore::consumption()
{
    QDate from, to;
    QString why;
    if (!period(m_from, m_to, from, to, why))
        return ctx.usage(why);
    ReadingStore store;
    if (!openForQuery(store, m_url, why))
        return ctx.fail(why);
    QList<ConsumptionRow> rows;
    if (!storeConsumption(store, from, to, QString::fromStdString(m_name), m_system, rows, &why))
        return ctx.fail(why);

    QJsonArray list;
    QList<QStringList> table{{QStringLiteral("имя"), QStringLiteral("тип"), QStringLiteral("номер"),
                              QStringLiteral("система"), QStringLiteral("тепло"), QStringLiteral("объем1"),
                              QStringLiteral("объем2"), QStringLiteral("объем3"), QStringLiteral("дней"),
                              QStringLiteral("нет дней"), QStringLiteral("сброс")}};
    for (const ConsumptionRow &r : rows) {
        QJsonObject o;
        o[QStringLiteral("name")] = r.name;
        o[QStringLiteral("type")] = r.type;
        o[QStringLiteral("number")] = r.number;
        o[QStringLiteral("system")] = r.system;
        o[QStringLiteral("heat")] = number(r.heat);
        for (int k = 0; k < 3; ++k)
            o[QStringLiteral("volume%1").arg(k + 1)] = number(r.volumes[size_t(k)]);
        o[QStringLiteral("days")] = r.days;
        o[QStringLiteral("missing")] = r.missing;
        o[QStringLiteral("reset")] = r.reset;
        list.append(o);
        table << QStringList{r.name,
                             QString::number(r.type),
                             QString::number(r.number),
                             QString::number(r.system),
                             numberText(r.heat),
                             numberText(r.volumes[0]),
                             numberText(r.volumes[1]),
                             numberText(r.volumes[2]),
                             QString::number(r.days),
                             QString::number(r.missing),
                             r.reset ? QStringLiteral("да") : QString()};
    }
    if (!m_csv.empty() && !writeCsv(QString::fromStdString(m_csv), table, why))
        return ctx.fail(QStringLiteral("файл %1: %2").arg(QString::fromStdString(m_csv), why));
    QJsonObject o;
    o[QStringLiteral("from")] = from.toString(Qt::ISODate);
    o[QStringLiteral("to")] = to.toString(Qt::ISODate);
    o[QStringLiteral("calculators")] = list;
    QString text;
    for (const QStringList &r : table)
        text += r.join(QLatin1Char('\t')) + QLatin1Char('\n');
    return ctx.print(o, text) ? Done : Failed;
}

int CmdStore::calculators()
{
    QString why;
    ReadingStore store;
    if (!openForQuery(store, m_url, why))
        return ctx.fail(why);
    QList<CalculatorRow> rows;
    const QDate today = QDate::currentDate();
    if (!storeCalculators(store, today, rows, &why))
        return ctx.fail(why);
    QJsonArray list;
    QString text = QStringLiteral("имя\tтип\tномер\tсвязь\tвиден\tитог\tсуточная\tчасовая\tнет дней из 31\tтекст\n");
    for (const CalculatorRow &r : rows) {
        QJsonObject o;
        o[QStringLiteral("name")] = r.name;
        o[QStringLiteral("type")] = r.type;
        o[QStringLiteral("number")] = r.number;
        o[QStringLiteral("link")] = r.link;
        o[QStringLiteral("firstSeen")] = r.firstSeen;
        o[QStringLiteral("lastSeen")] = r.lastSeen;
        o[QStringLiteral("status")] = r.lastStatus;
        o[QStringLiteral("text")] = r.lastText;
        o[QStringLiteral("newestDaily")] = r.newestDaily.isValid() ? QJsonValue(r.newestDaily.toString(Qt::ISODate)) : QJsonValue();
        const QString hourly = r.newestHour >= 0
            ? r.newestHourlyDay.toString(Qt::ISODate) + QStringLiteral(" %1:00").arg(r.newestHour, 2, 10, QLatin1Char('0'))
            : QString();
        o[QStringLiteral("newestHourly")] = hourly.isEmpty() ? QJsonValue() : QJsonValue(hourly);
        o[QStringLiteral("missingDays")] = r.missingDays;
        list.append(o);
        text += QStringList{r.name, QString::number(r.type), QString::number(r.number), r.link, r.lastSeen,
                            r.lastStatus, r.newestDaily.toString(Qt::ISODate), hourly,
                            QString::number(r.missingDays), r.lastText}
                    .join(QLatin1Char('\t'))
            + QLatin1Char('\n');
    }
    QJsonObject o;
    o[QStringLiteral("calculators")] = list;
    return ctx.print(o, text) ? Done : Failed;
}

int CmdStore::exportCsv()
{
    QDate from, to;
    QString why;
    if (!period(m_from, m_to, from, to, why))
        return ctx.usage(why);
    if (m_csv.empty())
        return ctx.usage(QStringLiteral("store export writes to --csv FILE"));
    ReadingStore store;
    if (!openForQuery(store, m_url, why))
        return ctx.fail(why, false);
    QList<QStringList> rows;
    const int kind = m_kind == "daily" ? 0 : m_kind == "hourly" ? 2 : -1;
    if (!storeExport(store, from, to, kind, rows, &why))
        return ctx.fail(why, false);
    if (!writeCsv(QString::fromStdString(m_csv), rows, why))
        return ctx.fail(QStringLiteral("файл %1: %2").arg(QString::fromStdString(m_csv), why), false);
    QTextStream(stderr) << QStringLiteral("записан %1: %2 записей").arg(QString::fromStdString(m_csv)).arg(rows.size() - 1)
                        << Qt::endl;
    return 0;
}

std::unique_ptr<CtlCommand> makeStoreCommand(CtlContext &ctx)
{
    return std::make_unique<CmdStore>(ctx);
}

} // namespace pimctl
