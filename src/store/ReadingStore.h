#pragma once
// The reading store: every calculator read, its archive records, its
// states and the reads themselves, in SQLite (a file of its own) or
// PostgreSQL (one server for several reading machines), through Qt SQL.
//
// One object is one connection of its own (a unique connection name), so
// each batch worker or thread opens its own and keeps it for all its
// records. A calculator's read goes in as one transaction: a run killed
// half way leaves every calculator stored whole or not at all.

#include "store/StorePlan.h"
#include "store/StoreRecords.h"
#include "store/StoreUrl.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3;

namespace pim {

// Kinds as the store names them.
QString storeKindName(int kind); // "daily", "hourly", "state"

struct StoreArchive {
    int kind = 0;         // 0 daily, 2 hourly
    QList<StoreRecord> records;
    int missing = 0;      // asked for and not read
    QDateTime started, ended;
    QString status;       // the reader's last status text
};

struct StoreState {
    int system = 1;
    QStringList names;
    QStringList values;
};

// Everything one read of one calculator brings.
struct CalculatorRead {
    int type = -1;
    int number = -1;
    QString name;       // from the list (or empty)
    QString link;
    QString run;        // the run this read belongs to
    QDateTime readAt;   // when the calculator answered
    bool answered = false; // the device answered (first and last seen)
    bool ok = false;
    QString text;       // the last status text
    bool stateRead = false;
    QDateTime stateStarted, stateEnded;
    QList<StoreState> states;
    QList<StoreArchive> archives;
};

// What the store made of one archive kind of a read.
struct StoreKindOutcome {
    int kind = 0;
    int added = 0;       // new rows, and provisional rows replaced
    int conflicting = 0; // complete rows that differ from the stored ones: kept as stored
    int missing = 0;
    QStringList conflicts; // "12.03.2026 система 1", "12.03.2026 05:00 система 2"
};

class ReadingStore {
public:
    // The schema this program writes; a store of a newer one is refused.
    static constexpr int kSchemaVersion = 2;

    ReadingStore();
    ~ReadingStore();
    ReadingStore(const ReadingStore &) = delete;
    ReadingStore &operator=(const ReadingStore &) = delete;

    // Opens (creating the file or the tables when new, upgrading an older
    // schema in one transaction). False with `error` when the store cannot
    // be reached, is not a database, cannot be written or is newer.
    bool open(const StoreUrl &url, QString *error);
    bool open(const QString &url, QString *error);
    bool isOpen() const;
    void close();
    const StoreUrl &url() const { return m_url; }
    QSqlDatabase database() const;

    // The newest record stored of a calculator's kind (system 1).
    bool newest(int type, int number, int kind, StoredNewest &out, QString *error);

    // Writes one calculator's read in one transaction.
    bool write(const CalculatorRead &read, QList<StoreKindOutcome> &outcome, QString *error);

    // The schema version of the open store.
    int schemaVersion();

private:
    // The new rows of one kind of a read.
    struct Rows {
        int type;
        int number;
        QString kind;
        QString readAt;
        QList<StoreField> present; // the fields written; the others stay NULL
        QList<const StoreRecord *> records;
    };
    static QString insertSql(const Rows &rows, int count);
    // Inserts through Qt SQL, many rows a statement (PostgreSQL), or
    // through SQLite's own interface on the connection's handle; `added`
    // counts the rows that went in, `written` is told of every row.
    bool insertRows(const Rows &rows, int &added, const std::function<void(int)> &written, QString &why);
    bool insertSqlite(const Rows &rows, int &added, const std::function<void(int)> &written, QString &why);
    sqlite3 *sqliteHandle() const;

    bool exec(const QString &sql, QString *error);
    bool begin(QString *error);
    bool commit(QString *error);
    void rollback();
    bool prepareSchema(QString *error);
    QString errorText(const QString &what) const;
    bool postgres() const { return m_url.kind == StoreUrl::Kind::Postgres; }

    StoreUrl m_url;
    QString m_connection;
};

} // namespace pim
