#pragma once
// The format of real values in lists and grids: "%f" (two decimals) at start,
// "%.Nf" once the operator has chosen a precision N. A view setting of one
// device session; the codecs of that session read it.

#include <QString>

namespace pim {

class ValueFormat {
public:
    QString real() const { return m_real; } // "%f" or "%.Nf"
    void setPrecision(int n);               // builds "%.Nf" ("%s.%df" from "%" and N)
    void reset();                           // back to "%f"
    QString text(double v) const;           // v through real()
    void append(QString &out, double v) const; // the same text appended

    // The same text written into `out` (room for kWriteRoom characters)
    // with `separator` as the decimal point; its length, or -1 when v needs
    // the general path (not finite, too large, or so near a rounding tie
    // that only the full digit expansion decides), and nothing is written.
    static constexpr int kWriteRoom = 40;
    int write(char16_t *out, double v, QChar separator) const;

private:
    QString m_real = QStringLiteral("%f");
    int m_precision = -1; // N of m_real; -1 for "%f"

};

// "%f": the format of a codec that belongs to no session.
const ValueFormat &defaultValueFormat();

} // namespace pim
