#include "CtlCli.h"

#include "workflows/ArchiveRange.h"

#include <CLI/CLI.hpp>

#include <QDate>

#include <map>
#include <sstream>

using namespace pim;

namespace pimctl {

namespace {

class CtlHelp : public CLI::Formatter {
public:
    std::map<std::string, std::string> synopsis;

    CtlHelp() { column_width(26); }

    std::string make_option_opts(const CLI::Option *opt) const override
    {
        return opt->get_type_size() != 0 && !opt->get_type_name().empty() ? " " + opt->get_type_name() : std::string();
    }

    std::string make_help(const CLI::App *app, std::string, CLI::AppFormatMode) const override
    {
        const CLI::App *root = app;
        while (root->get_parent())
            root = root->get_parent();
        const bool command = app != root;
        // A command's own subcommand (table encode) is told with the
        // command's usage line.
        const CLI::App *top = app;
        while (top->get_parent() && top->get_parent() != root)
            top = top->get_parent();
        std::ostringstream out;
        out << "usage: pimctl [global options] "
            << (command ? synopsis.at(top->get_name()) : std::string("COMMAND [command options]")) << "\n";
        out << app->get_description() << "\n";
        const auto named = [](const CLI::Option *o) { return !o->get_positional(); };
        if (command) {
            const auto opts = app->get_options([&](const CLI::Option *o) { return named(o) && o != app->get_help_ptr(); });
            if (!opts.empty()) {
                out << "options:\n";
                for (const CLI::Option *o : opts)
                    out << make_option(o, false);
            }
        }
        out << "global options (before or after the command):\n";
        for (const CLI::Option *o : root->get_options(named))
            out << make_option(o, false);
        out << "commands (pimctl COMMAND --help tells more):\n";
        for (const CLI::App *sub : root->get_subcommands({}))
            out << "  " << synopsis.at(sub->get_name()) << "\n";
        out << root->get_footer();
        return out.str();
    }
};

} // namespace

void useCtlHelp(CLI::App &root)
{
    root.formatter(std::make_shared<CtlHelp>());
}

CLI::App *addCtlCommand(CLI::App &root, const std::string &name, const std::string &synopsis,
                        const std::string &description)
{
    CLI::App *command = root.add_subcommand(name, description);
    static_cast<CtlHelp *>(root.get_formatter().get())->synopsis[name] = synopsis;
    return command;
}

bool toInt(const QString &s, int &v, int lo, int hi)
{
    bool ok = false;
    const int x = s.toInt(&ok);
    if (!ok || x < lo || x > hi)
        return false;
    v = x;
    return true;
}

CLI::Option *intOption(CLI::App *app, const std::string &name, int &target, int lo, int hi, const std::string &type,
                       const std::string &help, bool *set)
{
    return app
        ->add_option_function<std::string>(
            name,
            [&target, set, name, lo, hi](const std::string &v) {
                if (!toInt(QString::fromStdString(v), target, lo, hi))
                    throw CLI::ValidationError(name, "bad value " + v);
                if (set)
                    *set = true;
            },
            help)
        ->type_name(type);
}

CLI::Option *choiceOption(CLI::App *app, const std::string &name, const QStringList &words, int &target,
                          const std::string &help)
{
    return app
        ->add_option_function<std::string>(
            name,
            [&target, words, name](const std::string &v) {
                target = int(words.indexOf(QString::fromStdString(v)));
                if (target < 0)
                    throw CLI::ValidationError(name, "bad value " + v + " (" + words.join('|').toStdString() + ")");
            },
            help)
        ->type_name(words.join('|').toStdString());
}

CLI::Validator isoDate()
{
    return CLI::Validator(
        [](std::string &v) {
            return QDate::fromString(QString::fromStdString(v), Qt::ISODate).isValid() ? std::string()
                                                                                        : "bad date " + v;
        },
        "");
}

CLI::Validator rangeName()
{
    return CLI::Validator(
        [](std::string &v) {
            return ArchiveRange::itemByName(QString::fromStdString(v)) >= 0 ? std::string() : "unknown range " + v;
        },
        "");
}

CLI::Validator archiveKind()
{
    return CLI::Validator(
        [](std::string &v) { return v == "daily" || v == "hourly" ? std::string() : "bad value " + v; }, "");
}

QString csvCell(QString s)
{
    s.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (s.contains(QLatin1Char(';')) || s.contains(QLatin1Char('"')))
        s = QLatin1Char('"') + s.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    return s;
}

} // namespace pimctl
