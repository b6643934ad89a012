#include "store/StoreRecords.h"

#include "base/Dates.h"

namespace pim {

const QList<StoreField> &storeFields()
{
    static const QList<StoreField> fields{
        {ArhField::Hours, "hours"},
        {ArhField::HoursErr, "hours_err"},
        {ArhField::Heat, "heat"},
        {ArhField::Vol1, "volume1"},
        {ArhField::Vol2, "volume2"},
        {ArhField::Vol3, "volume3"},
        {ArhField::VolHot, "volume_hot"},
        {ArhField::VolOverT, "volume_over_t"},
        {ArhField::Energy1, "energy1"},
        {ArhField::Energy2, "energy2"},
        {ArhField::Quantity4, "quantity4"},
        {ArhField::Quantity5, "quantity5"},
        {ArhField::Quantity6, "quantity6"},
        {ArhField::RunMinutes, "run_minutes"},
        {ArhField::PeriodHeat, "period_heat"},
        {ArhField::PeriodVol1, "period_volume1"},
        {ArhField::PeriodVol2, "period_volume2"},
        {ArhField::PeriodVol3, "period_volume3"},
        {ArhField::PeriodQuantity4, "period_quantity4"},
        {ArhField::PeriodQuantity5, "period_quantity5"},
        {ArhField::PeriodQuantity6, "period_quantity6"},
        {ArhField::TSupply, "t_supply"},
        {ArhField::TReturn, "t_return"},
        {ArhField::TAdd, "t_add"},
        {ArhField::Pressure1, "pressure1"},
        {ArhField::Pressure2, "pressure2"},
        {ArhField::ErrMinutes, "error_minutes"},
        {ArhField::ErrTimeB, "error_time_b"},
        {ArhField::ErrTimeA, "error_time_a"},
        {ArhField::ErrTimeC, "error_time_c"},
        {ArhField::Word184, "word184"},
        {ArhField::Word188, "word188"},
        {ArhField::EnergyA, "energy_a"},
        {ArhField::EnergyB, "energy_b"},
        {ArhField::EnergyC, "energy_c"},
        {ArhField::SysError, "system_error"},
        {ArhField::DevError, "device_error"},
    };
    return fields;
}

qint64 storeHours(QDate day, int hour)
{
    return qint64(dateToDayNumber(day)) * 24 + hour;
}

qint64 StoreRecord::hours() const
{
    return storeHours(day, hour);
}

QList<StoreRecord> storeRecords(const ArhCodec &codec, int systems, int kind, const QList<ArhRec> &records,
                                bool newestProvisional)
{
    const bool daily = arhKindIsDaily(kind);
    const int halves = qBound(1, qMin(systems, codec.halves()), 2);
    // The newest record by its own date and hour, whatever order the read left.
    qint64 newest = LLONG_MIN;
    for (const ArhRec &r : records)
        if (codec.realHalf(r, 0))
            newest = qMax(newest, qint64(codec.day(r, 0)) * 24 + (daily ? 0 : codec.hour(r, 0)));
    QList<StoreRecord> out;
    out.reserve(records.size() * halves);
    for (const ArhRec &r : records) {
        for (int s = 0; s < halves; ++s) {
            if (!codec.realHalf(r, s))
                continue;
            StoreRecord rec;
            rec.system = s + 1;
            rec.day = dayNumberToDate(codec.day(r, s));
            rec.hour = daily ? 0 : codec.hour(r, s);
            rec.provisional = newestProvisional && qint64(codec.day(r, 0)) * 24 + (daily ? 0 : codec.hour(r, 0)) == newest;
            rec.image = r.half(s);
            rec.image.resize(codec.halfSize(), '\0');
            for (const StoreField &f : storeFields()) {
                if (!codec.hasField(f.field))
                    continue;
                double v = codec.value(r, s, f.field);
                const bool temperature = f.field == ArhField::TSupply || f.field == ArhField::TReturn
                    || f.field == ArhField::TAdd;
                if (temperature && !codec.isRealField(f.field))
                    v /= 100.0;
                rec.values[size_t(f.field)] = v;
            }
            out.append(rec);
        }
    }
    return out;
}

} // namespace pim
