#include "store/StorePlan.h"

#include "store/StoreRecords.h"

namespace pim {

ReadPlan planIncrementalRead(bool daily, const StoredNewest &newest, int ringRecords, const QDateTime &now)
{
    ReadPlan plan;
    if (!newest.any || !newest.day.isValid() || ringRecords <= 0)
        return plan;
    const qint64 stored = storeHours(newest.day, daily ? 0 : newest.hour);
    const qint64 current = storeHours(now.date(), daily ? 0 : now.time().hour());
    const qint64 span = qint64(ringRecords) * (daily ? 24 : 1);
    // Out of the ring by now: no record of the ring is stored yet.
    if (stored <= current - span)
        return plan;
    plan.whole = false;
    plan.stopAt = stored;
    return plan;
}

} // namespace pim
