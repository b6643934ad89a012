#include "CtlCommands.h"
#include "CtlCli.h"

#include <CLI/CLI.hpp>

namespace pimctl {

bool CtlCommand::parsed() const
{
    return app && app->parsed();
}

CLI::App *CtlCommand::addCommand(CLI::App &root, const std::string &name, const std::string &synopsis,
                                 const std::string &description)
{
    app = addCtlCommand(root, name, synopsis, description);
    return app;
}

std::vector<std::unique_ptr<CtlCommand>> makeCommands(CtlContext &ctx)
{
    std::vector<std::unique_ptr<CtlCommand>> all;
    all.push_back(makeIdentifyCommand(ctx));
    all.push_back(makeStateCommand(ctx));
    all.push_back(makeConfigCommand(ctx));
    all.push_back(makeArchiveCommand(ctx));
    all.push_back(makeStoreCommand(ctx));
    all.push_back(makeDecodeCommand(ctx));
    all.push_back(makeFrameCommand(ctx));
    all.push_back(makeReportCommand(ctx));
    all.push_back(makeLoadCommand(ctx));
    for (auto &c : makeMaintenanceCommands(ctx))
        all.push_back(std::move(c));
    all.push_back(makeEvalCommand(ctx));
    all.push_back(makeTableCommand(ctx));
    all.push_back(makeWriteConfigCommand(ctx));
    all.push_back(makeCalibrateCommand(ctx));
    all.push_back(makePingCommand(ctx));
    all.push_back(makeChangeLogCommand(ctx));
    all.push_back(makePollCommand(ctx));
    all.push_back(makeBatchCommand(ctx));
    all.push_back(makeCarrierCommand(ctx));
    return all;
}

} // namespace pimctl
