#pragma once
// pimsim's command line: the device, its line faults, pacing, the modem in
// front of it and where it serves, checked before anything is opened or
// written.

#include "LineModel.h"
#include "Modem.h"
#include "SimDevice.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <variant>

namespace pimsim {

struct SimOptions {
    DeviceOptions device;
    // The device clock at start; with clockStopped it stands still there.
    QDateTime clockAt;
    bool clockStopped = false;
    Faults faults;
    int baud = 0;        // 0: unpaced
    int delayMs = 0;
    int frameGapMs = 1000;
    bool modem = false;  // a Hayes modem in front of the device
    ModemOptions modemOptions;
    QString statePath;       // empty: no state kept
    bool transcript = false; // every request and reply to transcriptPath
    QString transcriptPath;
    bool carrier = false;    // carrier files written into carrierDir first
    QString carrierDir;
    bool udp = false;
    int udpPort = 0;         // 0: any free port
    bool udpStrays = false;
};

// The text pimsim prints for --help, before the options.
QString simDescription();

// The options of `arguments` (the program's name first), or the text of
// the first refusal ("pimsim: " and exit 2 are the caller's). --help and
// what the toolkit's parser itself refuses (an unknown option, a missing
// value) end the program there, as its parser does.
std::variant<SimOptions, QString> parseSimOptions(const QStringList &arguments);

} // namespace pimsim
