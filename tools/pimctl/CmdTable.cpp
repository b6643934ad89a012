// table: a frame from a service-console command table, a reply read with
// one, or one raw exchange with the table's frame over --port or --udp.

#include "CtlCommands.h"
#include "CtlRoads.h"
#include "CtlSystems.h"

#include "console/CommandTable.h"
#include "console/Listing.h"
#include "console/TableCodec.h"
#include "links/AsyncReceiver.h"
#include "links/ExchangeEngine.h"

#include <CLI/CLI.hpp>

#include <memory>

namespace pimctl {

using namespace pim;
using namespace pim::console;

namespace {

// Takes the reception once it has ended.
class Collect final : public RxCompletion {
public:
    explicit Collect(Waiter &w) : m_waiter(w) {}
    void rxComplete(const QByteArray &buffer) override
    {
        reply = buffer;
        done = true;
        m_waiter.wake();
    }
    QByteArray reply;
    bool done = false;

private:
    Waiter &m_waiter;
};

class CmdTable final : public CtlCommand {
public:
    using CtlCommand::CtlCommand;

    void add(CLI::App &root) override
    {
        CLI::App *t = addCommand(root, "table",
                                 "table encode FILE [--type T] [--number N]\n"
                                 "          table decode FILE HEX...\n"
                                 "          table send FILE [--decode FILE2] [--type T] [--number N]",
                                 "a frame from a command table, a reply read with one, or one raw exchange "
                                 "(--port or --udp)");
        t->require_subcommand(1);
        auto typeAndNumber = [this](CLI::App *c) {
            c->add_option("--type", m_tableType, "the type the table's @03 gives (225)")
                ->check(CLI::Range(0, 255))
                ->type_name("T");
            c->add_option("--number", m_tableNumber, "the number the table's @04 gives (22)")
                ->check(CLI::Range(0, 65535))
                ->type_name("N");
        };
        m_tableEncode = t->add_subcommand("encode", "the frame (upper-case hex) and the table's report");
        m_tableEncode->add_option("file", m_tableFile, "the command table")->required();
        typeAndNumber(m_tableEncode);
        m_tableDecode = t->add_subcommand("decode", "a reply read field by field with a table");
        m_tableDecode->add_option("file", m_tableFile, "the command table")->required();
        m_tableDecode->add_option("hex", m_hex, "the reply bytes")->required();
        m_tableSend = t->add_subcommand("send", "the table's frame written once; whatever arrives within --timeout");
        m_tableSend->add_option("file", m_tableFile, "the command table")->required();
        m_tableSend->add_option("--decode", m_decodeFile, "the table that reads the reply");
        typeAndNumber(m_tableSend);
        for (CLI::App *c : {m_tableEncode, m_tableDecode, m_tableSend})
            c->fallthrough();
    }

    int run() override
    {
        const QString file = QString::fromStdString(m_tableFile);
        CommandTable table;
        if (const QString error = LoadTable(file, QLatin1Char('\t'), table); !error.isEmpty())
            return ctx.fail(QString(error).replace(QLatin1Char('\r'), QLatin1Char(' ')));

        if (m_tableDecode->parsed()) {
            Tab reply;
            if (!parseBytes(m_hex, reply))
                return ctx.usage(QStringLiteral("bad hex reply"));
            const QStringList report = DecodeTable(table, reply);
            QJsonObject o;
            o[QStringLiteral("report")] = jsonList(report);
            return ctx.print(o, report.join(QLatin1Char('\n')) + QLatin1Char('\n')) ? Done : Failed;
        }

        const Encoded e = EncodeTable(table, m_tableType, m_tableNumber);
        if (m_tableEncode->parsed()) {
            QJsonObject o;
            o[QStringLiteral("frame")] = e.refused ? QJsonValue() : QJsonValue(e.frame.toHex());
            o[QStringLiteral("report")] = jsonList(e.report);
            const QString text = (e.refused ? QString() : e.frame.toHex()) + QLatin1Char('\n')
                + e.report.join(QLatin1Char('\n')) + QLatin1Char('\n');
            if (!ctx.print(o, text))
                return Failed;
            if (e.refused) {
                ctx.ui.note(e.why);
                return Failed;
            }
            return Done;
        }

        // send: a refused table sends nothing.
        if (e.refused) {
            const QStringList listing = requestListing(e, {});
            if (!ctx.json)
                ctx.writeStdout((listing.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
            return ctx.fail(e.why);
        }
        CommandTable decoding;
        if (!m_decodeFile.empty()) {
            if (const QString error = LoadTable(QString::fromStdString(m_decodeFile), QLatin1Char('\t'), decoding);
                !error.isEmpty())
                return ctx.fail(QString(error).replace(QLatin1Char('\r'), QLatin1Char(' ')));
        }
        if (ctx.link.imitation >= 0)
            return ctx.usage(QStringLiteral("table send writes to a line: --port or --udp"));
        if (const int rc = ctx.openLink(); rc >= 0)
            return rc;
        QByteArray reply;
        const int rc = tableSend(e.frame.bytes(), reply);
        if (rc != Done)
            return rc;
        QStringList listing = requestListing(e, {});
        const Tab answer = Tab::fromBytes(reply);
        listing << QStringLiteral("ответ:") << byteLines(answer);
        if (!m_decodeFile.empty())
            listing << DecodeTable(decoding, answer);
        QJsonObject o;
        o[QStringLiteral("request")] = e.frame.toHex();
        o[QStringLiteral("reply")] = answer.toHex();
        o[QStringLiteral("listing")] = jsonList(listing);
        if (!ctx.print(o, listing.join(QLatin1Char('\n')) + QLatin1Char('\n')))
            return Failed;
        if (reply.isEmpty()) {
            ctx.ui.statusFail(QStringLiteral("НЕТ ОТВЕТА"));
            return Failed;
        }
        ctx.ui.statusOk(QStringLiteral("Принял ответ %1 байт").arg(reply.size()));
        return Done;
    }

private:
    int tableSend(const QByteArray &frame, QByteArray &reply)
    {
        ctx.ui.statusBusy(QStringLiteral("ПОСЛАЛ... Ждем ответа"));
        if (!ctx.link.udpHost.isEmpty()) {
            UdpChannel &udp = ctx.engine->udp();
            udp.setHost(ctx.link.udpHost);
            udp.setPort(quint16(ctx.link.udpPort));
            udp.discardPending();
            if (!udp.send(frame))
                return ctx.fail(QStringLiteral("НЕТ СВЯЗИ"));
            QByteArray part;
            // Whatever comes within the time-out.
            const qint64 deadline = ctx.waiter.now() + ctx.link.timeout;
            while (!ctx.waiter.interrupted()) {
                const qint64 left = deadline - ctx.waiter.now();
                if (left <= 0 || !udp.receive(part, int(left)))
                    break;
                reply += part;
            }
            return ctx.waiter.interrupted() ? ctx.interrupted() : int(Done);
        }
        // Serial: one write, and the reception that follows, ended by the
        // receive path once the bytes stop coming, or by the time-out.
        Collect collect(ctx.waiter);
        // Over a modem call its receive path is the one that holds the port.
        std::unique_ptr<AsyncReceiver> own;
        AsyncReceiver *rxPath = ctx.modemRx.get();
        if (!rxPath) {
            own = std::make_unique<AsyncReceiver>(*ctx.engine, nullptr);
            rxPath = own.get();
        }
        AsyncReceiver &rx = *rxPath;
        rx.setServiceHandler(&collect);
        rx.setServicePageActive(true);
        struct Restore {
            AsyncReceiver &rx;
            ~Restore()
            {
                rx.setServicePageActive(false);
                rx.setServiceHandler(nullptr);
            }
        } restore{rx};
        if (!rx.SendAsync(frame))
            return ctx.fail(ctx.link.port + QStringLiteral("НЕТ СВЯЗИ"));
        const qint64 deadline = ctx.waiter.now() + ctx.link.timeout;
        while (!collect.done && !ctx.waiter.interrupted()) {
            const qint64 left = deadline - ctx.waiter.now();
            if (left <= 0)
                break;
            ctx.waiter.wait(int(left));
        }
        if (ctx.waiter.interrupted())
            return ctx.interrupted();
        // Still arriving at the time-out: what came so far.
        reply = collect.done ? collect.reply : rx.RxBuffer();
        return Done;
    }


    std::string m_tableFile, m_decodeFile;
    std::vector<std::string> m_hex;
    int m_tableType = 225, m_tableNumber = 22;
    CLI::App *m_tableEncode = nullptr, *m_tableDecode = nullptr, *m_tableSend = nullptr;
};

} // namespace

std::unique_ptr<CtlCommand> makeTableCommand(CtlContext &ctx)
{
    return std::make_unique<CmdTable>(ctx);
}

} // namespace pimctl
