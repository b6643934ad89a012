#include "devices/ParamCodecU27.h"

#include "devices/ParamSupport.h"
#include "devices/ParamTexts.h"
#include "devices/Registry.h"
#include "devices/ValueFormat.h"
#include "protocol/Fields.h"

namespace pim {

using namespace paramsupport;
namespace T = paramtext;
namespace N = paramname;

ParamCodecU27::ParamCodecU27() : m_rec(defaults()) {}

ParamRec27 ParamCodecU27::defaults()
{
    ParamRec27 r;
    r.weight = {1, 2, 3, 4};
    r.type = 1;
    r.coldTemp = 5;
    return r;
}

void ParamCodecU27::loadDefaults()
{
    m_rec = defaults();
    markSet();
    resetCheck();
}

QString ParamCodecU27::DecParam(const Tab &reply, const Identity &id)
{
    const QString err = TestAnswer(reply, moduleFacts(ModuleId::U27).paramLength, Q_Param, id);
    if (!err.isEmpty())
        return err;
    ParamRec27 r;
    for (int i = 0; i < 4; ++i)
        r.weight[i] = GetW(reply, 5 + 2 * i);
    r.type = reply.at(13);
    r.coldTemp = reply.at(14);
    m_rec = r;
    markSet();
    resetCheck();
    return {};
}

QStringList ParamCodecU27::SLfromParam(int) const
{
    QStringList l;
    for (double w : m_rec.weight)
        l << valueFormat().text(w);
    l << integer(m_rec.type) << integer(m_rec.coldTemp);
    return l;
}

QList<QStringList> ParamCodecU27::gridHeader() const
{
    return {T::kGrid27Row1, T::kGrid27Row2};
}

QList<int> ParamCodecU27::gridColumns() const
{
    return {0, 1, 2, 3, 4, 5};
}

void ParamCodecU27::ShowParam(int)
{
    m_singleSystem = true;
    m_form.clear();
    typeControl(m_form, m_rec.type);
    const QString *labels[4] = {&T::kVes1, &T::kVes2, &T::kVesHw, &T::kVes3};
    for (int i = 0; i < 4; ++i)
        editControl(m_form, N::weight(i + 1), *labels[i], real1(m_rec.weight[i])).tag = i + 1;
    editControl(m_form, N::kColdTemp, T::kTx, integer(m_rec.coldTemp));
    updateEnabling();
}

void ParamCodecU27::updateEnabling()
{
    const ParamControl *typeList = m_form.find(N::kType);
    if (ParamControl *c = m_form.find(N::kColdTemp))
        c->enabled = typeList && isOpenSystem(*typeList);
}

bool ParamCodecU27::CheckParam(ParamStatus &status)
{
    resetCheck();
    if (m_form.isEmpty())
        ShowParam(227);
    markSet();
    reportOk(status, T::kOkSingular);
    QString failure;
    auto fail = [&](const ParamControl &c) {
        if (failure.isEmpty())
            failure = c.text + T::kBadValue;
    };
    if (const ParamControl *c = m_form.find(N::kType); c && c->index >= 0)
        m_rec.type = c->index + 1;
    for (int i = 0; i < 4; ++i) {
        ParamControl *c = m_form.find(N::weight(i + 1));
        if (!c)
            continue;
        if (!untouched(*c)) {
            const double v = parseReal(c->text).value_or(-1);
            if (v >= 0 && !wordOf(v)) {
                fail(*c); // would not fit its word: not stored
                continue;
            }
            m_rec.weight[i] = v;
            markTaken(*c);
        }
        if (m_rec.weight[i] < 0)
            fail(*c);
    }
    if (ParamControl *c = m_form.find(N::kColdTemp); c && !untouched(*c)) {
        const auto v = parseInt(c->text);
        if (v && *v >= 0 && *v <= 255) {
            m_rec.coldTemp = int(*v);
            markTaken(*c);
        } else {
            fail(*c);
        }
    }
    updateEnabling();
    if (!failure.isEmpty()) {
        reportFail(status, failure);
        return false;
    }
    return true;
}

QString ParamCodecU27::encode(Tab &data, QString &diff) const
{
    diff.clear();
    data = Tab(moduleFacts(ModuleId::U27).paramLength - 6);
    QStringList bad;
    const QString *labels[4] = {&T::kVes1, &T::kVes2, &T::kVesHw, &T::kVes3};
    for (int i = 0; i < 4; ++i) {
        const auto w = wordOf(m_rec.weight[i]);
        if (!w)
            bad << *labels[i];
        PutW(w.value_or(0), data, 5 + 2 * i - 5);
    }
    if (m_rec.type < 0 || m_rec.type > 255)
        bad << T::kTypeName;
    data.set(13 - 5, m_rec.type);
    if (m_rec.coldTemp < 0 || m_rec.coldTemp > 255)
        bad << T::kTx;
    data.set(14 - 5, m_rec.coldTemp);
    return bad.isEmpty() ? QString() : outOfRange(bad);
}

ParamCodec::ListField ParamCodecU27::listField(int, int index)
{
    if (index >= 0 && index < 4)
        return {&m_rec.weight[size_t(index)], nullptr};
    if (index == 4 || index == 5)
        return {nullptr, index == 4 ? &m_rec.type : &m_rec.coldTemp};
    return {};
}

} // namespace pim
