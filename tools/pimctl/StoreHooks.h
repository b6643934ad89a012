#pragma once
// The reading store as pimctl's reading commands use it: the options
// (--store URL on batch, archive, state and carrier read; --since-store on
// archive), the store opened once per process, the newest stored records
// that make a read incremental, and everything one calculator's read
// brings gathered and written in one transaction at its end. The commands
// call these hooks at a few points; the rules live here and in src/store.

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace CLI {
class App;
}

namespace pim {
class ArchiveReading;
class DeviceSession;
class ReadingStore;
struct CalculatorRead;
} // namespace pim

namespace pimctl {

struct LinkOptions;

class StoreHooks {
public:
    StoreHooks();
    ~StoreHooks();
    StoreHooks(const StoreHooks &) = delete;
    StoreHooks &operator=(const StoreHooks &) = delete;

    // --store URL on a reading command; `sinceStore` adds --since-store;
    // `batch` adds the workers' hidden --store-run and --store-off.
    void addOptions(CLI::App *command, bool sinceStore, bool batch);
    bool given() const { return !m_url.isEmpty(); }

    // ---- pimctl batch, the parent: the store (sqlite:DIR/readings.sqlite
    // unless --store) opened once before any calculator, so that a store
    // that cannot be used is said first; the options its workers get. A
    // store that fails: the workers read and write their files without it.
    QStringList batchStart(const QString &dir);
    // The summary's "store" entry; false when the store failed (exit 1).
    bool batchEnd(QJsonObject &summary, QString &error) const;

    // ---- one calculator: a batch worker (incremental), archive, state,
    // carrier read. Nothing happens unless a store is in use.
    void begin(const QString &name, const QString &link, const pim::DeviceSession &session, bool worker);
    // The link of the global options in the form a batch list gives it (a
    // serial port path, udp:HOST:PORT, dial:ENTRY; a number dialled by
    // hand as "PORT dial NUMBER"), empty for the imitation and a carrier
    // file: no link to the calculator, the stored one stays.
    static QString linkText(const LinkOptions &link);
    // Makes the read stop at the newest stored record (a worker, or
    // archive --since-store); called before the read starts.
    void prepareReader(pim::ArchiveReading &reader, int kind, const pim::DeviceSession &session);
    // Everything the read of a kind brought (any part of it); the newest
    // record is the device's current one when `current`.
    void addArchive(int kind, pim::DeviceSession &session, int missing, const QString &status, bool current);
    void addState(pim::DeviceSession &session);
    // Writes the calculator's read in one transaction and puts the store's
    // figures into `json` ("store": {"new", "missing", "conflicting",
    // "conflicts"}). A conflict is appended to `text`; a store that failed
    // makes `ok` false and its text the result's.
    bool finish(bool ok, QString &text, QJsonObject &json);

private:
    bool open(QString &error);
    int ringRecords(int kind, int type) const;

    std::string m_urlOption, m_runOption;
    QString m_url;
    bool m_sinceStore = false;
    bool m_off = false;
    bool m_worker = false;
    QString m_openError;
    QString m_batchUrl, m_batchError;
    std::unique_ptr<pim::ReadingStore> m_store;
    std::unique_ptr<pim::CalculatorRead> m_read;
    QDateTime m_kindStarted;
};

} // namespace pimctl
