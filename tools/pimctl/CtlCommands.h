#pragma once
// Every command of pimctl, one file each (Cmd*.cpp), in the order of the
// help's list. A new command is a new file with its factory here and in
// makeCommands().

#include "CtlCommand.h"

#include <memory>
#include <vector>

namespace pimctl {

std::unique_ptr<CtlCommand> makeIdentifyCommand(CtlContext &ctx);
std::unique_ptr<CtlCommand> makeStateCommand(CtlContext &ctx);
std::unique_ptr<CtlCommand> makeConfigCommand(CtlContext &ctx);
std::unique_ptr<CtlCommand> makeArchiveCommand(CtlContext &ctx);
std::unique_ptr<CtlCommand> makeStoreCommand(CtlContext &ctx);
std::unique_ptr<CtlCommand> makeDecodeCommand(CtlContext &ctx);
std::unique_ptr<CtlCommand> makeFrameCommand(CtlContext &ctx);
std::unique_ptr<CtlCommand> makeReportCommand(CtlContext &ctx);
std::unique_ptr<CtlCommand> makeLoadCommand(CtlContext &ctx);
// set-time, set-number, init, zero-time and clear-archives: one workflow.
std::vector<std::unique_ptr<CtlCommand>> makeMaintenanceCommands(CtlContext &ctx);
std::unique_ptr<CtlCommand> makeEvalCommand(CtlContext &ctx);
std::unique_ptr<CtlCommand> makeTableCommand(CtlContext &ctx);
std::unique_ptr<CtlCommand> makeWriteConfigCommand(CtlContext &ctx);
std::unique_ptr<CtlCommand> makeCalibrateCommand(CtlContext &ctx);
std::unique_ptr<CtlCommand> makePingCommand(CtlContext &ctx);
std::unique_ptr<CtlCommand> makeChangeLogCommand(CtlContext &ctx);
std::unique_ptr<CtlCommand> makePollCommand(CtlContext &ctx);
std::unique_ptr<CtlCommand> makeBatchCommand(CtlContext &ctx);
std::unique_ptr<CtlCommand> makeCarrierCommand(CtlContext &ctx);

// All of them, in the help's order.
std::vector<std::unique_ptr<CtlCommand>> makeCommands(CtlContext &ctx);

} // namespace pimctl
