// The reading store without a device: records made with a two-system
// codec go into an SQLite file of the test's folder, and what comes back
// is what the rules say.

#include "base/Dates.h"
#include "devices/ArhCodec.h"
#include "devices/DeviceModule.h"
#include "store/ReadingStore.h"
#include "store/StorePlan.h"
#include "store/StoreQueries.h"
#include "store/StoreUrl.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

using namespace pim;

namespace {

struct Day {
    const char *date;
    int hour;
    double heat;
    double vol1;
};

// A U29 record per day, both systems alike but system 2 with ten times the heat.
QList<ArhRec> records(const ArhCodec &codec, std::initializer_list<Day> days)
{
    QList<ArhRec> out;
    for (const Day &d : days) {
        ArhRec r = codec.emptyRecord();
        for (int s = 0; s < 2; ++s) {
            codec.setValue(r, s, ArhField::Date, dateToDayNumber(QDate::fromString(d.date, Qt::ISODate)));
            codec.setValue(r, s, ArhField::Hour, d.hour);
            codec.setValue(r, s, ArhField::Heat, d.heat * (s + 1));
            codec.setValue(r, s, ArhField::Vol1, d.vol1);
            codec.setValue(r, s, ArhField::TSupply, 70.5);
        }
        out.append(r);
    }
    return out;
}

CalculatorRead readOf(const QString &name, int number, int kind, const QList<StoreRecord> &recs, const QString &run)
{
    CalculatorRead r;
    r.type = 229;
    r.number = number;
    r.name = name;
    r.link = QStringLiteral("/dev/ttyS0");
    r.run = run;
    r.readAt = QDateTime(QDate(2026, 3, 15), QTime(12, 0));
    r.answered = true;
    r.ok = true;
    r.text = QStringLiteral("готово");
    StoreArchive a;
    a.kind = kind;
    a.records = recs;
    r.archives << a;
    return r;
}

QString url()
{
    return QStringLiteral("sqlite:") + QDir::current().absoluteFilePath(QStringLiteral("readings.sqlite"));
}

int scalar(ReadingStore &store, const QString &sql)
{
    QSqlQuery q(store.database());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

TEST(StoreUrl, TakesTheTwoFormsAndKeepsThePasswordOutOfTexts)
{
    qputenv("PGPASSWORD", "from-env");
    struct Case {
        const char *text;
        StoreUrl::Kind kind;
        const char *pathOrHost;
        int port;
        const char *password;
    } const cases[] = {
        {"sqlite:/data/readings.sqlite", StoreUrl::Kind::Sqlite, "/data/readings.sqlite", 5432, ""},
        {"sqlite:relative.db", StoreUrl::Kind::Sqlite, "relative.db", 5432, ""},
        {"postgresql://meter:secret@db.local:6543/heat", StoreUrl::Kind::Postgres, "db.local", 6543, "secret"},
        {"postgresql://meter@127.0.0.1/heat", StoreUrl::Kind::Postgres, "127.0.0.1", 5432, "from-env"},
        {"sqlite:", StoreUrl::Kind::None, "", 0, ""},
        {"postgresql://db.local/heat", StoreUrl::Kind::None, "", 0, ""},   // no user
        {"postgresql://u@db.local/", StoreUrl::Kind::None, "", 0, ""},     // no database
        {"postgresql://u:pw@db.local:99999/x", StoreUrl::Kind::None, "", 0, ""},
        {"mysql://u@h/db", StoreUrl::Kind::None, "", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        StoreUrl u;
        const QString why = StoreUrl::parse(QString::fromUtf8(c.text), u);
        EXPECT_EQ(u.kind, c.kind);
        EXPECT_EQ(why.isEmpty(), c.kind != StoreUrl::Kind::None) << qPrintable(why);
        EXPECT_FALSE(why.contains(QStringLiteral("pw"))) << qPrintable(why);
        if (c.kind == StoreUrl::Kind::Sqlite) {
            EXPECT_EQ(u.path, QString::fromUtf8(c.pathOrHost));
        }
        if (c.kind == StoreUrl::Kind::Postgres) {
            EXPECT_EQ(u.host, QString::fromUtf8(c.pathOrHost));
            EXPECT_EQ(u.port, c.port);
            EXPECT_EQ(u.password, QString::fromUtf8(c.password));
            EXPECT_FALSE(u.display().contains(u.password));
        }
    }
    qunsetenv("PGPASSWORD");
}

TEST(StorePlan, StopsAtTheNewestStoredRecordUnlessItLeftTheRing)
{
    const QDateTime now(QDate(2026, 3, 16), QTime(12, 30));
    struct Case {
        bool daily;
        StoredNewest newest;
        int ring;
        bool whole;
        qint64 stopAt;
    } const cases[] = {
        {true, {}, 62, true, -1},                                                   // never stored
        {true, {true, QDate(2026, 3, 15), 0, true}, 62, false, storeHours(QDate(2026, 3, 15), 0)},
        {true, {true, QDate(2026, 1, 14), 0, false}, 62, false, storeHours(QDate(2026, 1, 14), 0)}, // nights missed
        {true, {true, QDate(2026, 1, 13), 0, false}, 62, true, -1},                 // left the ring
        {false, {true, QDate(2026, 3, 15), 12, true}, 960, false, storeHours(QDate(2026, 3, 15), 12)},
        {false, {true, QDate(2026, 2, 1), 12, false}, 960, true, -1},
        {false, {true, QDate(2026, 3, 20), 3, false}, 960, false, storeHours(QDate(2026, 3, 20), 3)}, // clock set back
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.newest.day.toString(Qt::ISODate)));
        const ReadPlan p = planIncrementalRead(c.daily, c.newest, c.ring, now);
        EXPECT_EQ(p.whole, c.whole);
        EXPECT_EQ(p.stopAt, c.stopAt);
    }
}

TEST(ReadingStore, StoresOnceReplacesTheProvisionalAndKeepsAConflictingRecord)
{
    std::unique_ptr<ArhCodec> codec = makeArhCodec(ModuleId::U29);
    ReadingStore store;
    QString why;
    ASSERT_TRUE(store.open(url(), &why)) << qPrintable(why);

    // Night 1: three days, the last one the device's current (provisional).
    QList<StoreKindOutcome> o;
    const QList<ArhRec> first = records(*codec, {{"2026-03-13", 0, 100, 10}, {"2026-03-14", 0, 110, 11}, {"2026-03-15", 0, 115, 12}});
    ASSERT_TRUE(store.write(readOf("котельная", 5, ArhDaily, storeRecords(*codec, 2, ArhDaily, first, true), "n1"), o, &why))
        << qPrintable(why);
    ASSERT_EQ(o.size(), 1);
    EXPECT_EQ(o[0].added, 6);
    EXPECT_EQ(o[0].conflicting, 0);
    StoredNewest newest;
    ASSERT_TRUE(store.newest(229, 5, ArhDaily, newest, &why));
    EXPECT_TRUE(newest.any && newest.provisional);
    EXPECT_EQ(newest.day, QDate(2026, 3, 15));

    // Night 2: the 15th complete now (replaces), the 16th new and current,
    // the 14th read again as it was (skipped), the 13th different (kept).
    const QList<ArhRec> second = records(*codec, {{"2026-03-13", 0, 99, 10}, {"2026-03-14", 0, 110, 11},
                                                  {"2026-03-15", 0, 120, 12}, {"2026-03-16", 0, 121, 13}});
    ASSERT_TRUE(store.write(readOf("котельная", 5, ArhDaily, storeRecords(*codec, 2, ArhDaily, second, true), "n2"), o, &why))
        << qPrintable(why);
    ASSERT_EQ(o.size(), 1);
    EXPECT_EQ(o[0].added, 4);
    EXPECT_EQ(o[0].conflicting, 2);
    EXPECT_EQ(o[0].conflicts.value(0), QStringLiteral("суточный 13.03.2026 система 1"));

    EXPECT_EQ(scalar(store, "SELECT COUNT(*) FROM archive_records"), 8);
    EXPECT_EQ(scalar(store, "SELECT heat FROM archive_records WHERE day = '2026-03-13' AND system = 1"), 100);
    EXPECT_EQ(scalar(store, "SELECT heat FROM archive_records WHERE day = '2026-03-15' AND system = 2"), 240);
    EXPECT_EQ(scalar(store, "SELECT provisional FROM archive_records WHERE day = '2026-03-15' AND system = 1"), 0);
    EXPECT_EQ(scalar(store, "SELECT provisional FROM archive_records WHERE day = '2026-03-16' AND system = 1"), 1);
    // Fields the module lacks stay empty; the image decodes to the columns.
    EXPECT_EQ(scalar(store, "SELECT COUNT(*) FROM archive_records WHERE volume_over_t IS NULL"), 8);
    QSqlQuery q(store.database());
    ASSERT_TRUE(q.exec("SELECT image, t_supply FROM archive_records WHERE day = '2026-03-16' AND system = 2") && q.next());
    ArhRec back(codec->halfSize(), 2);
    back.setHalf(1, q.value(0).toByteArray());
    EXPECT_EQ(q.value(0).toByteArray().size(), codec->halfSize());
    EXPECT_DOUBLE_EQ(codec->value(back, 1, ArhField::Heat), 242);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 70.5);
    EXPECT_EQ(scalar(store, "SELECT records_conflicting FROM reads WHERE run = 'n2'"), 2);
}

TEST(ReadingStore, ConsumptionOfAPeriodCountsDaysAndFlagsAReset)
{
    std::unique_ptr<ArhCodec> codec = makeArhCodec(ModuleId::U29);
    ReadingStore store;
    QString why;
    ASSERT_TRUE(store.open(url(), &why)) << qPrintable(why);
    QList<StoreKindOutcome> o;
    // The period is 2..5 March. "дом": the day before it stored, the 3rd
    // missing. "школа": nothing before it (the oldest inside bounds it).
    // "баня": the counter went back to zero on the 4th.
    const QList<ArhRec> house = records(*codec, {{"2026-03-01", 0, 100, 1000}, {"2026-03-02", 0, 110, 1010},
                                                 {"2026-03-04", 0, 130, 1030}, {"2026-03-05", 0, 150, 1050},
                                                 {"2026-03-06", 0, 170, 1070}});
    const QList<ArhRec> school = records(*codec, {{"2026-03-03", 0, 10, 5}, {"2026-03-05", 0, 14.5, 7}});
    const QList<ArhRec> bath = records(*codec, {{"2026-03-01", 0, 500, 50}, {"2026-03-03", 0, 520, 52},
                                                {"2026-03-04", 0, 3, 1}, {"2026-03-05", 0, 9, 2}});
    ASSERT_TRUE(store.write(readOf("дом", 1, ArhDaily, storeRecords(*codec, 2, ArhDaily, house, false), "r"), o, &why));
    ASSERT_TRUE(store.write(readOf("школа", 2, ArhDaily, storeRecords(*codec, 2, ArhDaily, school, false), "r"), o, &why));
    ASSERT_TRUE(store.write(readOf("баня", 3, ArhDaily, storeRecords(*codec, 2, ArhDaily, bath, false), "r"), o, &why));

    QList<ConsumptionRow> rows;
    ASSERT_TRUE(storeConsumption(store, QDate(2026, 3, 2), QDate(2026, 3, 5), QString(), 1, rows, &why))
        << qPrintable(why);
    ASSERT_EQ(rows.size(), 3);
    // Ordered by name: баня, дом, школа.
    EXPECT_EQ(rows[0].name, QStringLiteral("баня"));
    EXPECT_TRUE(rows[0].reset);
    EXPECT_FALSE(rows[0].heat.has_value());
    EXPECT_EQ(rows[1].name, QStringLiteral("дом"));
    EXPECT_FALSE(rows[1].reset);
    EXPECT_DOUBLE_EQ(rows[1].heat.value_or(-1), 50);
    EXPECT_DOUBLE_EQ(rows[1].volumes[0].value_or(-1), 50);
    EXPECT_EQ(rows[1].days, 3);
    EXPECT_EQ(rows[1].missing, 1);
    EXPECT_DOUBLE_EQ(rows[2].heat.value_or(-1), 4.5);
    EXPECT_EQ(rows[2].days, 2);
    EXPECT_EQ(rows[2].missing, 2);

    // System 2 of one calculator by name.
    ASSERT_TRUE(storeConsumption(store, QDate(2026, 3, 2), QDate(2026, 3, 5), QStringLiteral("дом"), 2, rows, &why));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].system, 2);
    EXPECT_DOUBLE_EQ(rows[0].heat.value_or(-1), 100);

    QList<QStringList> exported;
    ASSERT_TRUE(storeExport(store, QDate(2026, 3, 2), QDate(2026, 3, 5), ArhDaily, exported, &why));
    // The header, then дом 3 days + школа 2 + баня 3, two systems each.
    EXPECT_EQ(exported.size(), 1 + 2 * (3 + 2 + 3));
    EXPECT_EQ(exported[0].value(8), QStringLiteral("hours"));
}

TEST(ReadingStore, SchemaVersionsAndFilesThatAreNoStore)
{
    QString why;
    {
        ReadingStore store;
        ASSERT_TRUE(store.open(url(), &why)) << qPrintable(why);
        EXPECT_EQ(store.schemaVersion(), ReadingStore::kSchemaVersion);
        // Back to schema 1 as an older program left it.
        QSqlQuery q(store.database());
        ASSERT_TRUE(q.exec("DROP INDEX archive_records_day"));
        ASSERT_TRUE(q.exec("UPDATE schema_version SET version = 1"));
    }
    {
        ReadingStore store;
        ASSERT_TRUE(store.open(url(), &why)) << qPrintable(why);
        EXPECT_EQ(store.schemaVersion(), ReadingStore::kSchemaVersion);
        EXPECT_EQ(scalar(store, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'archive_records_day'"), 1);
        QSqlQuery q(store.database());
        ASSERT_TRUE(q.exec("UPDATE schema_version SET version = 99"));
    }
    {
        ReadingStore store;
        EXPECT_FALSE(store.open(url(), &why));
        EXPECT_TRUE(why.contains(QStringLiteral("схема версии 99 записана более новой программой"))) << qPrintable(why);
    }
    // Not a database, and a database of something else.
    QFile junk(QStringLiteral("junk.sqlite"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, 'x'));
    junk.close();
    ReadingStore store;
    EXPECT_FALSE(store.open(QStringLiteral("sqlite:junk.sqlite"), &why));
    EXPECT_TRUE(why.startsWith(QStringLiteral("хранилище sqlite:junk.sqlite: "))) << qPrintable(why);
    {
        ReadingStore other;
        ASSERT_TRUE(other.open(QStringLiteral("sqlite:other.sqlite"), &why));
        QSqlQuery q(other.database());
        ASSERT_TRUE(q.exec("DROP TABLE schema_version"));
    }
    EXPECT_FALSE(store.open(QStringLiteral("sqlite:other.sqlite"), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("это не хранилище показаний"))) << qPrintable(why);
}
