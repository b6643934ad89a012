#include "StoreHooks.h"

#include "CtlContext.h"
#include "CtlSignals.h"

#include "devices/DeviceSession.h"
#include "devices/Registry.h"
#include "store/ReadingStore.h"
#include "workflows/ArchiveReading.h"
#include "workflows/StateFile.h"

#include <CLI/CLI.hpp>

#include <QCoreApplication>
#include <QHostInfo>
#include <QJsonArray>
#include <QTextStream>

using namespace pim;

namespace pimctl {

StoreHooks::StoreHooks() = default;
StoreHooks::~StoreHooks() = default;

void StoreHooks::addOptions(CLI::App *command, bool sinceStore, bool batch)
{
    CLI::Option *store = command->add_option_function<std::string>(
            "--store", [this](const std::string &v) { m_url = QString::fromStdString(v); },
            batch ? "the reading store: sqlite:PATH or postgresql://USER@HOST[:PORT]/DB, the password in PGPASSWORD "
                    "(sqlite:DIR/readings.sqlite)"
                  : "also keep what is read in the reading store: sqlite:PATH or postgresql://USER@HOST[:PORT]/DB, "
                    "the password in PGPASSWORD");
    store->type_name("URL");
    if (sinceStore)
        command->add_flag("--since-store", m_sinceStore,
                          "read only the records newer than the newest one the store holds (with --store)")
            ->needs(store);
    if (batch) {
        // What the batch gives its workers: the run they belong to, and a
        // store that failed (they read without it).
        command->add_option_function<std::string>(
                   "--store-run", [this](const std::string &v) { m_runOption = v; }, "")
            ->group("");
        command->add_flag("--store-off", m_off, "")->group("");
    }
}

bool StoreHooks::open(QString &error)
{
    if (m_store && m_store->isOpen())
        return true;
    m_store = std::make_unique<ReadingStore>();
    if (!m_store->open(m_url, &error)) {
        m_store.reset();
        return false;
    }
    return true;
}

QStringList StoreHooks::batchStart(const QString &dir)
{
    if (m_url.isEmpty())
        m_url = QStringLiteral("sqlite:") + dir + QStringLiteral("/readings.sqlite");
    m_batchUrl = m_url;
    const QString run = QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QLatin1Char(' ')
        + QHostInfo::localHostName() + QLatin1Char(' ') + QString::number(QCoreApplication::applicationPid());
    QString error;
    if (!open(error)) {
        m_batchError = error;
        QTextStream(stderr) << error << Qt::endl;
        return {QStringLiteral("--store-off")};
    }
    m_store.reset(); // the workers open their own
    return {QStringLiteral("--store"), m_url, QStringLiteral("--store-run"), run};
}

bool StoreHooks::batchEnd(QJsonObject &summary, QString &error) const
{
    QJsonObject s;
    StoreUrl u;
    StoreUrl::parse(m_batchUrl, u);
    s[QStringLiteral("url")] = u.valid() ? u.display() : QString();
    if (!m_batchError.isEmpty())
        s[QStringLiteral("error")] = m_batchError;
    summary[QStringLiteral("store")] = s;
    error = m_batchError;
    return m_batchError.isEmpty();
}

void StoreHooks::begin(const QString &name, const QString &link, const DeviceSession &session, bool worker)
{
    m_worker = worker;
    if (m_off || m_url.isEmpty())
        return;
    m_read = std::make_unique<CalculatorRead>();
    m_read->type = session.type();
    m_read->number = session.number();
    m_read->name = name;
    m_read->link = link;
    m_read->run = m_runOption.empty() ? QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QLatin1Char(' ')
                + QHostInfo::localHostName() + QLatin1Char(' ') + QString::number(QCoreApplication::applicationPid())
                                     : QString::fromStdString(m_runOption);
    m_read->readAt = QDateTime::currentDateTime();
    m_read->answered = session.identified();
    if (!open(m_openError))
        m_read.reset();
}

QString StoreHooks::linkText(const LinkOptions &link)
{
    if (link.imitation >= 0)
        return QString();
    if (!link.udpHost.isEmpty())
        return QStringLiteral("udp:%1:%2").arg(link.udpHost).arg(link.udpPort);
    if (!link.entry.isEmpty())
        return QStringLiteral("dial:") + link.entry;
    if (!link.dialNumber.isEmpty())
        return QStringLiteral("%1 dial %2").arg(link.port, link.dialNumber);
    return link.port;
}

int StoreHooks::ringRecords(int kind, int type) const
{
    const TypeInfo *info = typeInfo(type);
    if (!info)
        return 0;
    return arhKindIsDaily(kind) ? info->dailyEntries : info->hourlyEntries;
}

void StoreHooks::prepareReader(ArchiveReading &reader, int kind, const DeviceSession &session)
{
    m_kindStarted = QDateTime::currentDateTime();
    if (!m_read || !m_store || !(m_worker || m_sinceStore))
        return;
    StoredNewest newest;
    if (!m_store->newest(session.type(), session.number(), arhKindIsDaily(kind) ? ArhDaily : ArhHourly, newest,
                         &m_openError)) {
        // A store that cannot say what it holds: the whole ring, and the
        // failure said at the end.
        m_read.reset();
        return;
    }
    const ReadPlan plan = planIncrementalRead(arhKindIsDaily(kind), newest, ringRecords(kind, session.type()),
                                              QDateTime::currentDateTime());
    reader.setStopAt(plan.whole ? -1 : plan.stopAt);
}

void StoreHooks::addArchive(int kind, DeviceSession &session, int missing, const QString &status, bool current)
{
    if (!m_read)
        return;
    DeviceModule *module = session.module();
    const TypeInfo *info = typeInfo(session.type());
    if (!module || !module->arh() || !info)
        return;
    const ArhCodec &codec = *module->arh();
    StoreArchive a;
    a.kind = arhKindIsDaily(kind) ? ArhDaily : ArhHourly;
    a.records = storeRecords(codec, qMax(1, info->systems), a.kind, codec.readRecords(a.kind), current);
    a.missing = missing;
    a.started = m_kindStarted.isValid() ? m_kindStarted : QDateTime::currentDateTime();
    a.ended = QDateTime::currentDateTime();
    a.status = status;
    // A kind read twice in one run (archive --diff after the plain one) is
    // one read for the store: the later replaces.
    for (int i = 0; i < m_read->archives.size(); ++i)
        if (m_read->archives[i].kind == a.kind)
            m_read->archives.removeAt(i--);
    m_read->archives.append(a);
}

void StoreHooks::addState(DeviceSession &session)
{
    if (!m_read || !session.module())
        return;
    const TypeInfo *info = typeInfo(session.type());
    m_read->stateRead = true;
    m_read->stateEnded = QDateTime::currentDateTime();
    m_read->stateStarted = m_kindStarted.isValid() ? m_kindStarted : m_read->stateEnded;
    m_read->states.clear();
    for (int s = 0; s < qMax(1, info ? info->systems : 1); ++s) {
        const QList<QStringList> grid = StateFile::gridRows(session.module()->state(), s);
        StoreState st;
        st.system = s + 1;
        for (int c = 0; c < grid.value(0).size(); ++c)
            st.names << (grid[0][c] + QLatin1Char(' ') + grid.value(1).value(c)).simplified();
        st.values = grid.value(2);
        m_read->states.append(st);
    }
}

bool StoreHooks::finish(bool ok, QString &text, QJsonObject &json)
{
    if (m_off || m_url.isEmpty())
        return ok;
    QString error = m_openError;
    QList<StoreKindOutcome> outcome;
    if (m_read && error.isEmpty()) {
        m_read->ok = ok;
        m_read->text = text;
        if (!m_store->write(*m_read, outcome, &error))
            outcome.clear();
    }
    m_read.reset();
    m_openError.clear();
    m_store.reset();
    QJsonObject s;
    int added = 0, missing = 0, conflicting = 0;
    QJsonArray conflicts;
    for (const StoreKindOutcome &o : outcome) {
        added += o.added;
        missing += o.missing;
        conflicting += o.conflicting;
        for (const QString &c : o.conflicts)
            conflicts.append(c);
    }
    s[QStringLiteral("new")] = added;
    s[QStringLiteral("missing")] = missing;
    s[QStringLiteral("conflicting")] = conflicting;
    s[QStringLiteral("conflicts")] = conflicts;
    if (!error.isEmpty())
        s[QStringLiteral("error")] = error;
    json[QStringLiteral("store")] = s;
    if (conflicting > 0) {
        QStringList first;
        for (const QJsonValue &c : conflicts)
            first << c.toString();
        text += QStringLiteral("; расхождения с хранилищем: %1 (%2) - в хранилище оставлено прежнее")
                    .arg(conflicting)
                    .arg(first.join(QStringLiteral(", ")));
    }
    if (!error.isEmpty()) {
        text = ok ? error : text + QStringLiteral("; ") + error;
        return false;
    }
    return ok;
}

} // namespace pimctl
