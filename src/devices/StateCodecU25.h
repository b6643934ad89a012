#pragma once
// The state codec of type 225: one heating system, temperatures in
// hundredths of a degree, electric energy in two tariffs.

#include "devices/StateCodecSingle.h"

namespace pim {

class StateCodecU25 : public StateCodecSingle<StateRec25> {
public:
    StateCodecU25();
    ModuleId module() const override { return ModuleId::U25; }
    int stateLength() const override;
    QString ImitState(const Tab &request, Imitator &im, Tab &reply) override;
};

} // namespace pim
