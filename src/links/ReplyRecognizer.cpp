#include "links/ReplyRecognizer.h"

#include "devices/Registry.h"
#include "protocol/Fields.h"

namespace pim {

ReplyRecognizer::ReplyRecognizer(const Tab &request, bool lineEchoes)
    : m_req(TabToStr(request)), m_template(TabToStr(IdentityTemplate())), m_code(request.at(4)),
      m_addressed(addressee(request)), m_shape(expectedReply(request)),
      m_replyDiffers(replyDiffersFromRequest(request)), m_lineEchoes(lineEchoes)
{
}

void ReplyRecognizer::startAttempt(int written)
{
    m_written = written;
    m_heard.clear();
    m_stage = Stage::First;
    m_silent = false;
    m_pos = 0;
    m_echoAt = 0;
    m_passes = 0;
    m_inner = Span();
    m_frame.clear();
    m_final = Verdict();
}

void ReplyRecognizer::hear(QByteArrayView bytes)
{
    m_heard.append(bytes);
}

void ReplyRecognizer::silence()
{
    m_silent = true;
}

ReplyRecognizer::Verdict ReplyRecognizer::finish(Kind kind, qsizetype at, qsizetype length, bool inNoise)
{
    m_stage = Stage::Done;
    m_final = Verdict();
    m_final.kind = kind;
    m_final.at = int(at);
    m_final.length = int(length);
    m_final.inNoise = inNoise;
    return m_final;
}

bool ReplyRecognizer::acceptable(QByteArrayView f) const
{
    // An echo of the identity template is never a reply, however whole it
    // came back.
    return f != QByteArrayView(m_template);
}

ReplyRecognizer::Verdict ReplyRecognizer::next()
{
    if (m_stage == Stage::Done)
        return m_final;
    if (m_stage == Stage::Drain) {
        if (!m_silent) {
            Verdict v;
            v.kind = Kind::Search;
            return v;
        }
        // The first frame in the stream that is this request's reply: noise
        // taken for a length can have put the reading by length bytes out of
        // step with it.
        const QByteArrayView s(m_heard);
        for (qsizetype from = 0; from + 6 <= s.size();) {
            const Span f = findFrame(s.sliced(from), m_code, m_addressed);
            if (!f.found())
                break;
            const qsizetype at = from + f.at;
            const QByteArrayView frame = s.sliced(at, f.length);
            if (fits(frame, m_shape) && frame != QByteArrayView(m_req) && acceptable(frame))
                return finish(Kind::Reply, at, f.length, true);
            from = at + 1;
        }
        return finish(Kind::NoReply);
    }

    for (;;) {
        // The frame starting at m_pos, read by its length byte.
        const qsizetype avail = m_heard.size() - m_pos;
        const bool afterEcho = m_stage == Stage::AfterEcho;
        // Behind a frame equal to the request more is owed when the reply
        // must differ from the request or the line echoes; otherwise that
        // frame may be the reply, and what follows is only glanced at.
        const bool expectMore = m_replyDiffers || m_lineEchoes;
        auto echoIsTheReply = [&] {
            return endFrames(true, m_req, m_echoAt, m_req.size());
        };
        if (avail <= 0) {
            if (!m_silent) {
                Verdict v;
                v.need = 1;
                v.wait = m_stage == Stage::First ? Wait::Turnaround
                    : afterEcho && !expectMore   ? Wait::Glance
                                                 : Wait::Timeout;
                return v;
            }
            // Nothing came: behind an echo the copy was the reply.
            if (afterEcho)
                return echoIsTheReply();
            return endFrames(false, QByteArray(), m_pos, 0);
        }
        const int L = quint8(m_heard[m_pos]);
        // A length no frame has: no frame starts here.
        if (L >= 1 && L <= 5) {
            if (afterEcho && !expectMore)
                return echoIsTheReply(); // noise behind a frame that may be the reply
            return endFrames(false, QByteArray(), m_pos, 0);
        }
        const qsizetype total = L == 0 ? 256 : L;
        if (avail < total) {
            if (!m_silent) {
                Verdict v;
                v.need = int(total - avail);
                v.wait = Wait::Timeout;
                return v;
            }
            if (afterEcho && !expectMore)
                return echoIsTheReply();
            // Only what arrived is searched: the zero fill after a short
            // read is no part of any frame.
            QByteArray frame(total, '\0');
            memcpy(frame.data(), m_heard.constData() + m_pos, size_t(avail));
            return endFrames(false, frame, m_pos, avail);
        }
        if (afterEcho) {
            // A whole frame behind the copy of the request: the line echoes.
            m_lineEchoes = true;
            ++m_passes;
            m_stage = Stage::Following;
            Verdict v;
            v.kind = Kind::Echo;
            v.at = int(m_echoAt);
            v.length = int(m_req.size());
            return v;
        }
        bool decided = false;
        const Verdict v = evaluate(m_pos, total, &decided);
        if (decided)
            return v;
        // An echo (or a reply equal to the request): what follows decides.
    }
}

ReplyRecognizer::Verdict ReplyRecognizer::evaluate(qsizetype at, qsizetype total, bool *decided)
{
    *decided = true;
    const QByteArray f = m_heard.mid(at, total);
    if (m_passes >= kMaxPassedFrames)
        return endFrames(f == m_req || fits(f, m_shape), f, at, total);
    if (f == m_req) {
        *decided = false;
        m_stage = Stage::AfterEcho;
        m_echoAt = at;
        m_pos = at + total;
        return Verdict();
    }
    if (fits(f, m_shape))
        return endFrames(true, f, at, total);
    // A frame of the wrong shape may carry the reply inside it (a noise
    // byte taken for the length). The frame itself, whole but of the wrong
    // length, is no reply.
    const Span inner = findFrame(QByteArrayView(f).sliced(1), m_code, m_addressed);
    if (inner.found()) {
        m_inner = Span{at + 1 + inner.at, inner.length};
        return endFrames(false, f, at, total);
    }
    // A whole frame that answers something else (a late reply to an
    // exchange that gave up, a frame of another command): passed over, and
    // the wait for this reply goes on.
    ++m_passes;
    m_pos = at + total;
    m_stage = Stage::Following;
    Verdict v;
    v.kind = Kind::Foreign;
    v.at = int(at);
    v.length = int(total);
    return v;
}

ReplyRecognizer::Verdict ReplyRecognizer::endFrames(bool whole, const QByteArray &frame, qsizetype at,
                                                    qsizetype received)
{
    m_frame = frame;
    if (whole && m_written == m_req.size() && acceptable(frame))
        return finish(Kind::Reply, at, frame.size());
    // The reply found inside the frame, or in what of the frame arrived.
    Span found = m_inner;
    if (!found.found()) {
        found = findFrame(QByteArrayView(m_heard).sliced(at, received), m_code, m_addressed);
        if (found.found())
            found.at += at;
    }
    if (found.found() && acceptable(QByteArrayView(m_heard).sliced(found.at, found.length)))
        return finish(Kind::Reply, found.at, found.length, true);
    // The rest of what is coming (the tail of a reply the length bytes
    // lost step with) joins what was heard, and the whole is searched.
    m_stage = Stage::Drain;
    m_silent = false;
    Verdict v;
    v.kind = Kind::Search;
    return v;
}

// ---------------------------------------------------------------- rules

ReplyShape ReplyRecognizer::expectedReply(const Tab &request)
{
    ReplyShape shape;
    if (request.size() < 6)
        return shape;
    shape.code = request.at(4);
    if (request == IdentityTemplate() || shape.code == Q_NoTu) {
        shape.code = Q_NoTu;
        shape.length = 6;
        return shape;
    }
    // The type's descriptor knows the lengths of its data replies.
    if (const TypeInfo *info = typeInfo(request.at(1))) {
        switch (shape.code) {
        case Q_State: shape.length = info->stateLength; break;
        case Q_Param: shape.length = info->paramLength; break;
        case Q_Arhiv: shape.length = info->arhLength; break;
        default: break;
        }
    }
    return shape;
}

bool ReplyRecognizer::fits(QByteArrayView reply, const ReplyShape &shape)
{
    if (shape.code < 0)
        return true;
    if (reply.size() < 6 || quint8(reply[4]) != shape.code)
        return false;
    return shape.length <= 0 || reply.size() == shape.length;
}

bool ReplyRecognizer::replyDiffersFromRequest(const Tab &request)
{
    if (request == IdentityTemplate())
        return true; // the reply names the device
    switch (request.at(4)) {
    case Q_State:
    case Q_Arhiv:
    case Q_Param:
    case Q_Chang:
    case Q_Cal:
    case Q_ArhNo:
    case Q_SetParam128:
        return true; // a data block
    case Q_ClrArh:
    case Q_SetParam:
    case Q_SetNo:
        return true; // a short status or header reply to a request with data
    case Q_ZeroTime:
    case Q_Init:
    {
        // A status byte, except on the types that give the request back.
        const TypeInfo *t = typeInfo(request.at(1));
        return !t || t->resetHasStatus;
    }
    default:
        // An addressed identity request, Q_ArhBegin, Q_ArhEnd, Q_SetTime
        // (whose reply only counts as an answer), a console frame: the
        // device may answer with the very same bytes.
        return false;
    }
}

ReplyRecognizer::Span ReplyRecognizer::findFrame(QByteArrayView s, int c, const Identity &id)
{
    const int n = int(s.size());
    auto at = [&](int p) { return int(quint8(s[p - 1])); }; // 1-based
    for (int p = 1; p <= n - 5; ++p) {
        const int L = at(p);
        if (c != 0) {
            if (L < 6 || p + L - 1 > n)
                continue;
            const Tab body = Tab::fromBytes(s.sliced(p - 1, L - 1));
            if (at(p + L - 1) != CalcCS(body))
                continue;
            if (at(p + 1) != id.type)
                continue;
            if (at(p + 2) + 256 * at(p + 3) != id.number)
                continue;
            if (at(p + 4) != c)
                continue;
            return Span{p - 1, L};
        }
        // An identity reply names a served type, or is the template (0).
        if (L != 6 || !(at(p + 1) == 0 || isServedType(at(p + 1))) || at(p + 4) != 0)
            continue;
        const Tab body = Tab::fromBytes(s.sliced(p - 1, 5));
        if (at(p + 5) != CalcCS(body))
            continue;
        return Span{p - 1, 6};
    }
    return Span();
}

} // namespace pim
