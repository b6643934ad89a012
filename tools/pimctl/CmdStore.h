#pragma once
// pimctl store consumption|calculators|export: what the reading store
// answers, without a link. Registered by the runner like any command; its
// options and its run live here.

#include "CtlCommand.h"

#include <string>

namespace pimctl {

class CmdStore final : public CtlCommand {
public:
    using CtlCommand::CtlCommand;
    static const char *synopsis();
    static const char *description();
    void add(CLI::App &root) override;
    // The exit status: 0 done, 1 the store failed, 2 a usage mistake.
    int run() override;

private:
    int consumption();
    int calculators();
    int exportCsv();

    std::string m_what, m_url, m_from, m_to, m_name, m_csv, m_kind;
    int m_system = 0;
};

} // namespace pimctl
