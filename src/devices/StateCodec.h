#pragma once
// The state codec of a module: the decoded state record, the check and
// decoding of a state reply (DecState), the value texts (SLfromState), the
// display table of the state page (StateView), the error-code tables and
// the imitated state reply. The modules' codecs derive from it, each family
// in a header of its name: StateCodecU128, StateCodecSingle (the base of
// StateCodecU25 and StateCodecU27) and StateCodecTwoSystem.
//
// Every codec keeps its one record for the whole run; a reply that is
// refused leaves it exactly as it was.

#include "devices/DeviceModule.h"
#include "devices/ValueFormat.h"
#include "protocol/Frame.h"
#include "protocol/Tab.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace pim {

class Imitator;

// One value of the state page: the two grid header rows, the labelled
// field (label, position; top is added to the control panel's height) and
// the tag that says which error table a double click decodes.
struct StateViewItem {
    enum Tag { Value = 0, DeviceError = 1, SystemError = 2 };
    QString row1;
    QString row2;
    QString label;
    int left = 0;
    int top = 0;
    int tag = Value;
};

struct StateView {
    QList<StateViewItem> items;         // display order = SLfromState order
    QList<int> columnOrder;             // grid column -> value index (identity)
    bool errorDecoderOnDoubleClick = true; // every field but those of U128
    static QString errorHint() { return QStringLiteral("Дв.щ.-расшифровать"); }
};

// ---------------------------------------------------------------- records

// One heating system of the two-system family (U28, U29, U34, U38); the
// fields a module does not carry stay 0.
struct StateHalf {
    double heat = 0;       // Gcal
    double volume1 = 0;    // m3
    double volume2 = 0;
    double volume3 = 0;
    double tSupply = 0;    // °C
    double tReturn = 0;
    double tHot = 0;
    double pressure1 = 0;  // bar (U28, U29) or MPa (U34, U38), as sent
    double pressure2 = 0;
    double flow1 = 0;      // m3/h
    double flow2 = 0;
    double flow3 = 0;
    int systemError = 0;
    int deviceError = 0;   // one byte in the reply, the same in both halves
    double mass1 = 0;      // t
    double mass2 = 0;
    double mass3 = 0;
};

struct StateRec2 {
    std::array<StateHalf, 2> sys; // system 1 first
};

struct StateRec25 {
    double heat = 0;
    int tSupply = 0; // hundredths of °C, as sent
    int tReturn = 0;
    int tHot = 0;
    double volume1 = 0;
    double volume2 = 0;
    double volume3 = 0;
    double volumeLowT = 0; // volume at reduced temperature
    double energy1 = 0;    // electric energy, tariff 1
    double energy2 = 0;
    int error = 0;
};

struct StateRec27 {
    double heat = 0;
    int tSupply = 0; // hundredths of °C, as sent
    int tReturn = 0;
    int tHot = 0;
    double volume1 = 0;
    double volume2 = 0;
    double volumeHot = 0;
    double volume3 = 0;
    int error = 0;
};

struct StateRec128 {
    struct Channel {
        qint32 pulses = 0;
        int weightNo = 0;
        int weight = 0;
        double total = 0; // pulses × weight
    };
    int modification = 4; // channels: 1, 2 or 4
    std::array<Channel, 4> ch;
};

// Pulse weight of a weight number: 10^(3 − n) rounded, 0 from n = 4 on.
int weightOf(int weightNo);

// ---------------------------------------------------------------- codec

class StateCodec {
public:
    virtual ~StateCodec() = default;

    virtual ModuleId module() const = 0;
    // Byte 0 of a correct state reply.
    virtual int stateLength() const = 0;
    // Systems held in the record: 2 for the two-system family, else 1.
    virtual int halves() const { return 1; }

    // Checks the reply against the device `id` and, when the error text
    // is empty, fills the record.
    QString DecState(const Tab &reply, const Identity &id) { return decode(reply, id); }

    // The format of real values in the lists (the session's view setting).
    void setValueFormat(const ValueFormat *f) { m_format = f ? f : &defaultValueFormat(); }
    const ValueFormat &valueFormat() const { return *m_format; }

    // Value texts in display order for system 0 or 1 (single-system
    // modules ignore the index).
    virtual QStringList SLfromState(int system = 0) const = 0;

    virtual const StateView &view() const = 0;

    // Whether the labelled field of value `index` is shown for the decoded
    // record: U128 shows only the channels its modification has.
    virtual bool valueShown(int index) const { return index >= 0 && index < view().items.size(); }

    // The error tables: tag 1 device errors, tag 2 system errors. The
    // single-system modules have one table for both; U128 has none.
    virtual const QStringList &errorTexts(int tag) const;

    // The error code of a system that a tag designates (-1 where the
    // module has none), and setting it (the error decoder stores the code
    // of a clicked grid cell).
    virtual int errorCode(int tag, int system = 0) const;
    virtual void setErrorCode(int tag, int system, int code);

    // The imitated state reply to a request (its code: U128 1 and 255;
    // the others 1). Fills `reply` (length and data; the header bytes 1..4
    // and the checksum are the imitation's frame coding) and returns an
    // empty text, or returns the module's text and leaves `reply` alone.
    // The record is not touched.
    virtual bool hasImitation() const { return false; }
    virtual QString ImitState(const Tab &request, Imitator &im, Tab &reply);

protected:
    virtual QString decode(const Tab &reply, const Identity &id) = 0;

    // The check of the two-system family: a fixed text for a wrong format,
    // then the checksum, type and number appends; never reads past the reply.
    static QString moduleCheck(const Tab &reply, int length, const QString &erundec, const Identity &id);

private:
    const ValueFormat *m_format = &defaultValueFormat();
};

// The error tables of the modules, entry 0 " НОРМА".
const QStringList &systemErrorTexts2();  // U28, U29, U34, U38
const QStringList &deviceErrorTexts2();  // U28, U29, U34, U38
const QStringList &errorTexts25();       // U25 (Latin C in entry 2)
const QStringList &errorTexts27();       // U27 (Cyrillic С in entry 2)

} // namespace pim
