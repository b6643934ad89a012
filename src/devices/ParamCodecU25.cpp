#include "devices/ParamCodecU25.h"

#include "base/Format.h"
#include "devices/ParamSupport.h"
#include "devices/ParamTexts.h"
#include "devices/Registry.h"
#include "devices/ValueFormat.h"
#include "protocol/Fields.h"

namespace pim {

using namespace paramsupport;
namespace T = paramtext;
namespace N = paramname;

namespace {

// hh:mm of minutes after midnight.
QString clockText(int minutes)
{
    const int m = minutes < 0 ? 0 : minutes;
    return Format(u"%.2d:%.2d", {m / 60, m % 60});
}

} // namespace

ParamCodecU25::ParamCodecU25() : m_rec(defaults()) {}

ParamRec25 ParamCodecU25::defaults()
{
    ParamRec25 r;
    r.weight = {100, 100, 100};
    r.electricWeight = 1000;
    r.twoTariffs = 0;
    r.tariffStart1 = r.tariffStart2 = 0;
    r.type = 1;
    r.coldTemp = 5;
    r.useLimit = 0;
    r.limit = 45;
    return r;
}

void ParamCodecU25::loadDefaults()
{
    m_rec = defaults();
    markSet();
    resetCheck();
}

QString ParamCodecU25::DecParam(const Tab &reply, const Identity &id)
{
    const QString err = TestAnswer(reply, moduleFacts(ModuleId::U25).paramLength, Q_Param, id);
    if (!err.isEmpty())
        return err;
    ParamRec25 r;
    for (int i = 0; i < 3; ++i)
        r.weight[i] = GetW(reply, 5 + 2 * i);
    r.electricWeight = GetW(reply, 11);
    r.twoTariffs = reply.at(13);
    r.tariffStart1 = GetW(reply, 14);
    r.tariffStart2 = GetW(reply, 16);
    r.type = reply.at(18);
    r.coldTemp = reply.at(19);
    r.useLimit = reply.at(20);
    r.limit = reply.at(21);
    m_rec = r;
    markSet();
    resetCheck();
    return {};
}

QStringList ParamCodecU25::SLfromParam(int) const
{
    QStringList l;
    for (double w : m_rec.weight)
        l << valueFormat().text(w);
    l << integer(m_rec.electricWeight) << integer(m_rec.twoTariffs) << integer(m_rec.tariffStart1)
      << integer(m_rec.tariffStart2) << integer(m_rec.type) << integer(m_rec.coldTemp) << integer(m_rec.useLimit)
      << integer(m_rec.limit);
    return l;
}

QList<QStringList> ParamCodecU25::gridHeader() const
{
    return {T::kGrid25Row1, T::kGrid25Row2};
}

QList<int> ParamCodecU25::gridColumns() const
{
    QList<int> c;
    for (int i = 0; i < 11; ++i)
        c << i;
    return c;
}

void ParamCodecU25::ShowParam(int)
{
    m_singleSystem = true;
    m_form.clear();
    typeControl(m_form, m_rec.type);
    checkControl(m_form, N::kTwoTariffs, T::kTwoTariffs, m_rec.twoTariffs != 0);
    const int starts[2] = {m_rec.tariffStart1, m_rec.tariffStart2};
    for (int i = 0; i < 2; ++i) {
        ParamControl &c = editControl(m_form, N::tariff(i + 1), T::kTariffStart + QString::number(i + 1),
                                      clockText(starts[i]));
        c.editMask = T::kTariffMask;
    }
    const QString *labels[3] = {&T::kVes1, &T::kVes2, &T::kVesHw};
    for (int i = 0; i < 3; ++i)
        editControl(m_form, N::weight(i + 1), *labels[i], real0(m_rec.weight[i])).tag = i + 1;
    editControl(m_form, N::kElectric, T::kVesElectric, integer(m_rec.electricWeight));
    editControl(m_form, N::kColdTemp, T::kTx, integer(m_rec.coldTemp));
    checkControl(m_form, N::kUseLimit, T::kUseLimit, m_rec.useLimit != 0);
    editControl(m_form, N::kLimit, T::kLimit, integer(m_rec.limit));
}

bool ParamCodecU25::CheckParam(ParamStatus &status)
{
    resetCheck();
    if (m_form.isEmpty())
        ShowParam(225);
    markSet();
    ParamRec25 &r = m_rec;
    QString failure;
    auto fail = [&](const ParamControl &c) {
        if (failure.isEmpty())
            failure = badValue(c.label, c.text);
    };

    if (const ParamControl *c = m_form.find(N::kType); c && c->index >= 0)
        r.type = c->index + 1;
    if (m_form.find(N::kTwoTariffs))
        r.twoTariffs = m_form.checked(N::kTwoTariffs) ? 1 : 0;
    int *starts[2] = {&r.tariffStart1, &r.tariffStart2};
    for (int i = 0; i < 2; ++i) {
        ParamControl *c = m_form.find(N::tariff(i + 1));
        if (!c || untouched(*c))
            continue;
        const int colon = c->text.indexOf(QLatin1Char(':'));
        const QString hText = colon < 0 ? c->text : c->text.left(colon);
        const QString mText = colon < 0 ? QString() : c->text.mid(colon + 1);
        qint64 h = parseInt(hText).value_or(25);
        qint64 m = parseInt(mText).value_or(60);
        if (h >= 24)
            h %= 24; // the same as taking 24 away until it is below
        if (m >= 60)
            m %= 60;
        setEditText(*c, Format(u"%.2d:%.2d", {h, m}));
        *starts[i] = int(h * 60 + m);
    }
    // A weight too large for its word is stored like any other: the range
    // check below names it.
    for (int i = 0; i < 3; ++i) {
        ParamControl *c = m_form.find(N::weight(i + 1));
        if (!c)
            continue;
        if (!untouched(*c)) {
            r.weight[i] = parseReal(c->text).value_or(-1);
            markTaken(*c);
        }
        if (r.weight[i] < 0)
            fail(*c);
    }
    for (auto [name, target] : {std::pair{N::kElectric, &r.electricWeight}, std::pair{N::kColdTemp, &r.coldTemp},
                                std::pair{N::kLimit, &r.limit}}) {
        ParamControl *c = m_form.find(name);
        if (!c || untouched(*c))
            continue;
        if (const auto v = parseInt(c->text)) {
            *target = int(*v);
            markTaken(*c);
        } else {
            fail(*c);
        }
    }
    if (m_form.find(N::kUseLimit))
        r.useLimit = m_form.checked(N::kUseLimit) ? 1 : 0;
    if (!failure.isEmpty()) {
        reportFail(status, failure);
        return false;
    }

    QStringList bad;
    for (int i = 0; i < 3; ++i)
        if (r.weight[i] < 1 || r.weight[i] > 1000)
            bad << (m_form.find(N::weight(i + 1)) ? m_form.find(N::weight(i + 1))->label : T::kVes1);
    if (r.electricWeight < 1 || r.electricWeight > 3600)
        bad << T::kVesElectric;
    if (r.twoTariffs < 0 || r.twoTariffs > 1)
        bad << T::kTwoTariffs;
    if (r.tariffStart1 < 0 || r.tariffStart1 > 1440)
        bad << T::kTariffRange;
    if (r.tariffStart2 < 0 || r.tariffStart2 > 1440)
        bad << T::kTariffRange;
    if (r.type < 1 || r.type > 4)
        bad << T::kTypeName;
    if (r.coldTemp < 1 || r.coldTemp > 100)
        bad << T::kTx;
    if (r.limit < 1 || r.limit > 100)
        bad << T::kLimit;
    if (!bad.isEmpty()) {
        reportFail(status, outOfRange(bad));
        return false;
    }
    if (!status.lastOk())
        reportOk(status, T::kDataOk);
    return true;
}

QString ParamCodecU25::encode(Tab &data, QString &diff) const
{
    diff.clear();
    data = Tab(moduleFacts(ModuleId::U25).paramLength - 6);
    QStringList bad;
    auto put16 = [&](int at, double v, const QString &name) {
        const auto w = wordOf(v);
        if (!w)
            bad << name;
        PutW(w.value_or(0), data, at - 5);
    };
    auto put8 = [&](int at, int v, const QString &name) {
        if (v < 0 || v > 255)
            bad << name;
        data.set(at - 5, v);
    };
    const QString *labels[3] = {&T::kVes1, &T::kVes2, &T::kVesHw};
    for (int i = 0; i < 3; ++i)
        put16(5 + 2 * i, m_rec.weight[i], *labels[i]);
    put16(11, m_rec.electricWeight, T::kVesElectric);
    put8(13, m_rec.twoTariffs, T::kTwoTariffs);
    put16(14, m_rec.tariffStart1, T::kTariffRange);
    put16(16, m_rec.tariffStart2, T::kTariffRange);
    put8(18, m_rec.type, T::kTypeName);
    put8(19, m_rec.coldTemp, T::kTx);
    put8(20, m_rec.useLimit, T::kUseLimit);
    put8(21, m_rec.limit, T::kLimit);
    return bad.isEmpty() ? QString() : outOfRange(bad);
}

ParamCodec::ListField ParamCodecU25::listField(int, int index)
{
    if (index >= 0 && index < 3)
        return {&m_rec.weight[size_t(index)], nullptr};
    int *const fields[] = {&m_rec.electricWeight, &m_rec.twoTariffs, &m_rec.tariffStart1, &m_rec.tariffStart2,
                           &m_rec.type,           &m_rec.coldTemp,   &m_rec.useLimit,     &m_rec.limit};
    return index >= 3 && index < 11 ? ListField{nullptr, fields[index - 3]} : ListField{};
}

} // namespace pim
