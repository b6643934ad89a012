#pragma once
// Reply recognition: what the bytes a serial line gave after a request
// amount to. The line may give the request back (an echo), may still carry
// a late reply to an earlier request or a frame of another exchange, and
// may add noise whose first byte reads as a frame length. The recognizer
// reads the stream as the device frames it (length byte first) and says
// what to read next; when the frames read by their length bytes give no
// reply, the whole stream is searched.
//
// It does no I/O and knows no clock: the exchange engine reads what it
// asks for, hands over what came, and says when a wait ended with less.

#include "protocol/Frame.h"
#include "protocol/Tab.h"

#include <QByteArray>
#include <QByteArrayView>

namespace pim {

// What a reply to a request must look like: its command code and, where
// the type's descriptor knows it, its length (0: any). code < 0: no
// expectation (too short to be a request).
struct ReplyShape {
    int code = -1;
    int length = 0;
};

class ReplyRecognizer {
public:
    // Whole frames that answer something else, passed over while one
    // attempt waits for its reply.
    static constexpr int kMaxPassedFrames = 16;

    enum class Kind {
        KeepReading, // `need` more bytes, within `wait`
        Echo,        // the line gave the request back: these bytes are skipped
        Foreign,     // a whole frame that answers something else: dropped
        Search,      // no reply by the length bytes: hear the rest until the
                     // line is quiet, then say silence(); the stream is searched
        Reply,       // the reply
        NoReply,     // nothing this attempt heard is the reply
    };
    // How long a KeepReading may wait.
    enum class Wait {
        Turnaround, // the reply's first byte: the device's turn-around and the input time-out
        Timeout,    // the input time-out
        Glance,     // only what is in already: nothing more is owed
    };
    struct Verdict {
        Kind kind = Kind::KeepReading;
        // Echo, Foreign, Reply: the frame's place in heard().
        int at = 0;
        int length = 0;
        // KeepReading.
        int need = 0;
        Wait wait = Wait::Timeout;
        // Reply: recovered from noise, not read by its own length byte.
        bool inNoise = false;
    };

    // lineEchoes: the line is known to give back what is sent (learnt
    // anew per opening of the port; an Echo verdict teaches it too).
    ReplyRecognizer(const Tab &request, bool lineEchoes);

    // A new attempt: the request went out, `written` bytes of it.
    void startAttempt(int written);
    // Bytes the line gave, in order.
    void hear(QByteArrayView bytes);
    // The last wait ended before all that was asked for came.
    void silence();
    // What the bytes heard so far amount to. After Echo and Foreign the
    // recognizer has moved past that frame: ask again. Reply and NoReply
    // end the attempt.
    Verdict next();

    bool lineEchoes() const { return m_lineEchoes; }
    // Everything this attempt heard.
    const QByteArray &heard() const { return m_heard; }
    QByteArray bytes(const Verdict &v) const { return m_heard.mid(v.at, v.length); }
    // The last frame read by its length byte, zero-filled past what came
    // (the terminal trace shows it so); empty when none started.
    const QByteArray &frameRead() const { return m_frame; }

    // ---- the rules
    static ReplyShape expectedReply(const Tab &request);
    static bool fits(QByteArrayView reply, const ReplyShape &shape);
    // Whether a correct reply to this request always differs from it (it
    // carries data), so that a frame equal to the request can only be an echo.
    static bool replyDiffersFromRequest(const Tab &request);
    // Where the first complete frame inside s is: from the device `id` with
    // command code c, or (c = 0) an identity reply. at < 0 when none.
    struct Span {
        qsizetype at = -1;
        qsizetype length = 0;
        bool found() const { return at >= 0; }
    };
    static Span findFrame(QByteArrayView s, int c, const Identity &id);

private:
    enum class Stage { First, AfterEcho, Following, Drain, Done };
    Verdict evaluate(qsizetype at, qsizetype total, bool *decided);
    Verdict endFrames(bool whole, const QByteArray &frame, qsizetype at, qsizetype received);
    Verdict finish(Kind kind, qsizetype at = 0, qsizetype length = 0, bool inNoise = false);
    bool acceptable(QByteArrayView f) const;

    QByteArray m_req;
    QByteArray m_template;
    int m_code;
    Identity m_addressed;
    ReplyShape m_shape;
    bool m_replyDiffers;
    bool m_lineEchoes;
    int m_written = 0;

    QByteArray m_heard;
    Stage m_stage = Stage::First;
    bool m_silent = false;
    qsizetype m_pos = 0;    // where the frame being read starts
    qsizetype m_echoAt = 0; // AfterEcho: where the copy of the request starts
    int m_passes = 0;
    Span m_inner;           // a reply inside a whole frame of another shape
    QByteArray m_frame;
    Verdict m_final;
};

} // namespace pim
