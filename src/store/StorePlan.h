#pragma once
// What a nightly read of one archive kind has to ask, from what the store
// already holds: a pure function, so that the rule is tested without a
// device or a database.

#include <QDate>
#include <QDateTime>

namespace pim {

// The newest record the store holds of a calculator's kind (system 1).
struct StoredNewest {
    bool any = false;
    QDate day;
    int hour = 0;
    bool provisional = false;
};

struct ReadPlan {
    bool whole = true;  // the whole ring, nothing to stop at
    qint64 stopAt = -1; // else: end the read at the first record this old or older (hours, see storeHours)
};

// `ringRecords` is the depth of the kind's ring; `now` the clock the read
// plans by. The read runs from the device's current record backwards and
// ends at the newest stored one, which it reads again: a provisional one
// is replaced by what the device holds now, a complete one is compared
// (equal: skipped; different: a conflict). A calculator never stored, or
// whose newest stored record has left the ring since, gets its whole ring:
// the nights missed fill themselves.
ReadPlan planIncrementalRead(bool daily, const StoredNewest &newest, int ringRecords, const QDateTime &now);

} // namespace pim
