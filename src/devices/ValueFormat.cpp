#include "devices/ValueFormat.h"

#include "base/Format.h"

#include <cmath>

namespace pim {

void ValueFormat::setPrecision(int n)
{
    m_precision = qBound(0, n, 18);
    m_real = Format(u"%s.%df", {QStringLiteral("%"), m_precision});
}

void ValueFormat::reset()
{
    m_real = QStringLiteral("%f");
    m_precision = -1;
}

QString ValueFormat::text(double v) const
{
    return formatFixed(v, m_precision);
}

void ValueFormat::append(QString &out, double v) const
{
    const FormatSettings &fs = formatSettings();
    char16_t text[kWriteRoom];
    const int n = write(text, v, fs.decimalSeparator);
    if (n >= 0)
        out.append(QStringView(text, n));
    else
        appendFixed(out, v, m_precision, fs);
}

int ValueFormat::write(char16_t *out, double v, QChar separator) const
{
    // The general path takes the value's first 18 significant digits and
    // rounds them half up at the last decimal shown. Scaled to an integer
    // count of that last decimal, the value gives the same digits by plain
    // double arithmetic unless it lies within a hair of a tie (x.5 of that
    // decimal), where the 18th digit may tip it: those, and values too
    // large for exact integers, go the general way. Every real cell of an
    // archive grid comes through here.
    static constexpr double kPow10[19] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                          1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    const int prec = m_precision < 0 ? 2 : qMin(m_precision, 18);
    const char16_t sep = separator.unicode();
    if (!std::isfinite(v))
        return -1;
    char16_t *o = out;
    quint64 count = 0;
    if (v != 0) {
        const double scaled = std::fabs(v) * kPow10[prec];
        if (!(scaled < 4e15))
            return -1;
        // Below 2^52 the truncation is exact, and it is the floor.
        const double whole = double(quint64(scaled));
        const double frac = scaled - whole;
        if (frac == 0.5 && std::fma(std::fabs(v), kPow10[prec], -scaled) == 0) {
            // Exactly on the tie: the value has at most 17 significant
            // digits, so its 18 are exact, and half goes up.
            count = quint64(whole) + 1;
        } else {
            // The 18-digit rounding moves the value by under 1e-16 of it,
            // the product by as little again.
            if (std::fabs(frac - 0.5) <= scaled * 1e-14)
                return -1;
            count = quint64(whole) + (frac > 0.5 ? 1 : 0);
        }
    }
    // A value that rounds to zero has no sign.
    if (count == 0) {
        *o++ = u'0';
        if (prec > 0) {
            *o++ = sep;
            for (int i = 0; i < prec; ++i)
                *o++ = u'0';
        }
        return int(o - out);
    }
    // The digits of count, most significant first, two at a time.
    static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                     "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                     "8081828384858687888990919293949596979899";
    char digits[24];
    char *const end = digits + sizeof digits;
    char *d = end;
    while (count >= 100) {
        const unsigned pair = unsigned(count % 100);
        count /= 100;
        d -= 2;
        d[0] = kPairs[2 * pair];
        d[1] = kPairs[2 * pair + 1];
    }
    if (count >= 10) {
        d -= 2;
        d[0] = kPairs[2 * count];
        d[1] = kPairs[2 * count + 1];
    } else {
        *--d = char('0' + count);
    }
    const int n = int(end - d);
    if (v < 0)
        *o++ = u'-';
    if (n <= prec)
        *o++ = u'0';
    for (int i = 0; i < n - prec; ++i)
        *o++ = char16_t(d[i]);
    if (prec > 0) {
        *o++ = sep;
        for (int i = n; i < prec; ++i)
            *o++ = u'0';
        for (int i = qMax(0, n - prec); i < n; ++i)
            *o++ = char16_t(d[i]);
    }
    return int(o - out);
}

const ValueFormat &defaultValueFormat()
{
    static const ValueFormat format;
    return format;
}

} // namespace pim
