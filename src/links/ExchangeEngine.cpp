#include "links/ExchangeEngine.h"

#include "devices/Registry.h"
#include "links/StatusSink.h"
#include "protocol/Fields.h"
#include "protocol/Imitation.h"

#include <climits>

namespace pim {

QString linkBusyText()
{
    return QStringLiteral("ИДЕТ ОБМЕН С ПРИБОРОМ, ПОДОЖДИТЕ");
}

ExchangeEngine::ExchangeEngine(Waiter &waiter, QObject *parent)
    : QObject(parent), m_waiter(waiter), m_port(new TCommPortDriver(waiter, this)), m_udp(new UdpChannel(waiter, this))
{
    // The program's port: the page of port settings sets the name later.
    m_port->setPort(pnCustom);
    m_port->setPortName(comPortName(2));
    m_port->setOutputTimeout(1000);
    m_port->setInputTimeout(1000);
    m_port->setOnLost([this] { portLost(); });
}

ExchangeEngine::~ExchangeEngine() = default;

void ExchangeEngine::portLost()
{
    // The port page's own words for a port that is not there; the page's
    // state label stops offering the port as usable.
    if (!m_status)
        return;
    m_status->StatusFail(StatusLabel::LPState, QStringLiteral("занят (отсутсвует)"));
    m_status->StatusFail(StatusLabel::LuState, portBusyText(m_port->PortName()));
}

void ExchangeEngine::setNetworkAddress(const QString &host, int port)
{
    m_netHost = host;
    m_netPort = port;
}

void ExchangeEngine::Pause(int ms)
{
    if (m_replayMode) {
        waiter().processPending();
        return;
    }
    waiter().Pause(ms);
}

void ExchangeEngine::trace(const QString &text, bool onlyVisible)
{
    if (onlyVisible && !m_memo.isVisible())
        return;
    m_memo.insert(text);
}

// ---------------------------------------------------------------- one at a time

bool ExchangeEngine::beginCommand()
{
    QList<int> &depths = m_commandWaitDepths;
    const int depth = waiter().depth();
    if (m_exchanging || (m_commandDepth > 0 && (depths.isEmpty() || depth > depths.last())))
        return false;
    depths.append(depth);
    ++m_commandDepth;
    return true;
}

void ExchangeEngine::endCommand()
{
    if (m_commandDepth <= 0)
        return;
    --m_commandDepth;
    // A stop that came after the command's last exchange ends with it.
    if (m_commandDepth == 0 && m_abort && !m_exchanging)
        aborted();
    QList<int> &depths = m_commandWaitDepths;
    if (!depths.isEmpty())
        depths.removeLast();
}

// ---------------------------------------------------------------- route

void ExchangeEngine::abort()
{
    if (!m_exchanging && m_commandDepth == 0)
        return;
    m_abort = true;
    waiter().interrupt();
}

bool ExchangeEngine::aborted()
{
    m_abort = false;
    waiter().clearInterrupt();
    m_lastError = QStringLiteral("прервано");
    return false;
}

bool ExchangeEngine::Exchange(const Tab &request, Tab &reply)
{
    m_lastError.clear();
    m_lastAttempts = 0;
    if (m_exchanging) {
        m_lastError = linkBusyText();
        return false;
    }
    struct Busy {
        bool &b;
        explicit Busy(bool &x) : b(x) { b = true; }
        ~Busy() { b = false; }
    } busy(m_exchanging);

    if (m_abort)
        return aborted();
    Tab r;
    const bool ok = route(request, r);
    if (m_abort)
        return aborted(); // a reply that came as the stop did is not taken
    if (ok)
        reply = r;
    return ok;
}

bool ExchangeEngine::route(const Tab &request, Tab &reply)
{
    if (m_replayMode) {
        if (!m_replay) {
            m_lastError = QStringLiteral("нет архива для ответа");
            return false;
        }
        Tab r;
        if (!m_replay(request, r))
            return false;
        reply = r;
        return true;
    }
    if (m_imitation) {
        if (!m_imitator) {
            m_lastError = QStringLiteral("нет имитатора");
            return false;
        }
        const Imitator::Result res = m_imitator->ImitReply(request, addressee(request));
        if (res.pauseMs > 0)
            Pause(res.pauseMs);
        reply = res.reply;
        return true;
    }
    if (m_networkActive)
        return udpExchange(request, reply);
    return serialExchange(request, reply);
}

// ---------------------------------------------------------------- serial

QByteArray ExchangeEngine::ScanJunk(const QByteArray &s, int c, const Identity &id)
{
    const ReplyRecognizer::Span f = ReplyRecognizer::findFrame(s, c, id);
    return f.found() ? s.mid(f.at, f.length) : QByteArray();
}

QByteArray ExchangeEngine::readLine(int count, ReplyRecognizer::Wait wait)
{
    quint32 timeout = m_port->InputTimeout();
    switch (wait) {
    case ReplyRecognizer::Wait::Turnaround: timeout = quint32(kExchangePause + int(timeout)); break;
    case ReplyRecognizer::Wait::Glance: timeout = 0; break;
    case ReplyRecognizer::Wait::Timeout: return m_port->ReadBytes(count);
    }
    const quint32 saved = m_port->InputTimeout();
    m_port->setInputTimeout(timeout);
    const QByteArray b = m_port->ReadBytes(count);
    m_port->setInputTimeout(saved);
    return b;
}

bool ExchangeEngine::serialExchange(const Tab &request, Tab &reply)
{
    const QByteArray req = TabToStr(request);
    if (!m_port->OpenPort()) {
        m_lastError = m_port->lastError();
        return false;
    }
    // Another line, or the same one after a port change: whether it echoes
    // is learnt afresh.
    if (m_port->openCount() != m_echoesLearntOn) {
        m_echoesLearntOn = m_port->openCount();
        m_lineEchoes = false;
    }
    // The receive event stays off for the whole exchange, not only during
    // the reads: a poll in the pause after the write would hand the start
    // of the reply to the asynchronous path, which drops it.
    ReceiveHold hold(*m_port);
    // Bytes still coming from an earlier exchange (the tail of a reply read
    // short, noise) answer another request: they go, until the line is
    // quiet (at most a receive queue of them), before this request is
    // written. Quiet is a short silence, not the input time-out: noise
    // behind every reply must not add a second to every exchange. Within
    // the attempts below a late reply to this same request is still welcome.
    if (m_port->RxCount() > 0) {
        const quint32 saved = m_port->InputTimeout();
        m_port->setInputTimeout(qMin<quint32>(saved, kStaleQuietMs));
        m_port->ReadBytes(int(m_port->InBufSize()));
        m_port->setInputTimeout(saved);
    }
    // What the line gives back is told apart by the recognizer: echo,
    // frames of other exchanges, noise, the reply.
    ReplyRecognizer heard(request, m_lineEchoes);
    QByteArray r;
    bool ok = false;
    for (int attempt = 1; attempt <= kSerialAttempts && !waiter().interrupted(); ++attempt) {
        m_lastAttempts = attempt;
        trace(QStringLiteral("ЗАПРОС=") + TabToDecBar(request), true);
        const int written = m_port->SendData(req);
        // A port that failed under the write is closed: no further attempt.
        if (!m_port->IsOpen())
            break;
        heard.startAttempt(written);
        ReplyRecognizer::Verdict v = heard.next();
        for (;; v = heard.next()) {
            if (v.kind == ReplyRecognizer::Kind::KeepReading) {
                const QByteArray got = readLine(v.need, v.wait);
                heard.hear(got);
                if (got.size() < v.need)
                    heard.silence();
            } else if (v.kind == ReplyRecognizer::Kind::Echo) {
                m_lineEchoes = true;
            } else if (v.kind == ReplyRecognizer::Kind::Foreign) {
                trace(QStringLiteral("ЧУЖОЙ ") + ListBytes(heard.bytes(v), QStringLiteral("|"), 0) + QStringLiteral("\r\n"), true);
            } else {
                break;
            }
        }
        const QByteArray &frame = heard.frameRead();
        trace(QStringLiteral("length(r)=") + QString::number(frame.size()) + QLatin1Char(';'), false);
        trace(QStringLiteral(" ОТВЕТ=") + ListBytes(frame, QStringLiteral("|"), 0) + QStringLiteral("\r\n"), true);
        // The rest of what is coming joins what was heard, and the whole is
        // searched. The line is then quiet, so the next attempt starts in step.
        if (v.kind == ReplyRecognizer::Kind::Search && !waiter().interrupted()) {
            const quint32 saved = m_port->InputTimeout();
            m_port->setInputTimeout(kStaleQuietMs);
            heard.hear(m_port->ReadBytes(int(m_port->InBufSize())));
            m_port->setInputTimeout(saved);
            heard.silence();
            v = heard.next();
        }
        if (v.kind == ReplyRecognizer::Kind::Reply) {
            r = heard.bytes(v);
            if (v.inNoise)
                trace(QStringLiteral("ЕСТЬ ") + ListBytes(r, QStringLiteral("|"), 0), true);
            ok = true;
            break;
        }
        trace(QStringLiteral("НЕТ В мУСОРЕ\r\n"), true);
    }
    if (!ok) {
        m_lastError = QStringLiteral("нет ответа");
        return false;
    }
    reply = StrToTab(r);
    return true;
}

// ---------------------------------------------------------------- UDP

bool ExchangeEngine::udpExchange(const Tab &request, Tab &reply)
{
    if (m_netHost.trimmed().isEmpty()) {
        m_lastError = QStringLiteral("нет адреса");
        emit networkAddressMissing();
        return false;
    }
    m_udp->setHost(m_netHost.trimmed());
    m_udp->setPort(quint16(qBound(0, m_netPort, 65535)));
    // Each attempt waits the reply time-out as the operator set it; a
    // request goes out again only when its answer did not come in that
    // time, so a converter that is merely slow gets each request once.
    const int replyWait = int(qMin<quint32>(m_port->InputTimeout(), quint32(INT_MAX)));
    const ReplyShape shape = expectedReply(request);
    QByteArray payload;
    // Takes the first datagram within ms that fits the request. One that
    // does not (a late answer to another request) is passed over and the
    // wait goes on. A duplicate of the reply taken before is a spare answer
    // to a request that went out more than once: it is dropped once for
    // every spare send.
    auto receive = [&](int ms) {
        const qint64 deadline = waiter().now() + qMax(0, ms);
        for (;;) {
            if (!m_udp->receive(payload, int(qMax<qint64>(0, deadline - waiter().now()))))
                return false;
            if (m_udpSpares > 0 && payload == m_udpLastReply) {
                --m_udpSpares;
                continue;
            }
            if (!fits(payload, shape)) {
                ++m_udpPassedOver;
                continue;
            }
            return true;
        }
    };
    // Whatever waits now answered an earlier request (a reply that came
    // too late, a duplicate) or came from elsewhere: it must not pass for
    // the answer to this one.
    m_udpSpares = qMax(0, m_udpSpares - m_udp->discardPending());
    bool ok = false;
    int sends = 0;
    for (int i = 0; i < kUdpAttempts && !waiter().interrupted(); ++i) {
        m_lastAttempts = i + 1;
        if (!m_udp->send(request.bytes())) {
            m_lastError = m_udp->lastError();
            reportUdpFailure();
            return false;
        }
        ++sends;
        if (receive(replyWait)) {
            ok = true;
            break;
        }
    }
    if (!ok) {
        m_lastError = QStringLiteral("нет ответа");
        return false;
    }
    m_udpLastReply = payload;
    m_udpSpares = sends - 1;
    reply = Tab::fromBytes(payload);
    return true;
}

void ExchangeEngine::reportUdpFailure()
{
    // A converter name that does not resolve is said with the name, in the
    // network page's words; other send failures are the caller's "НЕТ СВЯЗИ".
    if (!m_status || !m_udp->unresolved())
        return;
    m_status->StatusFail(StatusLabel::LNstate, QStringLiteral("НЕТ ТАКОГО АДРЕСА"));
    m_status->StatusFail(StatusLabel::LuState, m_udp->lastError());
}

} // namespace pim
