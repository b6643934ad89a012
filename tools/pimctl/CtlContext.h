#pragma once
// What every pimctl command works with: the device session, the status on
// stderr, the signals, the waiter, the link (its options from the command
// line, the exchange engine and road once opened, a modem call or a carrier
// file in place of a device), and the way results and failures leave the
// program. The runner fills the link options and hands the context to the
// command that was asked for; a command knows nothing of the others.

#include "CtlOutput.h"
#include "CtlSignals.h"
#include "StoreHooks.h"

#include "devices/DeviceSession.h"
#include "links/Waiter.h"
#include "protocol/Imitation.h"
#include "workflows/ArchiveRange.h"
#include "workflows/ArchiveReading.h"

#include <QDate>
#include <QJsonObject>
#include <QString>

#include <memory>

namespace CLI {
class App;
}

namespace pim {
class AsyncReceiver;
class CarrierFile;
class ExchangeEngine;
class LinkRoad;
class ModemDialer;
} // namespace pim

namespace pimctl {

// 130 and 143 are 128 + SIGINT / SIGTERM: a run stopped by the signal.
enum Exit { Done = 0, Failed = 1, Usage = 2 };

// The road to the device as the global options give it.
struct LinkOptions {
    QString port;
    int baud = 9600;
    int parity = 0;
    int dataBits = 8;
    int stopBits = 0; // 0: 1, 1: 1.5, 2: 2
    int timeout = 2000;
    QString udpHost;
    int udpPort = 0;
    int imitation = -1;
    // System mode: the identity given by hand.
    int type = -1;
    int number = -1;
    bool typeSet = false;
    bool numberSet = false;
    QString traceDir; // --trace: empty for defaultTraceFolder()

    // Through a modem: the number, or a phone-book entry that gives it.
    QString dialNumber;
    bool dialGiven = false; // --dial was given, even empty
    bool pulse = false;
    QString entry;
    QString phoneBook; // set by batch: the program's book, read before --out moves the data folder
    int dialTimeout = 60000;
    bool exitFirst = false, longDistance = false;
    QString exitCode, longCode, cityCode;
};

class CtlContext {
public:
    CtlContext();
    ~CtlContext();
    CtlContext(const CtlContext &) = delete;
    CtlContext &operator=(const CtlContext &) = delete;

    // The text pimctl prints when a signal ended the run.
    static QString interruptedText() { return QStringLiteral("чтение прервано"); }
    // The readings' trace files below the data folder.
    static QString defaultTraceFolder();

    // ---- results and exits (CtlContext.cpp)
    // A usage error: the reason and the help of pimctl on stderr.
    int usage(const QString &why);
    // A failure: its text the last line on stderr, with --json on stdout too.
    int fail(const QString &text, bool jsonToo = true);
    int interrupted();
    bool print(const QJsonObject &json, const QString &text);
    bool writeStdout(const QByteArray &bytes);
    // A change to the device asked on the terminal, unless `yes` answers.
    bool confirm(const QString &question, bool yes);
    // The archive read of `archive` and `report`: the range by `rangeItem`
    // from `today` or by from/to, the progress on stderr. The exit status
    // when no range can be chosen, else -1 and the result in `r`.
    int readArchiveRange(int kind, int type, int rangeItem, QDate today, QDate from, QDate to,
                         pim::ArchiveRange &range, pim::ArchiveReading::Result &r);
    // Inside a wait: the reader stops, the exchange in progress ends.
    void onSignal(int signal);

    // ---- the link (CtlLink.cpp)
    // -1 when the link is ready; otherwise the exit status.
    int openLink();
    bool setupLink(QString &why);
    bool identityKnown();
    void identify();
    int linkFailure();
    // The call ended whatever the command did: "+++", a pause, the port closed.
    void hangUpModem(int exitCode);

    LinkOptions link;
    bool json = false;
    bool quiet = false;
    CLI::App *app = nullptr; // its help follows a usage error

    // The device of this run: its identity, records and view settings.
    pim::DeviceSession session;
    CtlUi ui;
    CtlSignals interrupts;
    // The run's own waiter and imitator, handed to its engine.
    pim::EventLoopWaiter waiter;
    pim::Imitator imitator;
    std::unique_ptr<pim::ExchangeEngine> engine;
    std::unique_ptr<pim::LinkRoad> road;
    pim::ArchiveReading *reader = nullptr; // the read a signal stops
    std::unique_ptr<pim::AsyncReceiver> modemRx;
    // A carrier file answers in place of a device (carrier read).
    std::shared_ptr<pim::CarrierFile> carrier;
    // The reading store of --store (and of batch by default). Owned here,
    // so its connection closes while Qt SQL is still there.
    StoreHooks store;

    bool linkFailed = false;
    QString linkError;
    QString linkFailText; // the last line of a link that failed its own way

private:
    bool checkHandIdentity(QString &why);
    bool resolveConverter();
    bool setupCarrierLink(QString &why);
    // --entry: the number, port and codes of a phone-book entry.
    bool takePhoneEntry(QString &why);
    bool takeDialEntry(QString &why);
    // --dial: the call placed on the opened port; false (with the page's
    // texts said) when it did not connect.
    bool dialModem();

    std::unique_ptr<pim::ModemDialer> m_dialer;
    bool m_stdoutUsed = false;
    bool m_portChecked = false; // --port opened: the identity command may ask the line
};

} // namespace pimctl
