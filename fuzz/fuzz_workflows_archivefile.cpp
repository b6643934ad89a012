// An archive file as the operator opens it with "чтение архива": any bytes,
// under a name with or without the ".Arh" extension, load into the displayed
// archive of a type that keeps archives (the first byte picks the type, the
// name and the precision; the rest is the file). The grid has its two heads and
// at most one row per whole record of the type it was read as (the last one
// may be the totals; records that cannot be real are left out); a file
// without a whole record shows no record, a refused one no grid. Every row has a cell per column, and the grid can be written out
// again as the companion text.

#include "base/TextFile.h"
#include "devices/DeviceSession.h"
#include "devices/ArhCodec.h"
#include "devices/Registry.h"
#include "workflows/ArchiveFiles.h"
#include "workflows/ArchiveRange.h"
#include "workflows/ArchiveView.h"
#include "workflows/WorkflowUi.h"

#include <cstddef>
#include <cstdint>

using namespace pim;

namespace {

// What every input shares, made once per process.
struct Shared {
    WorkflowUi ui;
    ArchiveRange range;
    DeviceSession session;
    ArchiveView view{ui, range, session};
    QList<int> types; // every type that keeps archives
    Shared()
    {
        for (int type = 128; type <= 239; ++type)
            if (DeviceModule *m = session.moduleFor(type); m && m->arh())
                types << type;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The file is read in memory as it would be from a folder that names no
    // device: the ".Arh" name has no companion text, while "архив.txt" is
    // its own companion (its first lines may name a type).
    static const QString arh = QStringLiteral("/archives/СУТОЧНЫЙ_от0101до0131дз021409.Arh");
    static const QString other = QStringLiteral("/archives/архив.txt");
    static Shared *shared = new Shared;
    if (size == 0)
        return 0;
    const bool isText = data[0] & 1;
    const QString &path = isText ? other : arh;
    const QByteArray image(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const ArchiveFiles::Loaded file = ArchiveFiles::fromImage(path, image);
    const QStringList head = isText ? ArchiveFiles::headOf(image) : QStringList();
    QString error;

    ArchiveView &view = shared->view;
    DeviceSession &session = shared->session;
    view.setPrecision(2 + data[0] / 32);
    // One type an input: the fuzzer's own choice of the byte covers them all.
    if (shared->types.isEmpty())
        __builtin_trap();
    const int type = shared->types[((data[0] >> 1) & 0x0F) % shared->types.size()];
    const ArchiveView::Grid g = view.load(type, path, file, ArchiveFiles::namedByHead(head, type));
    // Read as the type the file names, else as `type`.
    DeviceModule *readAs = session.moduleFor(g.type > 0 ? g.type : type);
    const int records = readAs && readAs->arh() ? file.records(readAs->arh()->halfSize()) : 0;
    // Shown only with a whole record; a refused file or one without a
    // whole record shows its heads and the "нет данных" row.
    if ((g.ok && records <= 0) || g.printable != g.ok)
        __builtin_trap();
    if (g.cells.size() != g.rows.size() || (g.ok && g.rows.size() < 3) || g.rows.size() > 2 + qMax(records, 1))
        __builtin_trap();
    if (g.unreal < 0 || g.unreal > records)
        __builtin_trap();
    for (const QStringList &row : g.cells)
        if (row.size() != g.columns.size())
            __builtin_trap();
    if (joinLines(ArchiveFiles::gridLines(g.cells), &error).isEmpty() && !g.cells.isEmpty())
        __builtin_trap();
    return 0;
}
