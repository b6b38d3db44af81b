#include <unistd.h>

#include <csignal>

#include "monthly/MainFlow.h"

int main()
{
    // A closed pipe on the console is reported as a write error (EPIPE), not
    // a silent kill.
    std::signal(SIGPIPE, SIG_IGN);
    // Likewise a report that reaches the file size limit fails its write
    // (EFBIG) and is reported, instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    return monthly::RunMoonKepler(STDIN_FILENO, STDOUT_FILENO);
}
