#pragma once
// The command line of pimctl: global options (before or after the
// command), then one command with its own options and help. The runner
// keeps the global options, which set up the link, and hands the context
// to the command that was asked for; each command is a class of its own
// (Cmd*.cpp, listed in CtlCommands.h) running the same workflows as the
// window.

#include "CtlCommand.h"
#include "CtlContext.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace CLI {
class App;
}

namespace pimctl {

class CtlRunner {
public:
    CtlRunner();
    ~CtlRunner();

    int run(const QStringList &args);

    // The text pimctl prints when a signal ended the run.
    static QString interruptedText() { return CtlContext::interruptedText(); }

private:
    void addGlobalOptions(CLI::App &app);
    void addModemOptions(CLI::App &app);

    CtlContext m_ctx;
    std::vector<std::unique_ptr<CtlCommand>> m_commands;
};

} // namespace pimctl
