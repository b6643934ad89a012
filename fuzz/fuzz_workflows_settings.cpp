// The settings file as any bytes: they load without a crash into the
// entries the line parser gives, and what was loaded is saved and read back
// unchanged (the lines sorted, a line break inside a value a blank, inside
// a name dropped). In memory: the bytes split into lines as
// SettingsFile::load reads a file, and the save is the bytes
// SettingsFile::save writes.

#include "base/TextFile.h"
#include "workflows/SettingsFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace pim;

namespace {
QString lineOf(const SettingsEntry &e)
{
    return e.name + QLatin1Char('=') + e.value;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<SettingsEntry> entries = SettingsFile::parse(splitLines(bytes));
    for (const SettingsEntry &e : entries) {
        if (e.value.size() > SettingsFile::kMaxValueLength || e.name.contains(QLatin1Char('=')))
            __builtin_trap();
        (void)SettingsFile::toInt(e.value);
        (void)SettingsFile::isChecked(e.value);
    }

    // Round trip.
    const QList<SettingsEntry> again = SettingsFile::parse(splitLines(SettingsFile::encode(entries)));
    QList<SettingsEntry> expected = entries;
    for (SettingsEntry &e : expected) {
        e.name.remove(QLatin1Char('\r'));
        e.name.remove(QLatin1Char('\n'));
        e.value.replace(QLatin1Char('\r'), QLatin1Char(' '));
        e.value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    std::stable_sort(expected.begin(), expected.end(), [](const SettingsEntry &a, const SettingsEntry &b) {
        return QString::compare(lineOf(a), lineOf(b), Qt::CaseInsensitive) < 0;
    });
    if (again != expected)
        __builtin_trap();
    return 0;
}
