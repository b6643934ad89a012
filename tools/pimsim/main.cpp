// pimsim: a simulated ПИМ calculator on a pseudo-terminal, on UDP or behind
// a Hayes modem, for training, demonstrations and tests.

#include "CarrierWriter.h"
#include "LineModel.h"
#include "Modem.h"
#include "PtyPort.h"
#include "SimDevice.h"
#include "SimOptions.h"
#include "SimServer.h"

#include "base/SimulatorPorts.h"
#include "base/TextFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkDatagram>
#include <QSocketNotifier>
#include <QTimer>
#include <QUdpSocket>

#include <csignal>
#include <functional>
#include <variant>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace pimsim;
using pim::publishSimulatorPort;
using pim::readFileBytes;
using pim::unpublishSimulatorPort;
using pim::writeFileAtomic;

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

[[noreturn]] void die(const QString &text)
{
    std::fprintf(stderr, "pimsim: %s\n", qPrintable(text));
    std::fflush(stderr);
    std::exit(2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pimsim"));

    const auto parsed = parseSimOptions(app.arguments());
    if (const QString *refused = std::get_if<QString>(&parsed))
        die(*refused);
    const SimOptions &o = std::get<SimOptions>(parsed);

    // A stopped clock is the computer's clock standing at the device time,
    // so no sub-second remainder of the start creeps into the readings.
    std::function<QDateTime()> systemNow;
    if (o.clockStopped)
        systemNow = [clockAt = o.clockAt] { return clockAt; };
    SimDevice device(o.device, systemNow);

    const QString &statePath = o.statePath;
    if (!statePath.isEmpty()) {
        QByteArray bytes;
        if (QFile::exists(statePath)) {
            QString err;
            if (!readFileBytes(statePath, bytes, &err))
                die(err);
            QJsonParseError perr;
            const QJsonDocument doc = QJsonDocument::fromJson(bytes, &perr);
            if (!doc.isObject())
                die(QStringLiteral("%1: %2").arg(statePath, perr.errorString()));
            if (!device.loadState(doc.object(), &err))
                die(QStringLiteral("%1: %2").arg(statePath, err));
        }
        auto save = [&device, statePath] {
            QString err;
            if (!writeFileAtomic(statePath, QJsonDocument(device.saveState()).toJson(), &err))
                std::fprintf(stderr, "pimsim: %s\n", qPrintable(err));
        };
        save();
        device.setOnChanged(save);
    }

    if (o.carrier) {
        QStringList written;
        QString err;
        if (!writeCarrierFiles(device, o.carrierDir, &written, &err))
            die(QStringLiteral("--carrier: ") + err);
        for (const QString &path : written)
            std::fprintf(stderr, "pimsim: carrier file %s\n", qPrintable(path));
    }

    Transcript transcript;
    if (o.transcript) {
        QString err;
        if (!transcript.open(o.transcriptPath, &err))
            die(err);
    }
    SimServer server(device, o.faults, transcript.isOpen() ? &transcript : nullptr, o.device.seed, o.delayMs);

    // Signals end the event loop through a pipe, so cleanup runs normally.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        die(QStringLiteral("socketpair failed"));
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    int rc = 0;
    if (o.udp) {
        const int port = o.udpPort;
        QUdpSocket socket;
        if (!socket.bind(QHostAddress::LocalHost, quint16(port)))
            die(QStringLiteral("cannot bind 127.0.0.1:%1: %2").arg(port).arg(socket.errorString()));
        std::printf("udp 127.0.0.1:%d\n", int(socket.localPort()));
        std::fflush(stdout);
        // The converter's serial line: one reply after the other, each
        // piece one datagram to whoever asked.
        Pacer line([](const QByteArray &) {}, o.baud, true);
        // Stray traffic: another socket of this host answers too, with
        // noise and stale replies, which a client must not take for the
        // converter's.
        QUdpSocket strays;
        if (o.udpStrays && !strays.bind(QHostAddress::LocalHost, 0))
            die(QStringLiteral("cannot bind a second UDP socket: %1").arg(strays.errorString()));
        QByteArray lastReply;
        QObject::connect(&socket, &QUdpSocket::readyRead, &socket, [&] {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram d = socket.receiveDatagram();
                if (!d.isValid())
                    continue;
                // One frame per datagram; a datagram is assembled on its own.
                FrameAssembler assembler;
                const QHostAddress to = d.senderAddress();
                const quint16 toPort = quint16(d.senderPort());
                auto sendTo = [&socket, to, toPort](const QByteArray &bytes) { socket.writeDatagram(bytes, to, toPort); };
                for (const QByteArray &frame : assembler.feed(d.data())) {
                    const QList<Piece> pieces = server.respond(frame);
                    if (strays.state() == QAbstractSocket::BoundState) {
                        strays.writeDatagram(QByteArray("\x00\xFF\x13\x37", 4), to, toPort);
                        if (!lastReply.isEmpty())
                            strays.writeDatagram(lastReply, to, toPort);
                        lastReply.clear();
                        for (const Piece &piece : pieces)
                            lastReply += piece.bytes;
                    }
                    line.send(pieces, int(frame.size()), sendTo);
                }
            }
        });
        rc = app.exec();
    } else {
        PtyPort pty;
        QString err;
        if (!pty.open(&err))
            die(err);
        Pacer pacer([&pty](const QByteArray &b) { pty.write(b); }, o.baud, false);
        FrameAssembler assembler;
        QTimer gapTimer;
        gapTimer.setSingleShot(true);
        QObject::connect(&gapTimer, &QTimer::timeout, [&] { assembler.reset(); });

        std::unique_ptr<Modem> modem;
        auto toDevice = [&](const QByteArray &bytes) {
            for (const QByteArray &frame : assembler.feed(bytes)) {
                const QList<Piece> pieces = server.respond(frame);
                if (!modem || modem->online())
                    pacer.send(pieces, int(frame.size()));
            }
            if (assembler.pending())
                gapTimer.start(o.frameGapMs);
            else
                gapTimer.stop();
        };
        if (o.modem)
            modem = std::make_unique<Modem>(o.modemOptions, [&pacer](const QByteArray &b) { pacer.send({Piece{b, 0}}); }, toDevice);

        QObject::connect(&pty, &PtyPort::received, [&](const QByteArray &bytes) {
            if (modem)
                modem->fromHost(bytes);
            else
                toDevice(bytes);
        });
        QObject::connect(&pty, &PtyPort::hostClosed, [&] {
            assembler.reset();
            gapTimer.stop();
            pacer.clear();
            if (modem)
                modem->hostClosed();
        });

        // Published before the path is printed, so whoever reads the first
        // line finds the port in the list too.
        if (!publishSimulatorPort(pty.slavePath(), &err))
            std::fprintf(stderr, "pimsim: cannot publish the port: %s\n", qPrintable(err));
        std::printf("%s\n", qPrintable(pty.slavePath()));
        std::fflush(stdout);
        rc = app.exec();
        unpublishSimulatorPort();
    }
    return rc;
}
