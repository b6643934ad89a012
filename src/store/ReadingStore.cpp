#include "store/ReadingStore.h"

#include "base/Dates.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <tuple>
#include <vector>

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

// A record's place in a kind's rows: its day, hour and system.
qint64 recordKey(int system, QDate day, int hour)
{
    return (day.toJulianDay() * 24 + hour) * 4 + system;
}

QString kindText(int kind)
{
    return arhKindIsDaily(kind) ? QStringLiteral("суточный") : QStringLiteral("часовой");
}

// The test seam of the kill test: PIM_TEST_KILL_STORING=N ends the process
// with SIGKILL once N archive rows of a transaction are written (after the
// statement that holds the Nth), before its commit.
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
        // A new store's pages are 16 KiB (a store made before keeps its
        // own): a record's row is some 600 bytes, and a whole ring goes to
        // the log and the file in a quarter of the writes that 4 KiB pages
        // take. Only a file without tables takes it; before the log.
        exec(QStringLiteral("PRAGMA page_size=16384"), nullptr);
        if (!exec(QStringLiteral("PRAGMA journal_mode=WAL"), &why))
            return failed(why);
        exec(QStringLiteral("PRAGMA busy_timeout=60000"), nullptr);
        // Under a write-ahead log NORMAL syncs at checkpoints, not at every
        // commit: a commit is still whole or absent after a killed process
        // or a crash of the machine (the log's frames are checksummed and
        // a transaction counts only with its commit frame); what a power
        // cut may take is the last transactions, each whole, and the next
        // night reads them again.
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"), nullptr);
        // A whole ring of a large type (some 9 MB of rows) fits the page
        // cache: its pages go to the log once, at the commit, instead of
        // being spilled half-filled and written again.
        exec(QStringLiteral("PRAGMA cache_size=-16384"), nullptr);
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

sqlite3 *ReadingStore::sqliteHandle() const
{
    if (postgres() || !isOpen())
        return nullptr;
    const QVariant v = database().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

QString ReadingStore::insertSql(const Rows &rows, int count)
{
    QString columns = QStringLiteral("type, number, kind, system, day, hour, provisional, read_at, image");
    QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?");
    for (const StoreField &f : rows.present) {
        columns += QStringLiteral(", ") + QLatin1String(f.column);
        marks += QStringLiteral(", ?");
    }
    QString values;
    values.reserve(count * (marks.size() + 4));
    for (int i = 0; i < count; ++i)
        values += (i ? QStringLiteral(", (") : QStringLiteral("(")) + marks + QLatin1Char(')');
    // Another writer of the same calculator (a second machine) may have
    // stored a record since the stored ones were fetched: its row stays.
    return QStringLiteral("INSERT INTO archive_records (%1) VALUES %2 "
                          "ON CONFLICT (type, number, kind, system, day, hour) DO NOTHING")
        .arg(columns, values);
}

bool ReadingStore::insertRows(const Rows &rows, int &added, const std::function<void(int)> &written, QString &why)
{
    // Many rows a statement: a server's round trip per record would cost
    // more than the record. PostgreSQL takes up to 65,535 parameters.
    const int perRow = 9 + int(rows.present.size());
    const int chunk = qMax(1, qMin(500, 30000 / perRow));
    QSqlQuery q(database());
    int prepared = 0;
    for (qsizetype at = 0; at < rows.records.size(); at += chunk) {
        const int n = int(qMin<qsizetype>(chunk, rows.records.size() - at));
        if (n != prepared) {
            if (!q.prepare(insertSql(rows, n))) {
                why = q.lastError().text();
                return false;
            }
            prepared = n;
        }
        for (int i = 0; i < n; ++i) {
            const StoreRecord &r = *rows.records[at + i];
            q.addBindValue(rows.type);
            q.addBindValue(rows.number);
            q.addBindValue(rows.kind);
            q.addBindValue(r.system);
            q.addBindValue(r.day.toString(kDay));
            q.addBindValue(r.hour);
            q.addBindValue(r.provisional ? 1 : 0);
            q.addBindValue(rows.readAt);
            q.addBindValue(r.image);
            for (const StoreField &f : rows.present) {
                const std::optional<double> &v = r.values[size_t(f.field)];
                q.addBindValue(v ? QVariant(*v) : QVariant(QMetaType::fromType<double>()));
            }
        }
        if (!q.exec()) {
            why = q.lastError().text();
            return false;
        }
        added += qMax(0, q.numRowsAffected());
        written(n);
    }
    return true;
}

bool ReadingStore::insertSqlite(const Rows &rows, int &added, const std::function<void(int)> &written, QString &why)
{
    // SQLite's own statement on the connection's handle, inside the
    // transaction the connection holds: a statement of many rows reused,
    // its values bound as they are, without a QVariant or a string per
    // field (through Qt SQL a whole ring cost twenty times the archive
    // pipeline of the same records).
    sqlite3 *db = sqliteHandle();
    if (rows.records.isEmpty())
        return true;
    // In the order of the key: each row lands at the end of the key's
    // index, whose pages then fill up instead of splitting.
    QList<const StoreRecord *> ordered = rows.records;
    std::sort(ordered.begin(), ordered.end(), [](const StoreRecord *a, const StoreRecord *b) {
        return std::tie(a->system, a->day, a->hour) < std::tie(b->system, b->day, b->hour);
    });
    // Many rows a statement, up to SQLite's smallest limit of variables
    // (32,766 since 3.32): fewer steps of the statement machine per row.
    const int perRow = 9 + int(rows.present.size());
    const int chunk = qMax(1, qMin(64, 32766 / perRow));
    const QByteArray kind = rows.kind.toUtf8(), readAt = rows.readAt.toUtf8();
    std::vector<std::array<char, 16>> days(static_cast<size_t>(chunk));
    sqlite3_stmt *st = nullptr;
    int prepared = 0;
    bool ok = true;
    for (qsizetype at = 0; ok && at < ordered.size(); at += chunk) {
        const int n = int(qMin<qsizetype>(chunk, ordered.size() - at));
        if (n != prepared) {
            sqlite3_finalize(st);
            st = nullptr;
            const QByteArray sql = insertSql(rows, n).toUtf8();
            if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
                why = QString::fromUtf8(sqlite3_errmsg(db));
                ok = false;
                break;
            }
            prepared = n;
        }
        int i = 1;
        for (int k = 0; k < n; ++k) {
            const StoreRecord *r = ordered[at + k];
            int y = 0, m = 0, dd = 0;
            r->day.getDate(&y, &m, &dd);
            char *day = days[size_t(k)].data();
            std::snprintf(day, 16, "%04d-%02d-%02d", y, m, dd);
            sqlite3_bind_int(st, i++, rows.type);
            sqlite3_bind_int(st, i++, rows.number);
            sqlite3_bind_text(st, i++, kind.constData(), int(kind.size()), SQLITE_STATIC);
            sqlite3_bind_int(st, i++, r->system);
            sqlite3_bind_text(st, i++, day, 10, SQLITE_STATIC);
            sqlite3_bind_int(st, i++, r->hour);
            sqlite3_bind_int(st, i++, r->provisional ? 1 : 0);
            sqlite3_bind_text(st, i++, readAt.constData(), int(readAt.size()), SQLITE_STATIC);
            sqlite3_bind_blob(st, i++, r->image.constData(), int(r->image.size()), SQLITE_STATIC);
            for (const StoreField &f : rows.present) {
                const std::optional<double> &v = r->values[size_t(f.field)];
                if (v)
                    sqlite3_bind_double(st, i++, *v);
                else
                    sqlite3_bind_null(st, i++);
            }
        }
        if (sqlite3_step(st) != SQLITE_DONE) {
            why = QString::fromUtf8(sqlite3_errmsg(db));
            ok = false;
            break;
        }
        added += sqlite3_changes(db);
        sqlite3_reset(st);
        written(n);
    }
    sqlite3_finalize(st);
    return ok;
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

    QSqlQuery update(db), existing(db);
    existing.prepare(QStringLiteral("SELECT system, day, hour, provisional, image FROM archive_records "
                                    "WHERE type = ? AND number = ? AND kind = ? AND day >= ? AND day <= ?"));
    const int killAfter = killAfterRows();
    int rowsWritten = 0;
    const auto written = [&](int rows) {
        rowsWritten += rows;
        if (killAfter > 0 && rowsWritten >= killAfter)
            std::raise(SIGKILL);
    };

    for (const StoreArchive &a : read.archives) {
        StoreKindOutcome o;
        o.kind = a.kind;
        o.missing = a.missing;
        const QString kind = storeKindName(a.kind);
        struct Stored {
            bool provisional;
            QByteArray image;
        };
        // What the store holds of the read's days, fetched once: every
        // record is then checked against memory, not the database.
        QHash<qint64, Stored> stored;
        // Only the fields the type has are written (the others stay NULL).
        QList<StoreField> present;
        for (const StoreField &f : storeFields())
            if (!a.records.isEmpty() && a.records.first().values[size_t(f.field)].has_value())
                present << f;
        QString sets = QStringLiteral("provisional = ?, read_at = ?, image = ?");
        for (const StoreField &f : present)
            sets += QStringLiteral(", %1 = ?").arg(QLatin1String(f.column));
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
                stored.insert(recordKey(existing.value(0).toInt(), QDate::fromString(existing.value(1).toString(), kDay),
                                        existing.value(2).toInt()),
                              Stored{existing.value(3).toInt() != 0, existing.value(4).toByteArray()});
            existing.finish();
        }
        update.prepare(QStringLiteral("UPDATE archive_records SET %1 WHERE type = ? AND number = ? AND kind = ? "
                                      "AND system = ? AND day = ? AND hour = ? AND provisional = 1")
                           .arg(sets));
        QList<const StoreRecord *> fresh; // not stored yet: inserted together below
        QSet<qint64> taken;               // keys of this read; a second record of one key is not stored
        for (const StoreRecord &r : a.records) {
            const qint64 key = recordKey(r.system, r.day, r.hour);
            const auto it = stored.constFind(key);
            if (it == stored.constEnd()) {
                if (!taken.contains(key)) {
                    taken.insert(key);
                    fresh.append(&r);
                }
            } else if (it->image == r.image && (it->provisional == r.provisional || !it->provisional)) {
                continue; // stored already, the same record
            } else if (it->provisional) {
                // The device's current record of the last read, accumulating
                // since: what the device holds now replaces it.
                update.addBindValue(r.provisional ? 1 : 0);
                update.addBindValue(now);
                update.addBindValue(r.image);
                for (const StoreField &f : present) {
                    const std::optional<double> &v = r.values[size_t(f.field)];
                    update.addBindValue(v ? QVariant(*v) : QVariant(QMetaType::fromType<double>()));
                }
                update.addBindValue(read.type);
                update.addBindValue(read.number);
                update.addBindValue(kind);
                update.addBindValue(r.system);
                update.addBindValue(r.day.toString(kDay));
                update.addBindValue(r.hour);
                if (!update.exec())
                    return failed(update.lastError().text());
                ++o.added;
                written(1);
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
            }
        }
        const Rows rows{read.type, read.number, kind, now, present, fresh};
        int added = 0;
        const bool ok = sqliteHandle() ? insertSqlite(rows, added, written, why) : insertRows(rows, added, written, why);
        if (!ok)
            return failed(why);
        o.added += added;
        if (!readRow(kind, a.started, a.ended, a.status, o.added, o.missing, o.conflicting))
            return failed(runRow.lastError().text());
        outcome.append(o);
    }
    if (!commit(&why))
        return failed(why);
    return true;
}

} // namespace pim
