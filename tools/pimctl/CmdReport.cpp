// pimctl report: an archive (a saved file, or read from the device as
// `archive` reads it) printed through the template set of its type, as a
// PDF and/or as the recorded pages.

#include "CtlCli.h"
#include "CtlCommands.h"

#include "devices/ArhCodec.h"
#include "devices/Registry.h"
#include "base/Dates.h"
#include "devices/DeviceSession.h"
#include "reports/ArchiveReport.h"
#include "reports/PainterCanvas.h"
#include "reports/PrintForms.h"
#include "workflows/ArchiveFiles.h"
#include "workflows/ArchiveRange.h"
#include "workflows/ArchiveReading.h"
#include "workflows/ArchiveView.h"
#include "workflows/LinkRoad.h"

#include <CLI/CLI.hpp>

#include <QDate>
#include <QFileInfo>
#include <QJsonArray>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace pim;

namespace pimctl {

namespace {

double mm(double v)
{
    return std::round(v * 100.0) / 100.0;
}

QJsonArray pagesJson(const RecordingCanvas &rec)
{
    QJsonArray pages;
    for (const RecordingCanvas::Page &p : rec.pages()) {
        QJsonArray items;
        for (const RecordingCanvas::Item &i : p.items) {
            QJsonObject o;
            o[QStringLiteral("x_mm")] = mm(i.x);
            o[QStringLiteral("y_mm")] = mm(i.y);
            o[QStringLiteral("text")] = i.text;
            items.append(o);
        }
        QJsonObject page;
        page[QStringLiteral("items")] = items;
        pages.append(page);
    }
    return pages;
}

QString pagesText(const RecordingCanvas &rec)
{
    QString text;
    int n = 0;
    for (const RecordingCanvas::Page &p : rec.pages()) {
        text += QStringLiteral("страница %1\n").arg(++n);
        for (const RecordingCanvas::Item &i : p.items)
            text += QStringLiteral("%1\t%2\t%3\n").arg(mm(i.x)).arg(mm(i.y)).arg(i.text);
    }
    return text;
}

class CmdReport final : public CtlCommand {
public:
    using CtlCommand::CtlCommand;

    void add(CLI::App &root) override
    {
        CLI::App *rp = addCommand(root, "report",
                                  "report --kind daily|hourly [--diff] [--system 1|2]\n"
                                  "          (--archive FILE.Arh | [--range ...] [--from YYYY-MM-DD --to YYYY-MM-DD])\n"
                                  "          [--pdf OUT.pdf] [--templates DIR]",
                                  "prints an archive (a saved file, or read from the device first) through the "
                                  "report templates: a PDF and/or the drawn pages as JSON");
        rp->add_option("--kind", m_kind, "daily or hourly")->type_name("daily|hourly")->required()->check(archiveKind());
        rp->add_flag("--diff", m_diff, "differences and totals instead of the cumulative values");
        intOption(rp, "--system", m_system, 1, 2, "1|2", "heating system (1)");
        rp->add_option("--archive", m_reportArchive, "a saved archive file instead of reading the device (needs --type)")
            ->type_name("FILE.Arh");
        rp->add_option("--range", m_range, "the range choice of the archive page (all)")
            ->type_name("day|week|workweek|decade|month|prevmonth|all|records")
            ->check(rangeName());
        rp->add_option("--from", m_from, "first day, not after --to")->type_name("YYYY-MM-DD")->check(isoDate());
        rp->add_option("--to", m_to, "last day, not after today")->type_name("YYYY-MM-DD")->check(isoDate());
        rp->add_option("--pdf", m_reportPdf, "the report as a PDF file")->type_name("OUT.pdf");
        rp->add_option("--templates", m_reportTemplates, "the folder of the template files (ДАННЫЕ/ПЕЧАТЬ)")
            ->type_name("DIR");
    }

    int run() override
    {
        const bool pdfSet = app->count("--pdf") > 0;
        const int kind = (m_kind == "daily" ? 0 : 2) + (m_diff ? 1 : 0);
        const QString archive = QString::fromStdString(m_reportArchive);
        const QString pdf = QString::fromStdString(m_reportPdf);
        const QString templates = m_reportTemplates.empty() ? printFolder() : QString::fromStdString(m_reportTemplates);
        const QDate from = QDate::fromString(QString::fromStdString(m_from), Qt::ISODate);
        const QDate to = QDate::fromString(QString::fromStdString(m_to), Qt::ISODate);
        const QDate today = QDate::currentDate();
        if (pdfSet && pdf.trimmed().isEmpty())
            return ctx.usage(QStringLiteral("an empty file name"));
        if (pdf.isEmpty() && !ctx.json)
            return ctx.usage(QStringLiteral("--pdf OUT.pdf or --json is needed"));
        if (from.isValid() != to.isValid())
            return ctx.usage(QStringLiteral("--from and --to go together"));
        if (from.isValid() && from > to)
            return ctx.usage(QStringLiteral("--from %1 is after --to %2").arg(m_from.c_str(), m_to.c_str()));
        if (to.isValid() && to > today)
            return ctx.usage(QStringLiteral("--to %1 is after today, %2").arg(m_to.c_str(), today.toString(Qt::ISODate)));
        if (!archive.isEmpty() && (from.isValid() || m_range != "all"))
            return ctx.usage(QStringLiteral("--archive takes no read options"));
        if (!pdf.isEmpty() && !archive.isEmpty() && QFileInfo(pdf).absoluteFilePath() == QFileInfo(archive).absoluteFilePath())
            return ctx.usage(QStringLiteral("--pdf %1 is the archive file").arg(pdf));
        if (!m_reportTemplates.empty() && !QFileInfo(templates).isDir())
            return ctx.usage(QStringLiteral("--templates %1 is not a folder").arg(templates));

        auto tabFor = [&](int type) {
            const TypeInfo *info = typeInfo(type);
            return info ? info->arhTabIndex(kind, m_system) : -1;
        };
        auto noArchive = [](int type) {
            return QStringLiteral("НЕСОВПАДЕНИЕ ТИПА УСТРОЙСТВА TFpim.AArhPrintExecute: ") + QString::number(type);
        };

        ReportSource source;
        source.today = today;
        QString partial;
        if (!archive.isEmpty()) {
            const int type = ctx.link.imitation >= 0 ? ctx.link.imitation : ctx.link.typeSet ? ctx.link.type : -1;
            if (type < 0)
                return ctx.usage(QStringLiteral("--archive needs --type"));
            const TypeInfo *info = typeInfo(type);
            if (!info || !info->hasArchive())
                return ctx.usage(noArchive(type));
            source.type = type;
            source.tabIndex = tabFor(type);
            if (source.tabIndex < 0)
                return ctx.usage(ModelName(type) + QStringLiteral(" has no heating system ") + QString::number(m_system));
            const ArchiveFiles::Loaded file = ArchiveFiles::load(archive);
            if (!file.ok())
                return ctx.fail(file.error);
            ArchiveRange range;
            ArchiveView view(ctx.ui, range, ctx.session);
            const ArchiveView::Grid g = view.load(type, archive);
            if (!g.ok)
                return ctx.fail(ctx.ui.lastFailure().isEmpty() ? ctx.ui.lastStatus() : ctx.ui.lastFailure());
            source.fromFile = true;
            source.filePath = QFileInfo(archive).absoluteFilePath();
            source.number = ctx.link.numberSet ? ctx.link.number : -1;
            if (g.records == 0)
                return ctx.fail(QStringLiteral("ничего не записано: в файле ") + archive + QStringLiteral(" нет ни одной записи"));
            // A file names no range: the header's "от ... до ..." are the days
            // of its first and last record.
            if (const DeviceModule *module = ctx.session.moduleFor(type); module && module->arh()) {
                const ArhCodec &codec = *module->arh();
                int first = std::numeric_limits<int>::max(), last = std::numeric_limits<int>::min();
                for (const ArhRec &rec : codec.displayed()) {
                    const int day = codec.day(rec, 0);
                    if (day <= 0)
                        continue; // a totals row or a missing record
                    first = std::min(first, day);
                    last = std::max(last, day);
                }
                if (first <= last) {
                    source.begin = dayNumberToDate(first);
                    source.end = dayNumberToDate(last);
                    source.fileRange = true;
                }
            }
        } else {
            const int givenType = ctx.link.imitation >= 0 ? ctx.link.imitation : ctx.link.typeSet ? ctx.link.type : -1;
            if (givenType >= 0 && (!typeInfo(givenType) || !typeInfo(givenType)->hasArchive()))
                return ctx.usage(noArchive(givenType));
            if (const int rc = ctx.openLink(); rc >= 0)
                return rc;
            if (!ctx.identityKnown())
                return ctx.linkFailure();
            const int type = ctx.session.type();
            const TypeInfo *info = typeInfo(type);
            if (!info || !info->hasArchive())
                return ctx.usage(noArchive(type));
            const int tabIndex = tabFor(type);
            if (tabIndex < 0)
                return ctx.usage(ModelName(type) + QStringLiteral(" has no heating system ") + QString::number(m_system));
            ArchiveRange range;
            ArchiveReading::Result r;
            if (const int rc = ctx.readArchiveRange(kind, type, ArchiveRange::itemByName(QString::fromStdString(m_range)),
                                                today, from, to, range, r);
                rc >= 0)
                return rc;
            if (CtlSignals::received())
                return ctx.interrupted();
            // A report of an archive the link lost half-way would be handed on
            // as the month's figures: refused.
            if (!r.ran)
                return ctx.fail(ctx.ui.lastFailure().isEmpty() ? r.status : ctx.ui.lastFailure());
            if (r.linkLost || r.failed)
                return ctx.fail(r.status);
            if (r.partial())
                partial = QStringLiteral(" (архив неполный: ") + r.status + QLatin1Char(')');
            ArchiveView view(ctx.ui, range, ctx.session);
            const ArchiveView::Grid g = view.build(type, tabIndex);
            if (!g.ok)
                return ctx.fail(r.status);
            // As `archive` does: a range without a record replaces no file and
            // is no report.
            if (g.records == 0)
                return ctx.fail(QStringLiteral("ничего не записано, в архиве нет ни одной записи за выбранные дни (") + r.status
                            + QLatin1Char(')'));
            source.type = type;
            source.tabIndex = tabIndex;
            source.begin = range.begin();
            source.end = range.end();
            source.number = ctx.session.number();
        }

        // A template that cannot be read is no report of the operator's set:
        // refused before any file is written.
        PrintForms forms;
        QString formsError;
        forms.load(templates, source.type, kind, &formsError);
        if (!formsError.isEmpty())
            return ctx.fail(formsError);
        const PageSettings page;

        std::optional<QSaveFile> file;
        std::optional<QPdfWriter> writer;
        std::optional<PainterCanvas> painter;
        if (!pdf.isEmpty()) {
            file.emplace(pdf);
            if (!file->open(QIODevice::WriteOnly))
                return ctx.fail(QStringLiteral("файл ") + pdf + QStringLiteral(": ") + file->errorString());
            writer.emplace(&*file);
            writer->setPageSize(QPageSize(QPageSize::A4));
            writer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
            writer->setResolution(600);
            writer->setTitle(ArchiveReport::previewTitle(source.type, source.tabIndex));
            writer->setCreator(QStringLiteral("pimctl"));
            painter.emplace(&*writer);
            if (!painter->active())
                return ctx.fail(QStringLiteral("файл ") + pdf + QStringLiteral(": не удалось начать печать"));
        }
        RecordingCanvas rec(painter ? &*painter : nullptr);
        const ArchiveReport::Drawn drawn = ArchiveReport::render(rec, forms, page, ctx.session, source);
        for (const QString &m : drawn.messages)
            ctx.ui.note(m);
        if (painter) {
            painter->finish();
            writer.reset();
            if (!file->commit())
                return ctx.fail(QStringLiteral("файл ") + pdf + QStringLiteral(": ") + file->errorString());
            ctx.ui.note(QStringLiteral("записан ") + pdf + partial);
        }

        if (!ctx.json)
            return Done;
        QJsonObject j;
        j[QStringLiteral("pages")] = pagesJson(rec);
        return ctx.print(j, pagesText(rec)) ? Done : Failed;
    }

private:
    std::string m_kind, m_range = "all", m_from, m_to;
    bool m_diff = false;
    int m_system = 1;
    std::string m_reportArchive, m_reportPdf, m_reportTemplates;
};

} // namespace

std::unique_ptr<CtlCommand> makeReportCommand(CtlContext &ctx)
{
    return std::make_unique<CmdReport>(ctx);
}

} // namespace pimctl
