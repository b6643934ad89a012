#pragma once
// The state codec of the two-system modules U28, U29, U34 and U38, which
// also serve their single-system codes 230, 235, 237 and 239.

#include "devices/StateCodec.h"

namespace pim {

// U28, U29, U34 and U38: one implementation, their differences are tables.
class StateCodecTwoSystem : public StateCodec {
public:
    // One value: encoding, offsets for system 1 and 2 (equal for the byte
    // both halves share), where it goes in the half, and how it is shown.
    struct Field {
        enum Enc { F32, U8 };
        Enc enc;
        int off1;
        int off2;
        double StateHalf::*real;
        int StateHalf::*integer;
        StateViewItem view;
    };
    struct Layout {
        ModuleId module;
        int length;
        QString erundec;
        QList<Field> fields;
    };
    static const Layout &layout(ModuleId id); // U28, U29, U34, U38

    explicit StateCodecTwoSystem(ModuleId id);

    ModuleId module() const override { return m_layout->module; }
    int stateLength() const override { return m_layout->length; }
    int halves() const override { return 2; }
    QStringList SLfromState(int system = 0) const override;
    const StateView &view() const override { return m_view; }
    const QStringList &errorTexts(int tag) const override;
    int errorCode(int tag, int system = 0) const override;
    void setErrorCode(int tag, int system, int code) override;
    // Plausible readings of both systems written by the module's layout, so
    // the module's decoder takes them: temperatures, pressures in the
    // module's unit, flows, the volumes and masses of some months of work
    // at those flows, the heat of those volumes, the error bytes.
    bool hasImitation() const override { return true; }
    QString ImitState(const Tab &request, Imitator &im, Tab &reply) override;

    const StateRec2 &rec() const { return m_rec; }

protected:
    QString decode(const Tab &reply, const Identity &id) override;

private:
    const Layout *m_layout;
    StateView m_view;
    StateRec2 m_rec;
};

} // namespace pim
