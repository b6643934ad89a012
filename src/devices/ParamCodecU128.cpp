#include "devices/ParamCodecU128.h"

#include "devices/ParamSupport.h"
#include "devices/ParamTexts.h"
#include "devices/Registry.h"
#include "protocol/Fields.h"

namespace pim {

using namespace paramsupport;
namespace T = paramtext;
namespace N = paramname;

namespace {
const QStringList kModItems = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")};

QString channelLabel(int c)
{
    return QStringLiteral("вес,%1 кан").arg(c);
}

// The field holds the weight number; its label says the weight it stands
// for, so a field reading 0 is not taken for a weight of 0.
QString channelLabel(int c, int number)
{
    static const int kWeights[4] = {1000, 100, 10, 1};
    if (number < 0 || number > 3)
        return channelLabel(c);
    return channelLabel(c) + QStringLiteral(", ") + QString::number(kWeights[number]) + T::kLitresPerPulse128;
}
} // namespace

ParamCodecU128::ParamCodecU128() = default;

void ParamCodecU128::loadDefaults()
{
    m_rec = ParamRec128();
    markSet();
    resetCheck();
}

QString ParamCodecU128::DecParam(const Tab &reply, const Identity &id)
{
    // The pulse counter reads its configuration with the state command.
    const QString err = TestAnswer(reply, moduleFacts(ModuleId::U128).stateLength, Q_State, id);
    if (!err.isEmpty())
        return err;
    ParamRec128 r;
    r.modification = reply.at(27);
    for (int c = 0; c < 4; ++c)
        r.weightNumber[c] = reply.at(23 + c);
    m_rec = r;
    markSet();
    resetCheck();
    return {};
}

QStringList ParamCodecU128::SLfromParam(int) const
{
    QStringList l;
    l << integer(m_rec.modification);
    for (int n : m_rec.weightNumber)
        l << integer(n);
    return l;
}

QList<QStringList> ParamCodecU128::gridHeader() const
{
    const QString w = QStringLiteral("№ веса");
    return {{QStringLiteral("модиф"), w, w, w, w},
            {QStringLiteral("КОРБ"), QStringLiteral("1 кан"), QStringLiteral("2 кан"), QStringLiteral("3 кан"),
             QStringLiteral("4 кан")}};
}

QList<int> ParamCodecU128::gridColumns() const
{
    return {0, 1, 2, 3, 4};
}

void ParamCodecU128::ShowParam(int)
{
    m_singleSystem = true;
    m_form.clear();
    ParamControl &mod = resetControl(m_form, N::kModification, ParamControlKind::List);
    mod.label = T::kModification;
    mod.items = kModItems;
    mod.text = integer(m_rec.modification);
    mod.index = int(kModItems.indexOf(mod.text));
    mod.shownText = mod.text;
    for (int c = 1; c <= 4; ++c)
        editControl(m_form, N::channel(c), channelLabel(c, m_rec.weightNumber[c - 1]), integer(m_rec.weightNumber[c - 1]))
            .tag = c;
    updateVisibility();
}

void ParamCodecU128::updateVisibility()
{
    for (int c = 1; c <= 4; ++c)
        if (ParamControl *e = m_form.find(N::channel(c)))
            e->visible = c <= m_rec.modification;
}

bool ParamCodecU128::CheckParam(ParamStatus &status)
{
    resetCheck();
    if (m_form.isEmpty())
        ShowParam(128);
    markSet();
    if (const ParamControl *mod = m_form.find(N::kModification))
        m_rec.modification = int(parseInt(listText(*mod)).value_or(4));
    bool ok = true;
    for (int c = 1; c <= 4 && ok; ++c) {
        ParamControl *e = m_form.find(N::channel(c));
        // A hidden channel cannot be corrected on the page: it keeps its
        // stored number (the encoder still refuses one that does not fit).
        if (!e || c > m_rec.modification)
            continue;
        // Two bits per channel in the write request: a number above 3 would
        // spill into the next channel.
        const auto v = parseInt(e->text);
        if (!v || *v < 0 || *v > 3) {
            reportFail(status, e->text + T::kBadValue);
            ok = false;
            break;
        }
        m_rec.weightNumber[c - 1] = int(*v);
        e->label = channelLabel(c, int(*v));
        reportOk(status, T::kOkSingular);
    }
    updateVisibility();
    return ok;
}

QString ParamCodecU128::encode(Tab &data, QString &diff) const
{
    diff.clear();
    data = Tab(2);
    QStringList bad;
    if (m_rec.modification < 0 || m_rec.modification > 255)
        bad << T::kModification;
    int packed = 0;
    for (int c = 0; c < 4; ++c) {
        const int n = m_rec.weightNumber[c];
        if (n < 0 || n > 3)
            bad << channelLabel(c + 1);
        packed |= (n & 3) << (2 * c);
    }
    data.set(0, m_rec.modification);
    data.set(1, packed);
    return bad.isEmpty() ? QString() : outOfRange(bad);
}

QString ParamCodecU128::writeRequest(const Identity &id, Tab &request) const
{
    request.clear();
    if (lastCheckFailed())
        return lastCheckText();
    Tab data;
    QString diff;
    const QString error = EncParam(data, diff);
    if (!error.isEmpty())
        return error;
    request = SQ128(id, Q_SetParam128, data.at(0), data.at(1));
    return {};
}

bool ParamCodecU128::writeAccepted(const Tab &reply) const
{
    if (reply.size() < 28)
        return false;
    for (int c = 0; c < 4; ++c)
        if (reply.at(23 + c) != m_rec.weightNumber[c])
            return false;
    return reply.at(27) == m_rec.modification;
}

ParamCodec::ListField ParamCodecU128::listField(int, int index)
{
    if (index == 0)
        return {nullptr, &m_rec.modification};
    if (index >= 1 && index < 5)
        return {nullptr, &m_rec.weightNumber[size_t(index - 1)]};
    return {};
}

} // namespace pim
