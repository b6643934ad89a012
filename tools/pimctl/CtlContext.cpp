#include "CtlContext.h"

#include "base/DataPath.h"
#include "carrier/CarrierFile.h"
#include "devices/ArhCodec.h"
#include "links/AsyncReceiver.h"
#include "links/ExchangeEngine.h"
#include "links/ModemDialer.h"
#include "workflows/LinkRoad.h"

#include <CLI/CLI.hpp>

#include <QJsonDocument>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace pim;

namespace pimctl {

CtlContext::CtlContext()
{
    ui.setSession(&session);
}

CtlContext::~CtlContext() = default;

// The readings' trace files below the data folder, never in whatever folder
// pimctl is run from (a home, a repository, a cron job's folder).
QString CtlContext::defaultTraceFolder()
{
    return DataPath({QStringLiteral("ДАННЫЕ"), QStringLiteral("ТРАССА")});
}

int CtlContext::usage(const QString &why)
{
    QTextStream err(stderr);
    if (!why.isEmpty())
        err << "pimctl: " << why << Qt::endl;
    err << QString::fromStdString(app ? app->help() : std::string());
    return Usage;
}

int CtlContext::fail(const QString &text, bool jsonToo)
{
    if (CtlSignals::received())
        return interrupted();
    // The failure is the last line on stderr, where a script looks for it;
    // printed once when the status line has just shown it.
    if (text != ui.lastLine())
        ui.note(text);
    if (json && jsonToo && !m_stdoutUsed) {
        QJsonObject o;
        o[QStringLiteral("error")] = linkError.isEmpty() ? text : linkError;
        o[QStringLiteral("status")] = ui.lastStatus().isEmpty() ? text : ui.lastStatus();
        print(o, QString());
    }
    return Failed;
}

int CtlContext::interrupted()
{
    const QString text = interruptedText();
    if (json && !m_stdoutUsed) {
        QJsonObject o;
        o[QStringLiteral("error")] = text;
        o[QStringLiteral("status")] = ui.lastStatus().isEmpty() ? text : ui.lastStatus();
        print(o, QString());
    }
    if (ui.lastLine() != text)
        ui.note(text);
    return CtlSignals::exitCode();
}

// Inside a wait: the reader stops before its next request, the exchange in
// progress ends now. Outside any command (a host name being looked up) the
// wait itself is interrupted.
void CtlContext::onSignal(int signal)
{
    Q_UNUSED(signal);
    if (reader)
        reader->stop();
    if (engine && (engine->exchanging() || engine->commandRunning()))
        engine->abort();
    else
        waiter.interrupt();
}

bool CtlContext::print(const QJsonObject &object, const QString &text)
{
    return writeStdout(json ? QJsonDocument(object).toJson(QJsonDocument::Indented) : text.toUtf8());
}

bool CtlContext::writeStdout(const QByteArray &bytes)
{
    m_stdoutUsed = true;
    errno = 0;
    const bool ok = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
        && std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!ok) {
        const int e = errno;
        ui.note(QStringLiteral("результат не записан в stdout: ")
                + (e ? QString::fromLocal8Bit(std::strerror(e)) : QStringLiteral("ошибка записи")));
    }
    return ok;
}

bool CtlContext::confirm(const QString &question, bool yes)
{
    if (yes)
        return true;
    QTextStream err(stderr);
    // The dialog's text, its carriage returns as line ends.
    QString text = question;
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    err << text << Qt::endl << QStringLiteral("(да/нет): ") << Qt::flush;
    QTextStream in(stdin);
    const QString answer = in.readLine().trimmed().toLower();
    return answer == QStringLiteral("да") || answer == QLatin1String("y") || answer == QLatin1String("yes");
}

int CtlContext::readArchiveRange(int kind, int type, int rangeItem, QDate today, QDate from, QDate to,
                                 ArchiveRange &range, ArchiveReading::Result &r)
{
    const ArchiveRange::Outcome o = range.choose(rangeItem, today, kind, type);
    if (!o.statusFail.isEmpty())
        return fail(o.statusFail);
    if (from.isValid()) {
        range.setBegin(from);
        range.setEnd(to);
    }
    ArchiveReading archiveReader(*road, ui, range, session);
    const qint64 days = range.begin().daysTo(range.end()) + 1;
    const qint64 asked = range.allRecords() ? std::numeric_limits<int>::max()
                                            : qMax<qint64>(1, arhKindIsDaily(kind) ? days : days * 24);
    ui.archiveBegin(int(qMin<qint64>(asked, std::numeric_limits<int>::max())));
    reader = &archiveReader;
    store.prepareReader(archiveReader, kind, session); // the reading store
    r = archiveReader.read(kind);
    reader = nullptr;
    ui.archiveEnd();
    return -1;
}

} // namespace pimctl
