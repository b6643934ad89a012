// Reply recognition from byte tables: what a line gives after a request is
// played to the recognizer the way the exchange engine plays it (each read
// it asks for takes the next piece that arrived; when nothing more arrives
// the wait ends in silence), and the verdicts it gave are compared.

#include "links/ReplyRecognizer.h"
#include "protocol/Frame.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace pim;

namespace {

QByteArray hex(const char *h)
{
    return Tab::fromHex(QString::fromLatin1(h)).bytes();
}

const Identity kDev{229, 0x1234};

// A whole state reply of type 229 (105 bytes); data byte 41 is `byte41`.
QByteArray stateReply(int byte41 = 0)
{
    Tab data(99);
    data.set(0, 0x55);
    data.set(41, byte41);
    return SQ(kDev, Q_State, data).bytes();
}

QByteArray damaged(QByteArray frame)
{
    frame[frame.size() - 1] = char(quint8(frame.back()) ^ 0x01);
    return frame;
}

// The verdicts, one word each: "read N" (with the wait when it is not the
// input time-out), "echo AT+LEN", "foreign AT+LEN", "search", "reply AT+LEN"
// (read by its length byte), "found AT+LEN" (recovered from noise), "none".
QString drive(ReplyRecognizer &rec, QList<QByteArray> pieces, int written)
{
    rec.startAttempt(written);
    QStringList trail;
    auto span = [](const ReplyRecognizer::Verdict &v) { return QStringLiteral("%1+%2").arg(v.at).arg(v.length); };
    for (int steps = 0; steps < 100; ++steps) {
        const ReplyRecognizer::Verdict v = rec.next();
        switch (v.kind) {
        case ReplyRecognizer::Kind::KeepReading:
            trail << QStringLiteral("read %1").arg(v.need)
                    + (v.wait == ReplyRecognizer::Wait::Turnaround ? QStringLiteral(" (turnaround)")
                       : v.wait == ReplyRecognizer::Wait::Glance   ? QStringLiteral(" (glance)")
                                                                   : QString());
            if (pieces.isEmpty())
                rec.silence();
            else
                rec.hear(pieces.takeFirst());
            break;
        case ReplyRecognizer::Kind::Echo: trail << QStringLiteral("echo ") + span(v); break;
        case ReplyRecognizer::Kind::Foreign: trail << QStringLiteral("foreign ") + span(v); break;
        case ReplyRecognizer::Kind::Search:
            // What still comes joins the stream; then the line is quiet.
            trail << QStringLiteral("search");
            for (const QByteArray &p : pieces)
                rec.hear(p);
            pieces.clear();
            rec.silence();
            break;
        case ReplyRecognizer::Kind::Reply:
            trail << (v.inNoise ? QStringLiteral("found ") : QStringLiteral("reply ")) + span(v);
            return trail.join(QStringLiteral(", "));
        case ReplyRecognizer::Kind::NoReply:
            trail << QStringLiteral("none");
            return trail.join(QStringLiteral(", "));
        }
    }
    return trail.join(QStringLiteral(", ")) + QStringLiteral(", ... never ends");
}

} // namespace

TEST(ReplyRecognizer, SaysWhatTheLineGave)
{
    const Tab state = SQ(kDev, Q_State);         // 06 E5 34 12 01 CE
    const Tab arhNo = SQ(kDev, Q_ArhNo);
    const Tab arhBegin = SQ(kDev, Q_ArhBegin);
    const Tab identity = IdentityTemplate();     // 06 00 00 00 00 FA
    const QByteArray numbers = SQ(kDev, Q_ArhNo, Tab{1, 2, 3, 4}).bytes(); // 10 bytes
    const QByteArray idReply = hex("06 E5 34 12 00 CF");
    const QByteArray reply = stateReply();
    // Byte 46 of this reply is 3: no frame has that length.
    const QByteArray reply3 = stateReply(3);
    const QByteArray half1 = reply.left(1), half2 = reply.mid(1, 40), half3 = reply.mid(41);

    struct Case {
        const char *name;
        Tab request;
        bool lineEchoes;
        QList<QByteArray> pieces;
        const char *trail;
    } cases[] = {
        {"the reply", state, false, {reply}, "read 1 (turnaround), reply 0+105"},
        {"a split reply arriving in pieces", state, false, {half1, half2, half3},
         "read 1 (turnaround), read 104, read 64, reply 0+105"},
        {"nothing at all", state, false, {}, "read 1 (turnaround), search, none"},
        // 30 read as a length makes a frame of the noise and the reply's
        // start; the 3 inside the reply then stops the reading by lengths.
        {"noise whose first byte reads as a length", state, false, {hex("30 AB") + reply3},
         "read 1 (turnaround), foreign 0+48, search, found 2+105"},
        {"noise read as a length swallows the whole reply", Tab(identity), false, {hex("08 00") + idReply},
         "read 1 (turnaround), found 2+6"},
        {"noise of a length no frame has", arhNo, false, {hex("02") + numbers},
         "read 1 (turnaround), search, found 1+10"},
        {"echo then reply", state, false, {state.bytes(), reply},
         "read 1 (turnaround), read 1, echo 0+6, reply 6+105"},
        {"echo, a late foreign frame, the reply", state, true, {state.bytes(), numbers, reply},
         "read 1 (turnaround), read 1, echo 0+6, foreign 6+10, read 1, reply 16+105"},
        {"a late foreign frame before the reply", arhNo, false, {idReply + numbers},
         "read 1 (turnaround), foreign 0+6, reply 6+10"},
        {"a reply equal to the request is only glanced past", arhBegin, false, {arhBegin.bytes()},
         "read 1 (turnaround), read 1 (glance), reply 0+6"},
        {"a reply equal to the request on an echoing line", arhBegin, true, {arhBegin.bytes(), arhBegin.bytes()},
         "read 1 (turnaround), read 1, echo 0+6, read 1, reply 6+6"},
        {"the echoed identity template is never a reply", Tab(identity), false, {identity.bytes()},
         "read 1 (turnaround), read 1, search, none"},
        {"a frame cut short is not completed with zeros", state, false, {hex("08 E5 34 12 01 CC")},
         "read 1 (turnaround), read 2, search, none"},
        // The length byte gives the frame; its sum is the caller's to check.
        {"a damaged checksum on a frame read by its length", state, false, {damaged(reply)},
         "read 1 (turnaround), reply 0+105"},
        {"a damaged checksum in noise", arhNo, false, {hex("02") + damaged(numbers)},
         "read 1 (turnaround), search, none"},
    };
    for (const Case &c : cases) {
        ReplyRecognizer rec(c.request, c.lineEchoes);
        EXPECT_EQ(drive(rec, c.pieces, c.request.size()), QString::fromUtf8(c.trail)) << c.name;
        EXPECT_EQ(rec.lineEchoes(), c.lineEchoes || QByteArray(c.trail).contains("echo")) << c.name;
    }
}

TEST(ReplyRecognizer, EachAttemptStartsAfresh)
{
    // What one attempt heard is no part of the next one's stream.
    const Tab state = SQ(kDev, Q_State);
    ReplyRecognizer rec(state, false);
    EXPECT_EQ(drive(rec, {stateReply().left(50)}, 6), QStringLiteral("read 1 (turnaround), read 55, search, none"));
    EXPECT_EQ(drive(rec, {stateReply()}, 6), QStringLiteral("read 1 (turnaround), reply 0+105"));
    EXPECT_EQ(rec.heard(), stateReply());
}
