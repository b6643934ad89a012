// A state file as any bytes: it loads without a crash, and a row appended
// to it leaves every byte that was there in place, the new row a whole line
// of its own at the end (after the header rows in an empty file). In
// memory: the bytes load as StateFile::load reads a file, and the append is
// the tail StateFile::append writes after them.

#include "base/TextFile.h"
#include "workflows/StateFile.h"

#include <cstddef>
#include <cstdint>

using namespace pim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)StateFile::parse(bytes);

    const QStringList values{QStringLiteral("1.00"), QStringLiteral("т"), QString()};
    QString error;
    const QByteArray tail = StateFile::appended(bytes, {QStringLiteral("a")}, {QStringLiteral("b")}, values, &error);
    if (!error.isEmpty())
        __builtin_trap();
    const QByteArray after = bytes + tail;
    const QByteArray row = joinLines({StateFile::row(values)});
    if (!after.endsWith(row))
        __builtin_trap();
    const QByteArray between = tail.left(tail.size() - row.size());
    // An empty file gets the header rows; a last line without its end is
    // ended first (one cut between its CR and LF gets the LF alone).
    const QByteArray expected = bytes.isEmpty() ? joinLines({StateFile::row({QStringLiteral("a")}), StateFile::row({QStringLiteral("b")})})
        : bytes.endsWith('\n')                  ? QByteArray()
        : bytes.endsWith('\r')                  ? QByteArray("\n")
                                                : QByteArray("\r\n");
    if (between != expected)
        __builtin_trap();
    // The file as it is after the append reads as the rows before it and
    // the new row last.
    const QList<QStringList> again = StateFile::parse(after);
    if (again.isEmpty() || again.last() != QStringList{QStringLiteral("1.00"), QStringLiteral("т"), QString()})
        __builtin_trap();
    return 0;
}
