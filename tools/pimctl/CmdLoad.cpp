// load: an archive file read back as the window's "чтение архива" shows it:
// the records of system 1 with the hourly column map.

#include "CtlCommands.h"
#include "CtlSystems.h"

#include "devices/Registry.h"
#include "workflows/ArchiveFiles.h"
#include "workflows/ArchiveRange.h"
#include "workflows/ArchiveView.h"

#include <CLI/CLI.hpp>

namespace pimctl {

using namespace pim;

namespace {

class CmdLoad final : public CtlCommand {
public:
    using CtlCommand::CtlCommand;

    void add(CLI::App &root) override
    {
        addCommand(root, "load", "load --type T FILE.Arh", "an archive file read back as the window loads it");
        app->add_option("file", m_file, "the archive file")->required();
    }

    int run() override
    {
        const int type = ctx.link.type;
        if (!ctx.link.typeSet || !hasArchive(type))
            return ctx.usage(QStringLiteral("--type of a type with archives is needed"));
        const QString path = QString::fromStdString(m_file);
        const ArchiveFiles::Loaded file = ArchiveFiles::load(path);
        if (!file.ok())
            return ctx.fail(file.error); // it names the file
        ArchiveRange range;
        ArchiveView view(ctx.ui, range, ctx.session);
        const ArchiveView::Grid g = view.load(type, path);
        if (!g.ok)
            return ctx.fail(ctx.ui.lastFailure());
        QJsonObject j;
        j[QStringLiteral("type")] = type;
        // The type the file was read as: its device folder or companion text
        // may name another than --type.
        j[QStringLiteral("read_as")] = g.type;
        QJsonArray header, rows;
        const QString title = ModelName(g.type) + QStringLiteral(", ") + path + QLatin1Char('\n');
        QString text = title;
        for (int row = 0; row < g.cells.size(); ++row) {
            (row < 2 ? header : rows).append(jsonList(g.cells[row]));
            text += g.cells[row].join(QLatin1Char('\t')) + QLatin1Char('\n');
        }
        // A person at a terminal gets the columns aligned, as many as fit;
        // piped text stays one TAB-joined line per row.
        if (const int width = CtlTable::terminalWidth(); width > 0 && !ctx.json)
            text = title + CtlTable::aligned(g.cells, 2, width);
        j[QStringLiteral("header")] = header;
        j[QStringLiteral("rows")] = rows;
        j[QStringLiteral("status")] = ctx.ui.lastStatus();
        return ctx.print(j, text) ? Done : Failed;
    }

private:
    std::string m_file;
};

} // namespace

std::unique_ptr<CtlCommand> makeLoadCommand(CtlContext &ctx)
{
    return std::make_unique<CmdLoad>(ctx);
}

} // namespace pimctl
