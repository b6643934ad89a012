#pragma once
// The configuration codec of the single-system module U27 (type 227).

#include "devices/ParamCodec.h"
#include "devices/ParamRec.h"

namespace pim {

class ParamCodecU27 final : public ParamCodec {
public:
    ParamCodecU27();
    ModuleId module() const override { return ModuleId::U27; }
    int recordSystems() const override { return 1; }
    QString DecParam(const Tab &reply, const Identity &id) override;
    using ParamCodec::DecParam;
    QStringList SLfromParam(int system) const override;
    // The four flowmeter weights are litres per pulse, as on the page.
    QString listUnit(int, int index) const override { return index >= 0 && index < 4 ? QStringLiteral(" л/имп") : QString(); }
    QList<QStringList> gridHeader() const override;
    QList<int> gridColumns() const override;
    void loadDefaults() override;
    void ShowParam(int type) override;
    bool CheckParam(ParamStatus &status) override;
    QString encode(Tab &data, QString &diff) const override;
    ListField listField(int system, int index) override;

    static ParamRec27 defaults();
    const ParamRec27 &rec() const { return m_rec; }
    ParamRec27 &rec() { return m_rec; }

private:
    void updateEnabling();
    ParamRec27 m_rec;
};

} // namespace pim
