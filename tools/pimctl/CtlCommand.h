#pragma once
// One command of pimctl: it adds itself and its own options to the parser
// and runs with the context when it was the one asked for. A command holds
// its options; what it shares with the others (session, link, output) is
// the context's.

#include "CtlContext.h"

#include <string>

namespace CLI {
class App;
}

namespace pimctl {

class CtlCommand {
public:
    explicit CtlCommand(CtlContext &context) : ctx(context) {}
    virtual ~CtlCommand() = default;
    CtlCommand(const CtlCommand &) = delete;
    CtlCommand &operator=(const CtlCommand &) = delete;

    // The command and its options added to pimctl's parser.
    virtual void add(CLI::App &root) = 0;
    // Its exit status.
    virtual int run() = 0;
    // Whether the command line asked for this command.
    bool parsed() const;

protected:
    // The subcommand, with its usage line for the help; kept in `app`.
    CLI::App *addCommand(CLI::App &root, const std::string &name, const std::string &synopsis,
                         const std::string &description);

    CtlContext &ctx;
    CLI::App *app = nullptr;
};

} // namespace pimctl
