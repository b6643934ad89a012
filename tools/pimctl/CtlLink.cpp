// The link of a pimctl run, as the global options give it: a serial port
// (through a modem call when --dial or --entry say so), a UDP converter,
// the built-in imitation, or a carrier file answering in place of the
// device; the identity given by hand checked as the window checks it.

#include "CtlContext.h"
#include "CtlRoads.h"

#include "carrier/CarrierFile.h"
#include "carrier/CarrierReplay.h"
#include "devices/Registry.h"
#include "links/AsyncReceiver.h"
#include "links/ExchangeEngine.h"
#include "links/ModemDialer.h"
#include "links/PhoneBook.h"
#include "protocol/Imitation.h"
#include "workflows/Identity.h"
#include "workflows/IdentityCheck.h"
#include "workflows/LinkRoad.h"

#include <QFileInfo>
#include <QHostAddress>

using namespace pim;

namespace pimctl {

bool CtlContext::setupLink(QString &why)
{
    // Data carrier: the loaded file answers instead of a device.
    if (carrier)
        return setupCarrierLink(why);
    // A phone-book entry names the port and the number.
    if (!takePhoneEntry(why))
        return false;
    // One road to the device: a second one given would be silently ignored.
    if (int(link.imitation >= 0) + int(!link.udpHost.isEmpty()) + int(!link.port.isEmpty()) > 1) {
        why = QStringLiteral("--port, --udp and --imitation exclude each other");
        return false;
    }
    if (link.imitation < 0 && link.udpHost.isEmpty() && link.port.isEmpty()) {
        why = QStringLiteral("one of --port, --udp or --imitation is needed");
        return false;
    }
    if (!checkHandIdentity(why))
        return false;
    engine = std::make_unique<ExchangeEngine>(waiter);
    engine->setStatus(&ui);
    road = std::make_unique<CountingRoad>(*engine, [this] { identify(); }, ui);
    TCommPortDriver &port = engine->port();
    port.setInputTimeout(quint32(link.timeout));
    if (link.imitation >= 0) {
        registerImitationGenerators(imitator);
        engine->setImitator(&imitator);
        engine->setImitation(true);
    } else if (!link.udpHost.isEmpty()) {
        engine->setNetworkActive(true);
        engine->setNetworkAddress(link.udpHost, link.udpPort);
        if (!resolveConverter())
            return false;
    } else {
        port.setPortName(link.port);
        port.setBaudRate(brCustom);
        port.setBaudRateValue(quint32(link.baud));
        port.setParity(TParity(link.parity));
        port.setDataBits(TDataBits(link.dataBits - 5));
        port.setStopBits(TStopBits(link.stopBits));
        // The port check of the window: the identity command needs it.
        if (!port.OpenPort()) {
            linkError = link.port + QStringLiteral(" занят (отсутсвует)");
            ui.note(linkError);
            ui.statusFail(QStringLiteral("НЕТ СВЯЗИ"));
            linkFailed = true;
            return false;
        }
        m_portChecked = true;
        // Through a modem: the call first.
        if (!dialModem())
            return false;
    }
    if (link.typeSet)
        ui.statusOk(QStringLiteral("номер правильный"));
    return true;
}

// System mode: the identity given by hand, checked as the window's type
// list and number field check it.
bool CtlContext::checkHandIdentity(QString &why)
{
    if (!link.typeSet && !link.numberSet)
        return true;
    if (!link.typeSet || !link.numberSet) {
        why = QStringLiteral("--type and --number go together");
        return false;
    }
    const IdentityCheck::Hand h = IdentityCheck::setByHand(session, link.number, ModelName(link.type));
    if (!h.ok || session.type() != link.type) {
        why = h.ok ? QStringLiteral("НЕСОВПАДЕНИЕ ТИПА УСТРОЙСТВА") : h.status;
        return false;
    }
    return true;
}

// A converter given by name: a name that does not resolve is said with the
// name, not as a bare "НЕТ СВЯЗИ".
bool CtlContext::resolveConverter()
{
    if (!QHostAddress(link.udpHost).isNull())
        return true;
    UdpChannel &udp = engine->udp();
    udp.setHost(link.udpHost);
    udp.setPort(quint16(link.udpPort));
    if (udp.resolve())
        return true;
    linkError = QStringLiteral("преобразователь ") + link.udpHost + QStringLiteral(": имя не найдено");
    ui.note(linkError);
    ui.statusFail(QStringLiteral("НЕТ СВЯЗИ"));
    linkFailed = true;
    return false;
}

int CtlContext::linkFailure()
{
    return fail(ui.lastFailure().isEmpty() ? QStringLiteral("НЕТ СВЯЗИ") : ui.lastFailure());
}

// The identity command of the window, on the command line's status.
void CtlContext::identify()
{
    IdentityCommand command(*engine, ui, session);
    command.portChecked = m_portChecked;
    if (link.imitation >= 0)
        command.ImitType = link.imitation;
    command.AreadNoTuExecute(0);
}

bool CtlContext::identityKnown()
{
    return IdentityCheck::ensure(*road, session);
}

// -1 when the link is ready; otherwise the exit status.
int CtlContext::openLink()
{
    QString why;
    if (setupLink(why))
        return -1;
    if (linkFailed)
        return fail(linkFailText.isEmpty() ? QStringLiteral("НЕТ СВЯЗИ") : linkFailText);
    return usage(why);
}

bool CtlContext::takePhoneEntry(QString &why)
{
    if (!link.dialGiven && link.entry.isEmpty())
        return true;
    if (!takeDialEntry(why))
        return false;
    // Nothing reaches the port unless the whole dial is one: a CR in it
    // would make the modem run the rest as commands, an empty one would
    // leave the modem in command mode for the device's frames.
    DialPlan plan;
    plan.number = link.dialNumber;
    plan.exitFirst = link.exitFirst;
    plan.exitCode = link.exitCode;
    plan.longDistance = link.longDistance;
    plan.longCode = link.longCode;
    plan.cityCode = link.cityCode;
    why = ModemDialer::dialPlanError(plan);
    return why.isEmpty();
}

bool CtlContext::takeDialEntry(QString &why)
{
    if (link.imitation >= 0 || !link.udpHost.isEmpty()) {
        why = QStringLiteral("--dial and --entry call through the modem on --port, not with --udp or --imitation");
        return false;
    }
    if (link.entry.isEmpty()) {
        if (link.port.isEmpty()) {
            why = QStringLiteral("--dial needs the modem's --port");
            return false;
        }
        return true;
    }
    // Read as the modem page keeps it; a book not made yet is the one the
    // page would make.
    PhoneBook book = PhoneBook::defaults();
    const QString path = link.phoneBook.isEmpty() ? PhoneBook::defaultPath() : link.phoneBook;
    QString error;
    if (QFileInfo::exists(path) && !book.load(path, &error)) {
        why = error;
        return false;
    }
    PhoneEntry e;
    if (!book.find(link.entry, &e)) {
        why = QStringLiteral("no entry \"%1\" in the phone book %2").arg(link.entry, QFileInfo(path).absoluteFilePath());
        return false;
    }
    if (const QString refused = book.refusal(link.entry); !refused.isEmpty()) {
        why = refused;
        return false;
    }
    // What the command line gives itself goes before the entry.
    if (link.port.isEmpty())
        link.port = e.port;
    if (link.dialNumber.isEmpty())
        link.dialNumber = e.phone.trimmed().toUpper();
    if (!link.pulse)
        link.pulse = !e.tone;
    link.exitFirst = e.exitFirst();
    link.exitCode = e.exitCode;
    link.longDistance = e.longDistance();
    link.longCode = e.longCode;
    link.cityCode = e.cityCode;
    if (link.dialNumber.isEmpty()) {
        why = QStringLiteral("the phone-book entry \"%1\" has no number").arg(link.entry);
        return false;
    }
    return true;
}

bool CtlContext::dialModem()
{
    if (link.dialNumber.isEmpty())
        return true;
    // The modem's answers come on the asynchronous path; its byte counts
    // are no news on the command line.
    modemRx = std::make_unique<AsyncReceiver>(*engine, nullptr);
    m_dialer = std::make_unique<ModemDialer>(*engine, *modemRx, &ui);
    engine->port().setInputTimeout(quint32(link.timeout));

    DialPlan plan;
    plan.number = link.dialNumber;
    plan.tone = !link.pulse;
    plan.exitFirst = link.exitFirst;
    plan.exitCode = link.exitCode;
    plan.longDistance = link.longDistance;
    plan.longCode = link.longCode;
    plan.cityCode = link.cityCode;
    linkFailed = true;
    if (!m_dialer->dial(plan)) {
        linkFailText = engine->port().PortName() + QStringLiteral(" занят (отсутсвует)");
        linkError = linkFailText;
        return false;
    }
    const qint64 end = waiter.now() + link.dialTimeout;
    while (m_dialer->ModemState() == ModemDialer::Dialling && !waiter.interrupted() && waiter.now() < end)
        waiter.wait(int(end - waiter.now()));
    if (m_dialer->connected()) {
        linkFailed = false;
        return true;
    }
    if (m_dialer->ModemState() == ModemDialer::Dialling) {
        // Not a word from the modem in the time given.
        ui.statusFail(ModemDialer::noLinkText(link.dialNumber));
        linkFailText = QStringLiteral("НЕТ ОТВЕТА");
    } else {
        linkFailText = m_dialer->lastStateText();
    }
    linkError = linkFailText;
    return false;
}

void CtlContext::hangUpModem(int exitCode)
{
    if (!m_dialer)
        return;
    // After a failure its text stays the last line on stderr.
    m_dialer->setStatus(exitCode == Done ? static_cast<StatusSink *>(&ui) : nullptr);
    m_dialer->hangUp(true);
    m_dialer.reset();
    modemRx.reset();
}

bool CtlContext::setupCarrierLink(QString &why)
{
    if (!checkHandIdentity(why))
        return false;
    engine = std::make_unique<ExchangeEngine>(waiter);
    engine->setStatus(&ui);
    // A replayed read counts its record requests as a read from a device does.
    road = std::make_unique<CountingRoad>(*engine, std::function<void()>(), ui);
    CarrierReplay::install(*engine, *carrier);
    engine->setReplayMode(true);
    return true;
}

} // namespace pimctl
