#include "store/ReadingStore.h"

#include "base/Dates.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <csignal>

namespace pim {

namespace {

std::atomic<int> g_connections{0};

const QString kDay = QStringLiteral("yyyy-MM-dd");
const QString kTime = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

QString timeText(const QDateTime &t)
{
    return t.isValid() ? t.toString(kTime) : QString();
}

QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

QVariant textOrNull(const QString &s)
{
    return s.isNull() ? nullText() : QVariant(s);
}

// The tables of schema 1, for the driver's names of a byte string.
QStringList schemaOne(bool postgres)
{
    QString fields;
    for (const StoreField &f : storeFields())
        fields += QStringLiteral(", %1 DOUBLE PRECISION").arg(QLatin1String(f.column));
    const QString bytes = postgres ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    return {
        QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE calculators (type INTEGER NOT NULL, number INTEGER NOT NULL, name TEXT, "
                       "link TEXT, first_seen TEXT, last_seen TEXT, last_status TEXT, last_text TEXT, "
                       "PRIMARY KEY (type, number))"),
        QStringLiteral("CREATE TABLE archive_records (type INTEGER NOT NULL, number INTEGER NOT NULL, "
                       "kind TEXT NOT NULL, system INTEGER NOT NULL, day TEXT NOT NULL, hour INTEGER NOT NULL, "
                       "provisional INTEGER NOT NULL, read_at TEXT NOT NULL, image %1 NOT NULL%2, "
                       "PRIMARY KEY (type, number, kind, system, day, hour))")
            .arg(bytes, fields),
        QStringLiteral("CREATE TABLE states (type INTEGER NOT NULL, number INTEGER NOT NULL, read_at TEXT NOT NULL, "
                       "system INTEGER NOT NULL, names TEXT NOT NULL, value_texts TEXT NOT NULL, "
                       "PRIMARY KEY (type, number, read_at, system))"),
        QStringLiteral("CREATE TABLE reads (run TEXT NOT NULL, type INTEGER NOT NULL, number INTEGER NOT NULL, "
                       "kind TEXT NOT NULL, started TEXT, ended TEXT, status TEXT, records_new INTEGER NOT NULL, "
                       "records_missing INTEGER NOT NULL, records_conflicting INTEGER NOT NULL, "
                       "PRIMARY KEY (run, type, number, kind))"),
        QStringLiteral("INSERT INTO schema_version (version) VALUES (1)"),
    };
}

// What takes schema N to N + 1 (index N - 1).
QList<QStringList> upgrades()
{
    return {
        // 2: the period queries of every calculator look records up by day.
        {QStringLiteral("CREATE INDEX archive_records_day ON archive_records (kind, day)")},
    };
}

QString kindText(int kind)
{
    return arhKindIsDaily(kind) ? QStringLiteral("суточный") : QStringLiteral("часовой");
}

// The test seam of the kill test: PIM_TEST_KILL_STORING=N ends the process
// with SIGKILL after N archive rows of a transaction, before its commit.
int killAfterRows()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("PIM_TEST_KILL_STORING", &ok);
    return ok && n > 0 ? n : -1;
}

} // namespace

QString storeKindName(int kind)
{
    if (kind < 0)
        return QStringLiteral("state");
    return arhKindIsDaily(kind) ? QStringLiteral("daily") : QStringLiteral("hourly");
}

ReadingStore::ReadingStore() = default;

ReadingStore::~ReadingStore()
{
    close();
}

QSqlDatabase ReadingStore::database() const
{
    return m_connection.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(m_connection, false);
}

bool ReadingStore::isOpen() const
{
    return !m_connection.isEmpty() && database().isOpen();
}

void ReadingStore::close()
{
    if (m_connection.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
}

QString ReadingStore::errorText(const QString &what) const
{
    return QStringLiteral("хранилище %1: %2").arg(m_url.display(), what.trimmed());
}

bool ReadingStore::open(const QString &url, QString *error)
{
    StoreUrl u;
    const QString why = StoreUrl::parse(url, u);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    return open(u, error);
}

bool ReadingStore::open(const StoreUrl &url, QString *error)
{
    close();
    m_url = url;
    const auto failed = [&](const QString &what) {
        if (error)
            *error = errorText(what);
        close();
        return false;
    };
    const QString driver = postgres() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver))
        return failed(QStringLiteral("нет драйвера Qt SQL %1 (пакет %2)")
                          .arg(driver, postgres() ? QStringLiteral("libqt6sql6-psql") : QStringLiteral("libqt6sql6-sqlite")));
    if (!postgres()) {
        const QFileInfo fi(url.path);
        if (fi.exists() && !fi.isFile())
            return failed(QStringLiteral("не файл"));
        QDir().mkpath(fi.absolutePath());
    }
    m_connection = QStringLiteral("pim-store-%1").arg(g_connections.fetch_add(1));
    QString why;
    {
        // No handle of the connection may outlive this block: a failure
        // removes the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_connection);
        if (postgres()) {
            db.setHostName(url.host);
            db.setPort(url.port);
            db.setUserName(url.user);
            db.setPassword(url.password);
            db.setDatabaseName(url.database);
            db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        } else {
            db.setDatabaseName(url.path);
            // Parallel workers wait for each other's short transactions
            // instead of failing at once.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=60000"));
        }
        if (!db.open())
            why = db.lastError().text();
    }
    if (!why.isEmpty())
        return failed(why);
    if (!postgres()) {
        // A write-ahead log: readers never wait for the writer, and a
        // killed writer's transaction is simply not there.
        if (!exec(QStringLiteral("PRAGMA journal_mode=WAL"), &why))
            return failed(why);
        exec(QStringLiteral("PRAGMA busy_timeout=60000"), nullptr);
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"), nullptr);
    }
    if (!prepareSchema(&why))
        return failed(why);
    return true;
}

bool ReadingStore::exec(const QString &sql, QString *error)
{
    QSqlQuery q(database());
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

bool ReadingStore::begin(QString *error)
{
    // SQLite takes the write lock at once: a transaction that first reads
    // and then writes could otherwise find another writer in between and
    // fail instead of waiting.
    return exec(postgres() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"), error);
}

bool ReadingStore::commit(QString *error)
{
    return exec(QStringLiteral("COMMIT"), error);
}

void ReadingStore::rollback()
{
    exec(QStringLiteral("ROLLBACK"), nullptr);
}

int ReadingStore::schemaVersion()
{
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

bool ReadingStore::prepareSchema(QString *error)
{
    QString why;
    if (!begin(&why)) {
        *error = why;
        return false;
    }
    const auto failed = [&](const QString &text) {
        rollback();
        *error = text;
        return false;
    };
    // Several machines opening a new server at once: one creates, the others wait.
    if (postgres() && !exec(QStringLiteral("SELECT pg_advisory_xact_lock(2904)"), &why))
        return failed(why);
    // The catalogue, not a probing query: a failed statement would abort
    // a PostgreSQL transaction.
    const QStringList tables = database().tables(QSql::Tables);
    if (!tables.contains(QStringLiteral("schema_version"))) {
        // A store without the table is new only if it holds nothing else
        // either; anything else is not ours to build on.
        if (!tables.isEmpty())
            return failed(QStringLiteral("это не хранилище показаний (нет таблицы schema_version, есть %1)")
                              .arg(tables.join(QStringLiteral(", "))));
        for (const QString &sql : schemaOne(postgres()))
            if (!exec(sql, &why))
                return failed(why);
    }
    const int version = schemaVersion();
    if (version < 1)
        return failed(QStringLiteral("не прочитана версия схемы"));
    if (version > kSchemaVersion)
        return failed(QStringLiteral("схема версии %1 записана более новой программой (эта знает схемы до версии %2); "
                                     "хранилище не изменено, обновите программу")
                          .arg(version)
                          .arg(kSchemaVersion));
    const QList<QStringList> steps = upgrades();
    for (int v = version; v < kSchemaVersion; ++v) {
        for (const QString &sql : steps.value(v - 1))
            if (!exec(sql, &why))
                return failed(QStringLiteral("обновление схемы до версии %1: %2").arg(v + 1).arg(why));
        if (!exec(QStringLiteral("UPDATE schema_version SET version = %1").arg(v + 1), &why))
            return failed(why);
    }
    if (!commit(&why))
        return failed(why);
    return true;
}

bool ReadingStore::newest(int type, int number, int kind, StoredNewest &out, QString *error)
{
    out = StoredNewest();
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT day, hour, provisional FROM archive_records WHERE type = ? AND number = ? "
                             "AND kind = ? AND system = 1 ORDER BY day DESC, hour DESC LIMIT 1"));
    q.addBindValue(type);
    q.addBindValue(number);
    q.addBindValue(storeKindName(kind));
    if (!q.exec()) {
        if (error)
            *error = errorText(q.lastError().text());
        return false;
    }
    if (q.next()) {
        out.any = true;
        out.day = QDate::fromString(q.value(0).toString(), kDay);
        out.hour = q.value(1).toInt();
        out.provisional = q.value(2).toInt() != 0;
    }
    return true;
}

bool ReadingStore::write(const CalculatorRead &read, QList<StoreKindOutcome> &outcome, QString *error)
{
    outcome.clear();
    if (read.type < 0 || read.number < 0)
        return true; // nothing to key it by: the calculator never said who it is
    if (!isOpen()) {
        if (error)
            *error = errorText(QStringLiteral("не открыто"));
        return false;
    }
    QString why;
    const auto failed = [&](const QString &text) {
        rollback();
        outcome.clear();
        if (error)
            *error = errorText(text);
        return false;
    };
    if (!begin(&why))
        return failed(why);
    QSqlDatabase db = database();
    const QString now = timeText(read.readAt.isValid() ? read.readAt : QDateTime::currentDateTime());

    QSqlQuery calc(db);
    calc.prepare(QStringLiteral(
        "INSERT INTO calculators (type, number, name, link, first_seen, last_seen, last_status, last_text) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (type, number) DO UPDATE SET "
        "name = CASE WHEN excluded.name = '' THEN calculators.name ELSE excluded.name END, "
        "link = CASE WHEN excluded.link = '' THEN calculators.link ELSE excluded.link END, "
        "first_seen = COALESCE(calculators.first_seen, excluded.first_seen), "
        "last_seen = COALESCE(excluded.last_seen, calculators.last_seen), "
        "last_status = excluded.last_status, last_text = excluded.last_text"));
    calc.addBindValue(read.type);
    calc.addBindValue(read.number);
    calc.addBindValue(read.name.isNull() ? QString(QLatin1String("")) : read.name);
    calc.addBindValue(read.link.isNull() ? QString(QLatin1String("")) : read.link);
    calc.addBindValue(read.answered ? QVariant(now) : nullText());
    calc.addBindValue(read.answered ? QVariant(now) : nullText());
    calc.addBindValue(read.ok ? QStringLiteral("ok") : QStringLiteral("failed"));
    calc.addBindValue(read.text.isNull() ? QString(QLatin1String("")) : read.text);
    if (!calc.exec())
        return failed(calc.lastError().text());

    QSqlQuery runRow(db);
    runRow.prepare(QStringLiteral(
        "INSERT INTO reads (run, type, number, kind, started, ended, status, records_new, records_missing, "
        "records_conflicting) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (run, type, number, kind) DO UPDATE SET "
        "started = excluded.started, ended = excluded.ended, status = excluded.status, "
        "records_new = excluded.records_new, records_missing = excluded.records_missing, "
        "records_conflicting = excluded.records_conflicting"));
    const auto readRow = [&](const QString &kind, const QDateTime &started, const QDateTime &ended,
                             const QString &status, int added, int missing, int conflicting) {
        runRow.addBindValue(read.run.isEmpty() ? now : read.run);
        runRow.addBindValue(read.type);
        runRow.addBindValue(read.number);
        runRow.addBindValue(kind);
        runRow.addBindValue(textOrNull(timeText(started)));
        runRow.addBindValue(textOrNull(timeText(ended)));
        runRow.addBindValue(status);
        runRow.addBindValue(added);
        runRow.addBindValue(missing);
        runRow.addBindValue(conflicting);
        return runRow.exec();
    };

    if (read.stateRead) {
        QSqlQuery st(db);
        st.prepare(QStringLiteral("INSERT INTO states (type, number, read_at, system, names, value_texts) "
                                  "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (type, number, read_at, system) DO NOTHING"));
        for (const StoreState &s : read.states) {
            st.addBindValue(read.type);
            st.addBindValue(read.number);
            st.addBindValue(timeText(read.stateEnded.isValid() ? read.stateEnded : read.readAt));
            st.addBindValue(s.system);
            st.addBindValue(s.names.join(QLatin1Char('\t')));
            st.addBindValue(s.values.join(QLatin1Char('\t')));
            if (!st.exec())
                return failed(st.lastError().text());
        }
        if (!readRow(storeKindName(-1), read.stateStarted, read.stateEnded, QStringLiteral("ok"),
                     int(read.states.size()), 0, 0))
            return failed(runRow.lastError().text());
    }

    QSqlQuery insert(db), update(db), existing(db);
    existing.prepare(QStringLiteral("SELECT system, day, hour, provisional, image FROM archive_records "
                                    "WHERE type = ? AND number = ? AND kind = ? AND day >= ? AND day <= ?"));
    const int killAfter = killAfterRows();
    int rowsWritten = 0;

    for (const StoreArchive &a : read.archives) {
        StoreKindOutcome o;
        o.kind = a.kind;
        o.missing = a.missing;
        const QString kind = storeKindName(a.kind);
        struct Stored {
            bool provisional;
            QByteArray image;
        };
        QHash<QString, Stored> stored;
        // Only the fields the type has are bound (the others stay NULL):
        // binding a value costs more than storing it.
        QList<StoreField> present;
        for (const StoreField &f : storeFields())
            if (!a.records.isEmpty() && a.records.first().values[size_t(f.field)].has_value())
                present << f;
        QString columns = QStringLiteral("type, number, kind, system, day, hour, provisional, read_at, image");
        QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?");
        QString sets = QStringLiteral("provisional = ?, read_at = ?, image = ?");
        for (const StoreField &f : present) {
            columns += QStringLiteral(", ") + QLatin1String(f.column);
            marks += QStringLiteral(", ?");
            sets += QStringLiteral(", %1 = ?").arg(QLatin1String(f.column));
        }
        insert.prepare(QStringLiteral("INSERT INTO archive_records (%1) VALUES (%2) "
                                      "ON CONFLICT (type, number, kind, system, day, hour) DO NOTHING")
                           .arg(columns, marks));
        update.prepare(QStringLiteral("UPDATE archive_records SET %1 WHERE type = ? AND number = ? AND kind = ? "
                                      "AND system = ? AND day = ? AND hour = ? AND provisional = 1")
                           .arg(sets));
        if (!a.records.isEmpty()) {
            QDate first = a.records.first().day, last = first;
            for (const StoreRecord &r : a.records) {
                first = qMin(first, r.day);
                last = qMax(last, r.day);
            }
            existing.addBindValue(read.type);
            existing.addBindValue(read.number);
            existing.addBindValue(kind);
            existing.addBindValue(first.toString(kDay));
            existing.addBindValue(last.toString(kDay));
            if (!existing.exec())
                return failed(existing.lastError().text());
            while (existing.next())
                stored.insert(QStringLiteral("%1/%2/%3").arg(existing.value(0).toInt()).arg(existing.value(1).toString()).arg(existing.value(2).toInt()),
                              Stored{existing.value(3).toInt() != 0, existing.value(4).toByteArray()});
        }
        for (const StoreRecord &r : a.records) {
            const QString dayText = r.day.toString(kDay);
            const QString key = QStringLiteral("%1/%2/%3").arg(r.system).arg(dayText).arg(r.hour);
            const auto it = stored.constFind(key);
            const auto bindValues = [&](QSqlQuery &q) {
                for (const StoreField &f : present) {
                    const std::optional<double> &v = r.values[size_t(f.field)];
                    q.addBindValue(v ? QVariant(*v) : QVariant(QMetaType::fromType<double>()));
                }
            };
            if (it == stored.constEnd()) {
                insert.addBindValue(read.type);
                insert.addBindValue(read.number);
                insert.addBindValue(kind);
                insert.addBindValue(r.system);
                insert.addBindValue(dayText);
                insert.addBindValue(r.hour);
                insert.addBindValue(r.provisional ? 1 : 0);
                insert.addBindValue(now);
                insert.addBindValue(r.image);
                bindValues(insert);
                if (!insert.exec())
                    return failed(insert.lastError().text());
                if (insert.numRowsAffected() > 0)
                    ++o.added;
            } else if (it->image == r.image && (it->provisional == r.provisional || !it->provisional)) {
                continue; // stored already, the same record
            } else if (it->provisional) {
                // The device's current record of the last read, accumulating
                // since: what the device holds now replaces it.
                update.addBindValue(r.provisional ? 1 : 0);
                update.addBindValue(now);
                update.addBindValue(r.image);
                bindValues(update);
                update.addBindValue(read.type);
                update.addBindValue(read.number);
                update.addBindValue(kind);
                update.addBindValue(r.system);
                update.addBindValue(dayText);
                update.addBindValue(r.hour);
                if (!update.exec())
                    return failed(update.lastError().text());
                ++o.added;
            } else {
                // A complete record that differs from the stored one (the
                // device reinitialised, its clock set back): the stored row
                // stays, the difference is said.
                ++o.conflicting;
                if (o.conflicts.size() < 20)
                    o.conflicts << QStringLiteral("%1 %2%3 система %4")
                                       .arg(kindText(a.kind), shortDateText(r.day),
                                            arhKindIsDaily(a.kind) ? QString()
                                                                   : QStringLiteral(" %1:00").arg(r.hour, 2, 10, QLatin1Char('0')))
                                       .arg(r.system);
                continue;
            }
            if (killAfter > 0 && ++rowsWritten >= killAfter)
                std::raise(SIGKILL);
        }
        if (!readRow(kind, a.started, a.ended, a.status, o.added, o.missing, o.conflicting))
            return failed(runRow.lastError().text());
        outcome.append(o);
    }
    if (!commit(&why))
        return failed(why);
    return true;
}

} // namespace pim
