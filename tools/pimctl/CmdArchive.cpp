// archive: an archive read as the window shows it; Ctrl+C stops the read
// and keeps what was read. Saved as an archive file, a CSV and a plot when
// asked.

#include "CmdArchive.h"
#include "CtlCli.h"
#include "CtlCommands.h"
#include "CtlSystems.h"

#include "devices/ArhCodec.h"
#include "devices/Registry.h"
#include "workflows/ArchiveFiles.h"
#include "workflows/ArchivePlot.h"
#include "workflows/ArchiveRange.h"
#include "workflows/ArchiveReading.h"
#include "workflows/ArchiveView.h"

#include <CLI/CLI.hpp>

#include <QFileInfo>
#include <QRegularExpression>

namespace pimctl {

using namespace pim;

namespace {

// Two names of one file: the same path once made absolute, or the same
// file reached through a link.
bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.absoluteFilePath() == fb.absoluteFilePath())
        return true;
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

QString noArchiveText(int type)
{
    return QStringLiteral("НЕСОВПАДЕНИЕ ТИПА УСТРОЙСТВА TFpim.AreadArhExecute: ") + QString::number(type);
}

class CmdArchive final : public CtlCommand {
public:
    using CtlCommand::CtlCommand;

    void add(CLI::App &root) override
    {
        CLI::App *a = addCommand(root, "archive",
                                 "archive --kind daily|hourly [--diff] [--system 1|2]\n"
                                 "          [--range day|week|workweek|decade|month|prevmonth|all|records]\n"
                                 "          [--from YYYY-MM-DD --to YYYY-MM-DD] [--out FILE.Arh] [--csv FILE]\n"
                                 "          [--png FILE.png [--png-size WxH]]",
                                 "reads an archive as the window shows it; Ctrl+C stops the read and keeps what "
                                 "was read");
        ctx.store.addOptions(a, true, false); // the reading store
        a->add_option("--kind", m_rq.kind, "daily or hourly")->type_name("daily|hourly")->required()->check(archiveKind());
        a->add_flag("--diff", m_rq.diff, "differences and totals instead of the cumulative values");
        intOption(a, "--system", m_rq.system, 1, 2, "1|2", "heating system (1)");
        a->add_option("--range", m_rq.range, "the range choice of the archive page (all)")
            ->type_name("day|week|workweek|decade|month|prevmonth|all|records")
            ->check(rangeName());
        a->add_option("--from", m_rq.from, "first day, not after --to")->type_name("YYYY-MM-DD")->check(isoDate());
        a->add_option("--to", m_rq.to, "last day, not after today")->type_name("YYYY-MM-DD")->check(isoDate());
        a->add_option("--out", m_rq.out, "an archive file, with its companion .txt beside it")->type_name("FILE.Arh");
        a->add_option("--csv", m_rq.csv, "the grid as Windows-1251 CSV with ISO dates")->type_name("FILE");
        a->add_option("--png", m_rq.png, "the plot of the archive (heat, volumes, temperatures) as a picture")
            ->type_name("FILE.png");
        a->add_option("--png-size", m_rq.pngSize, "the picture's size in pixels (1200x800)")
            ->type_name("WxH")
            ->check(CLI::Validator(
                [](std::string &v) {
                    static const QRegularExpression re(QStringLiteral("^([0-9]{3,4})x([0-9]{3,4})$"));
                    return re.match(QString::fromStdString(v)).hasMatch() ? std::string()
                                                                           : "a size of 100x100 to 9999x9999, not " + v;
                },
                ""));
    }

    int run() override
    {
        m_rq.outSet = app->count("--out") > 0;
        m_rq.csvSet = app->count("--csv") > 0;
        m_rq.pngSet = app->count("--png") > 0;
        int unreal = 0;
        return readArchive(ctx, m_rq, unreal);
    }

private:
    ArchiveRequest m_rq;
};

} // namespace

std::unique_ptr<CtlCommand> makeArchiveCommand(CtlContext &ctx)
{
    return std::make_unique<CmdArchive>(ctx);
}

int readArchive(CtlContext &ctx, const ArchiveRequest &rq, int &unreal)
{
    const QString rangeName = QString::fromStdString(rq.range);
    const int item = ArchiveRange::itemByName(rangeName);
    const int kind = (rq.kind == "daily" ? 0 : 2) + (rq.diff ? 1 : 0);
    const QDate from = QDate::fromString(QString::fromStdString(rq.from), Qt::ISODate);
    const QDate to = QDate::fromString(QString::fromStdString(rq.to), Qt::ISODate);
    const QString out = QString::fromStdString(rq.out), csv = QString::fromStdString(rq.csv);
    const QString png = QString::fromStdString(rq.png);
    const QDate today = QDate::currentDate();
    if (from.isValid() != to.isValid())
        return ctx.usage(QStringLiteral("--from and --to go together"));
    if (from.isValid() && from > to)
        return ctx.usage(QStringLiteral("--from %1 is after --to %2").arg(rq.from.c_str(), rq.to.c_str()));
    // A day to come has no record yet: a range reaching into it is a typing
    // mistake, not a one-day read.
    if (to.isValid() && to > today)
        return ctx.usage(QStringLiteral("--to %1 is after today, %2").arg(rq.to.c_str(), today.toString(Qt::ISODate)));
    if ((rq.outSet && out.trimmed().isEmpty()) || (rq.csvSet && csv.trimmed().isEmpty())
        || (rq.pngSet && png.trimmed().isEmpty()))
        return ctx.usage(QStringLiteral("an empty file name"));
    if (!png.isEmpty()
        && ((!out.isEmpty() && (sameFile(out, png) || sameFile(ArchiveFiles::companionName(out), png)))
            || (!csv.isEmpty() && sameFile(csv, png))))
        return ctx.usage(QStringLiteral("--png %1 is a file another option writes already").arg(png));
    if (!out.isEmpty() && !csv.isEmpty()
        && (sameFile(out, csv) || sameFile(ArchiveFiles::companionName(out), csv)))
        return ctx.usage(QStringLiteral("--csv %1 is a file --out writes already").arg(csv));
    // The type is known before the link when it is given.
    const int givenType = ctx.link.imitation >= 0 ? ctx.link.imitation : ctx.link.typeSet ? ctx.link.type : -1;
    if (givenType >= 0 && !hasArchive(givenType))
        return ctx.usage(noArchiveText(givenType));

    if (const int rc = ctx.openLink(); rc >= 0)
        return rc;
    if (!ctx.identityKnown())
        return ctx.linkFailure();
    const int type = ctx.session.type();
    const TypeInfo *info = typeInfo(type);
    if (!hasArchive(type))
        return ctx.usage(noArchiveText(type));
    const int tabIndex = info->arhTabIndex(kind, rq.system);
    // A single-system type has no system 2: its system 1 under the name of
    // system 2 would be a wrong answer.
    if (tabIndex < 0)
        return ctx.usage(ModelName(type) + QStringLiteral(" has no heating system ") + QString::number(rq.system));

    ArchiveRange range;
    ArchiveReading::Result r;
    ctx.store.begin(QString(), StoreHooks::linkText(ctx.link), ctx.session, false); // the reading store
    if (const int rc = ctx.readArchiveRange(kind, type, item, today, from, to, range, r); rc >= 0)
        return rc;
    // A carrier file's erased or damaged slots are no data: out of the grid
    // and the files, counted.
    if (ctx.carrier && ctx.session.module() && ctx.session.module()->arh()) {
        ArhCodec *codec = ctx.session.module()->arh();
        unreal = codec->dropUnreal(codec->readRecords(kind));
        r.records = int(codec->readRecords(kind).size());
    }
    ArchiveView view(ctx.ui, range, ctx.session);
    const ArchiveView::Grid g = view.build(type, tabIndex);

    // A read without a record replaces no file; one that did not read the
    // whole range (stopped, the link gone, records missing) saves what it
    // read and says so: the files say what the JSON says.
    QString saveError;
    const QString partial = r.partial() ? QStringLiteral(" (архив неполный: ") + r.status + QLatin1Char(')') : QString();
    const QString nothing = QStringLiteral(": ничего не записано, в архиве нет ни одной записи за выбранные дни (")
        + r.status + QLatin1Char(')');
    if (!out.isEmpty() && g.ok) {
        const ArchiveView::Saved s = view.save(type, ctx.session.number(), tabIndex, out);
        if (s.nothing)
            saveError = QStringLiteral("файл ") + out + nothing;
        else if (!s.ok)
            saveError = QStringLiteral("файл ") + out + QStringLiteral(": ") + s.error;
        else
            ctx.ui.note(QStringLiteral("записан ") + out + partial);
    }
    if (!csv.isEmpty() && g.ok) {
        const QString err = g.records == 0 ? QString() : view.saveCsv(type, g, csv);
        if (g.records == 0)
            saveError = QStringLiteral("файл ") + csv + nothing;
        else if (!err.isEmpty())
            saveError = QStringLiteral("файл ") + csv + QStringLiteral(": ") + err;
        else
            ctx.ui.note(QStringLiteral("записан ") + csv + partial);
    }

    if (!png.isEmpty() && g.ok) {
        if (g.records == 0) {
            saveError = QStringLiteral("файл ") + png + nothing;
        } else {
            const QStringList wh = QString::fromStdString(rq.pngSize).split(QLatin1Char('x'));
            const QString title = ModelName(type) + QStringLiteral(" № ") + QString::number(ctx.session.number())
                + QStringLiteral(", ") + info->arhTabs[tabIndex].caption;
            const PlotData plot = ArchivePlot::fromDisplayed(*ctx.session.module()->arh(), kind, rq.system - 1, title);
            QString err;
            if (!ArchivePlot::savePng(plot, png, QSize(wh.value(0).toInt(), wh.value(1).toInt()), &err))
                saveError = QStringLiteral("файл ") + png + QStringLiteral(": ") + err;
            else
                ctx.ui.note(QStringLiteral("записан ") + png + partial);
        }
    }

    QString failure;
    if (CtlSignals::received())
        failure = CtlContext::interruptedText();
    else if (!r.ran)
        failure = ctx.ui.lastFailure().isEmpty() ? r.status : ctx.ui.lastFailure();
    else if (r.linkLost || r.failed)
        failure = r.status;
    else
        failure = saveError;

    QJsonObject j;
    // The reading store: the records read, the newest one the device's
    // current record unless the range ended before today or a file gave them.
    ctx.store.addArchive(kind, ctx.session, r.missing, r.status, !ctx.carrier && (!to.isValid() || to >= today));
    if (QString storeText = failure; !ctx.store.finish(failure.isEmpty() && r.ran, storeText, j) && failure.isEmpty())
        failure = storeText;
    j[QStringLiteral("type")] = type;
    j[QStringLiteral("number")] = ctx.session.number();
    j[QStringLiteral("kind")] = kind;
    j[QStringLiteral("system")] = g.system;
    QJsonArray header, rows, gaps;
    QString text = ModelName(type) + QStringLiteral(" № ") + QString::number(ctx.session.number()) + QStringLiteral(", ")
        + info->arhTabs[tabIndex].caption + QLatin1Char('\n');
    for (int row = 0; row < g.cells.size(); ++row) {
        (row < 2 ? header : rows).append(jsonList(g.cells[row]));
        if (row >= 2)
            gaps.append(g.gap(row));
        text += g.cells[row].join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    // A person at a terminal gets the columns aligned, as many as fit;
    // piped text stays one TAB-joined line per row.
    if (const int width = CtlTable::terminalWidth(); width > 0 && !ctx.json)
        text = ModelName(type) + QStringLiteral(" № ") + QString::number(ctx.session.number()) + QStringLiteral(", ")
            + info->arhTabs[tabIndex].caption + QLatin1Char('\n') + CtlTable::aligned(g.cells, 2, width);
    j[QStringLiteral("header")] = header;
    j[QStringLiteral("rows")] = rows;
    // One flag per row: a difference taken across missing records.
    j[QStringLiteral("gap")] = gaps;
    j[QStringLiteral("partial")] = r.partial();
    j[QStringLiteral("missing")] = r.missing;
    j[QStringLiteral("misordered")] = r.misordered;
    j[QStringLiteral("status")] = r.status;
    if (ctx.carrier)
        j[QStringLiteral("unreal")] = unreal;
    if (!failure.isEmpty())
        j[QStringLiteral("error")] = failure;
    text += r.status + QLatin1Char('\n');
    const bool printed = ctx.print(j, text);
    if (!saveError.isEmpty() && failure != saveError)
        ctx.ui.note(saveError); // the read's own failure stays the last line
    if (CtlSignals::received())
        return ctx.interrupted();
    if (!failure.isEmpty())
        return ctx.fail(failure, false);
    return printed ? Done : Failed;
}

} // namespace pimctl
