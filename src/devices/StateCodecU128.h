#pragma once
// The state codec of the pulse counter U128 (type 128): modification and
// four channels of pulses, weight numbers, weights and totals.

#include "devices/StateCodec.h"

namespace pim {

class StateCodecU128 : public StateCodec {
public:
    ModuleId module() const override { return ModuleId::U128; }
    int stateLength() const override;
    QStringList SLfromState(int system = 0) const override;
    const StateView &view() const override;
    bool valueShown(int index) const override;
    const QStringList &errorTexts(int tag) const override;
    bool hasImitation() const override { return true; }
    QString ImitState(const Tab &request, Imitator &im, Tab &reply) override;

    const StateRec128 &rec() const { return m_rec; }
    StateRec128 &rec() { return m_rec; }
    // The decoding itself, for the configuration of type 128 (read with the
    // state command): fills `rec` only when the text is empty.
    static QString decode128(const Tab &reply, const Identity &id, StateRec128 &rec);
    static QStringList list128(const StateRec128 &rec, const ValueFormat &format);

protected:
    QString decode(const Tab &reply, const Identity &id) override;

private:
    StateRec128 m_rec;
};

} // namespace pim
