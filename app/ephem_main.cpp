#include <unistd.h>

#include <csignal>

#include "astro/AstroConstants.h"
#include "cli/EphemCommand.h"
#include "ephemeris/Ephemeris.h"

int main(int argc, char* argv[])
{
    // A closed pipe is reported as a write error (EPIPE), not a silent kill.
    std::signal(SIGPIPE, SIG_IGN);
    astro::InitAstroConstants();
    ephemeris::InitEphemeris();
    return cli::RunEphemCommand(argc, argv, STDOUT_FILENO, STDERR_FILENO);
}
