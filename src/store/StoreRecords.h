#pragma once
// Archive records as the store keeps them: one row per record half (the
// heating system), its own date and hour, every field its module decodes
// as a named value (absent fields stay empty), and the half's image exactly
// as an .Arh file holds it, so a stored record can always be decoded again.

#include "devices/ArhCodec.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace pim {

// The stored fields: every ArhField but the date and hour, which are the key.
struct StoreField {
    ArhField field;
    const char *column;
};
const QList<StoreField> &storeFields();

struct StoreRecord {
    int system = 1; // 1 or 2
    QDate day;
    int hour = 0;   // 0 in daily records
    bool provisional = false;
    QByteArray image; // one half, as an archive file holds it
    std::array<std::optional<double>, kArhFieldCount> values{};
    // The record's place in time, in hours from the first day of the date
    // scale: what the incremental read compares.
    qint64 hours() const;
};

// The records of a read, one per written half: system s comes from half
// s - 1 of each record (a single-system type has one). The newest record
// read is marked provisional when `newestProvisional` (it is the device's
// current record, still accumulating). Temperatures kept as hundredths of a
// degree are stored in degrees, like the other types'. Records that could
// not have come from a calculator are left out.
QList<StoreRecord> storeRecords(const ArhCodec &codec, int systems, int kind, const QList<ArhRec> &records,
                                bool newestProvisional);

// Hours from the first day of the date scale for a date and hour.
qint64 storeHours(QDate day, int hour);

} // namespace pim
