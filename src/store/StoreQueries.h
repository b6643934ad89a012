#pragma once
// What the store answers: the consumption of a period (the billing
// question), the overview of the calculators, and the records of a period
// as rows for a spreadsheet.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace pim {

class ReadingStore;

struct ConsumptionRow {
    QString name;
    int type = 0;
    int number = 0;
    int system = 1;
    // Used in the period; empty when no record bounds it, or when the
    // counter went backwards inside it (reset).
    std::optional<double> heat;
    std::array<std::optional<double>, 3> volumes;
    int days = 0;    // days of the period with a daily record
    int missing = 0; // days of the period without one
    bool reset = false;
};

// Per calculator and system: the cumulative values of the daily record
// dated `to` (else the newest one inside the period) less those of the
// record dated the day before `from` (else the oldest one inside the
// period). `name` (exact) and `system` (0: every one) narrow the list.
bool storeConsumption(ReadingStore &store, QDate from, QDate to, const QString &name, int system,
                      QList<ConsumptionRow> &rows, QString *error);

struct CalculatorRow {
    QString name, link;
    int type = 0;
    int number = 0;
    QString firstSeen, lastSeen; // "yyyy-MM-ddThh:mm:ss"
    QString lastStatus, lastText;
    QDate newestDaily;
    QDate newestHourlyDay;
    int newestHour = -1;         // -1: no hourly record
    int missingDays = 0;         // of the 31 days up to `today`, without a daily record
};
bool storeCalculators(ReadingStore &store, QDate today, QList<CalculatorRow> &rows, QString *error);

// The records of a period (kind 0 daily, 2 hourly, -1 both), a header row
// first: calculator, kind, system, date, hour, provisional, then every
// stored field. Values in '.'-decimal text, empty where the type has none.
bool storeExport(ReadingStore &store, QDate from, QDate to, int kind, QList<QStringList> &rows, QString *error);

} // namespace pim
