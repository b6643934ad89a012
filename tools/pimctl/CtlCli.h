#pragma once
// The parts of pimctl's command line that every command uses: its help
// layout, the usage line each command adds to it, and options checked as
// pimctl checks them (decimal integers, word lists, ISO dates, range names).

#include <QStringList>

#include <string>

namespace CLI {
class App;
class Option;
class Validator;
} // namespace CLI

namespace pimctl {

// The help of pimctl and of each command: its usage line, description and
// options, then the global options and the list of commands.
void useCtlHelp(CLI::App &root);
// A command of pimctl: `synopsis` is its usage line after
// "pimctl [global options] ", in its help and in the list of commands.
CLI::App *addCtlCommand(CLI::App &root, const std::string &name, const std::string &synopsis,
                        const std::string &description);

bool toInt(const QString &s, int &v, int lo, int hi);
// One cell of the program's ';' spreadsheets: quoted when it holds ';' or
// '"', its line breaks made blanks so that a row stays one line.
QString csvCell(QString s);
// An integer option, decimal only (08 is eight, not a fault of octal).
CLI::Option *intOption(CLI::App *app, const std::string &name, int &target, int lo, int hi, const std::string &type,
                       const std::string &help, bool *set = nullptr);
// One of a list of words; the index in `target`.
CLI::Option *choiceOption(CLI::App *app, const std::string &name, const QStringList &words, int &target,
                          const std::string &help);
CLI::Validator isoDate();
// A range choice of the archive page by its name.
CLI::Validator rangeName();
// daily or hourly.
CLI::Validator archiveKind();

} // namespace pimctl
