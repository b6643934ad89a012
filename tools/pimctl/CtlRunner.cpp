#include "CtlRunner.h"
#include "CtlCli.h"
#include "CtlCommands.h"

#include "base/DataPath.h"
#include "devices/Registry.h"

#include <CLI/CLI.hpp>

#include <QFileInfo>

#include <limits>
#include <unistd.h>

#ifndef PIM_VERSION
#define PIM_VERSION "unknown"
#endif

using namespace pim;

namespace pimctl {

namespace {

const char *const kFooter =
    "exit status: 0 done; 1 the device, the link or a file failed (the status\n"
    "text is the last line on stderr; with --json {\"error\", \"status\"} on stdout\n"
    "too); 2 a usage error; 130 / 143 stopped by SIGINT / SIGTERM (\"чтение\n"
    "прервано\"; an archive read closes the read on the device and keeps what\n"
    "it read)\n";

} // namespace

CtlRunner::CtlRunner() = default;
CtlRunner::~CtlRunner() = default;

void CtlRunner::addGlobalOptions(CLI::App &app)
{
    app.add_option_function<std::string>(
           "--port", [this](const std::string &v) { m_ctx.link.port = QString::fromStdString(v); },
           "serial device (a pimsim pseudo-terminal too)")
        ->type_name("PATH");
    intOption(&app, "--baud", m_ctx.link.baud, 1, 4000000, "N", "line rate (9600)");
    choiceOption(&app, "--parity", {"none", "odd", "even", "mark", "space"}, m_ctx.link.parity, "(none)");
    intOption(&app, "--data-bits", m_ctx.link.dataBits, 5, 8, "5..8", "(8)");
    choiceOption(&app, "--stop-bits", {"1", "1.5", "2"}, m_ctx.link.stopBits, "(1)");
    intOption(&app, "--timeout", m_ctx.link.timeout, 1, 600000, "MS",
              "reply time-out (2000); over UDP the wait for the reply after each send, "
              "which is sent again when it runs out");
    app.add_option_function<std::string>(
           "--udp",
           [this](const std::string &v) {
               const QString s = QString::fromStdString(v);
               const int colon = int(s.lastIndexOf(QLatin1Char(':')));
               m_ctx.link.udpHost = s.left(colon).trimmed();
               if (colon <= 0 || m_ctx.link.udpHost.isEmpty() || !toInt(s.mid(colon + 1), m_ctx.link.udpPort, 1, 65535))
                   throw CLI::ValidationError("--udp", "HOST:PORT is needed, not " + v);
           },
           "a UDP line converter instead of --port")
        ->type_name("HOST:PORT");
    app.add_option_function<std::string>(
           "--imitation",
           [this](const std::string &v) {
               // Only a served type: the imitation of any other would answer
               // with an identity no command can serve.
               if (!toInt(QString::fromStdString(v), m_ctx.link.imitation, kMinTypeCode, kMaxTypeCode) || !typeInfo(m_ctx.link.imitation))
                   throw CLI::ValidationError("--imitation", "not a served type: " + v);
           },
           "the built-in imitation of a served type, no link")
        ->type_name("TYPE");
    intOption(&app, "--type", m_ctx.link.type, 0, 255, "T", "system mode: the identity set by hand (with --number)", &m_ctx.link.typeSet);
    // Any integer: system mode answers an impossible number with its own
    // text, as the window does.
    intOption(&app, "--number", m_ctx.link.number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), "N",
              "the device number of system mode", &m_ctx.link.numberSet);
    app.add_flag("--json", m_ctx.json, "JSON on stdout");
    app.add_flag("--quiet", m_ctx.quiet, "no progress lines (status texts and errors still on stderr)");
    app.add_option_function<std::string>(
           "--trace",
           [this](const std::string &v) {
               if (v.empty())
                   throw CLI::ValidationError("--trace", "a folder is needed");
               m_ctx.link.traceDir = QFileInfo(QString::fromStdString(v)).absoluteFilePath();
           },
           "the folder of the trace and dump files (" + CtlContext::defaultTraceFolder().toStdString() + ")")
        ->type_name("DIR");
    // Modem: --dial, --pulse, --entry, --dial-timeout.
    addModemOptions(app);
}

void CtlRunner::addModemOptions(CLI::App &app)
{
    app.add_option_function<std::string>(
           "--dial",
           [this](const std::string &v) {
               m_ctx.link.dialNumber = QString::fromStdString(v).trimmed().toUpper();
               m_ctx.link.dialGiven = true;
           },
           "call NUMBER through the modem on --port first, hang up after the command (digits, A-D, * # + , W P "
           "T ! @ and blanks, hyphens, brackets only; anything else is refused before the port is opened)")
        ->type_name("NUMBER");
    app.add_flag("--pulse", m_ctx.link.pulse, "pulse dialling (tone by default)");
    app.add_option_function<std::string>(
           "--entry", [this](const std::string &v) { m_ctx.link.entry = QString::fromStdString(v); },
           "number, port, tone or pulse and codes from this entry of the modem page's phone book")
        ->type_name("NAME");
    app.add_option("--dial-timeout", m_ctx.link.dialTimeout, "how long the modem may take to answer a call (60000)")
        ->type_name("MS")
        ->check(CLI::Range(1, 600000));
}

int CtlRunner::run(const QStringList &args)
{
    CLI::App app("Reads a ПИМ calculator: identity, state, configuration and archives; status texts and progress "
                 "on stderr, results on stdout.",
                 "pimctl");
    m_ctx.app = &app;
    useCtlHelp(app);
    // Where the readings' trace and dump files go, said in every help.
    app.footer(kFooter
               + QStringLiteral("trace and dump files (байты состояния, конфигурация.txt, АРХИВ*.txt, байты\n"
                                "архива.txt, байты калибровки.txt) go to --trace DIR, else to\n%1\n")
                     .arg(CtlContext::defaultTraceFolder())
                     .toStdString());
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.set_help_flag("-h,--help", "this text");
    app.set_version_flag("--version", std::string("pimctl ") + PIM_VERSION, "the version");
    // Set before the commands are added, so that each inherits it: global
    // options are taken after the command too.
    app.fallthrough();
    app.require_subcommand(1);
    addGlobalOptions(app);
    m_commands = makeCommands(m_ctx);
    for (const auto &c : m_commands)
        c->add(app);

    std::vector<std::string> argv;
    for (auto it = args.crbegin(); it != args.crend(); ++it)
        argv.push_back(it->toStdString());
    try {
        app.parse(argv);
    } catch (const CLI::CallForHelp &) {
        return m_ctx.writeStdout(QByteArray::fromStdString(app.help())) ? Done : Failed;
    } catch (const CLI::CallForVersion &e) {
        return m_ctx.writeStdout(QByteArray(e.what()) + '\n') ? Done : Failed;
    } catch (const CLI::ParseError &e) {
        return m_ctx.usage(QString::fromStdString(e.what()));
    }

    setTraceFolder(m_ctx.link.traceDir.isEmpty() ? CtlContext::defaultTraceFolder() : m_ctx.link.traceDir);
    m_ctx.ui.setProgress(!m_ctx.quiet, ::isatty(STDERR_FILENO) == 1);
    m_ctx.interrupts.onSignal = [this](int signal) { m_ctx.onSignal(signal); };
    for (const auto &c : m_commands) {
        if (!c->parsed())
            continue;
        const int code = c->run();
        // A modem call ends with the command, whatever it did.
        m_ctx.hangUpModem(code);
        if (CtlSignals::received() && code != Usage)
            return m_ctx.interrupted();
        return code;
    }
    return m_ctx.usage(QStringLiteral("no command"));
}

} // namespace pimctl
