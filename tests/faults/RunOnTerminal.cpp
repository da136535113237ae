// Runs a command with its standard output and standard error on a
// pseudo-terminal, as a user at a terminal would, and saves every byte the
// terminal received. The terminal is raw, so the bytes are the program's
// own: no LF turned into CR LF on the way. Standard input is /dev/null.
// Exits with the command's status, 128 and the signal's number when a
// signal ended it. With -i MILLISECONDS, the command's process group gets
// SIGINT that long after the start, as Ctrl-C at the terminal would send it.
//
// Usage: kolvanta_run_on_terminal [-i MILLISECONDS] TRANSCRIPT COMMAND [ARGUMENT...]
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {
using TClock = std::chrono::steady_clock;

// Milliseconds until the interrupt is due, for poll; -1 when none is due
// any more, or none was asked for.
int WaitFor(bool Pending, TClock::time_point Due) {
    if (!Pending) {
        return -1;
    }
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Due - TClock::now());
    return Left.count() < 0 ? 0 : static_cast<int>(Left.count());
}
} // namespace

int main(int ArgCount, char** ArgValues) {
    bool Interrupts = false;
    long InterruptAfter = 0;
    if (ArgCount >= 3 && std::strcmp(ArgValues[1], "-i") == 0) {
        Interrupts = true;
        InterruptAfter = std::strtol(ArgValues[2], nullptr, 10);
        ArgCount -= 2;
        ArgValues += 2;
    }
    if (ArgCount < 3) {
        std::fprintf(stderr, "usage: kolvanta_run_on_terminal [-i MILLISECONDS] TRANSCRIPT "
                             "COMMAND [ARGUMENT...]\n");
        return 2;
    }
    const TClock::time_point Due = TClock::now() + std::chrono::milliseconds(InterruptAfter);
    int Master = -1;
    int Slave = -1;
    struct termios Raw;
    cfmakeraw(&Raw);
    if (openpty(&Master, &Slave, nullptr, &Raw, nullptr) != 0) {
        std::perror("openpty");
        return 2;
    }
    const pid_t Child = fork();
    if (Child < 0) {
        std::perror("fork");
        return 2;
    }
    if (Child == 0) {
        close(Master);
        setsid();
        const int Null = open("/dev/null", O_RDONLY);
        dup2(Null, STDIN_FILENO);
        dup2(Slave, STDOUT_FILENO);
        dup2(Slave, STDERR_FILENO);
        if (Slave > STDERR_FILENO) {
            close(Slave);
        }
        execvp(ArgValues[2], ArgValues + 2);
        std::perror(ArgValues[2]);
        _exit(127);
    }
    close(Slave);
    // The terminal gives EIO once the last process that holds its other end
    // has closed it.
    std::string Received;
    char Block[4096];
    for (;;) {
        struct pollfd Watch = {Master, POLLIN, 0};
        const int Ready = poll(&Watch, 1, WaitFor(Interrupts, Due));
        if (Ready == 0) {
            // setsid made the command the leader of its own group.
            kill(-Child, SIGINT);
            Interrupts = false;
            continue;
        }
        if (Ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        const ssize_t Got = read(Master, Block, sizeof Block);
        if (Got > 0) {
            Received.append(Block, static_cast<std::size_t>(Got));
        } else if (Got < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    int Status = 0;
    while (waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
    }
    std::ofstream Out(ArgValues[1], std::ios::binary | std::ios::trunc);
    Out.write(Received.data(), static_cast<std::streamsize>(Received.size()));
    if (!Out) {
        std::fprintf(stderr, "cannot write %s\n", ArgValues[1]);
        return 2;
    }
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
}
