/*
 * Registers itself with the launcher for both commands. Start succeeds without doing anything, no
 * process is ever listed, and Terminate always fails.
 */
#include "nm/CNmProgramHost.h"

void CNmProgramHost::HostIn(CLauncher& launcher)
{
    launcher.Host("DORAVEZ", this);
    launcher.Host("ipconfig", this);
}

bool CNmProgramHost::Start(const std::vector<std::string>&)
{
    return true;
}

void CNmProgramHost::ListProcesses(std::vector<CProcessEntry>&)
{
}

bool CNmProgramHost::Terminate(uint32_t)
{
    return false;
}
