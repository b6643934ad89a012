#pragma once
// The state codec of type 227: one heating system, temperatures in
// hundredths of a degree, a hot-water volume.

#include "devices/StateCodecSingle.h"

namespace pim {

class StateCodecU27 : public StateCodecSingle<StateRec27> {
public:
    StateCodecU27();
    ModuleId module() const override { return ModuleId::U27; }
    int stateLength() const override;
    QString ImitState(const Tab &request, Imitator &im, Tab &reply) override;
};

} // namespace pim
