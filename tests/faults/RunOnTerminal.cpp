// Runs a command with its standard output and standard error on a
// pseudo-terminal, as a user at a terminal would, and saves every byte the
// terminal received. The terminal is raw, so the bytes are the program's
// own: no LF turned into CR LF on the way. Standard input is /dev/null.
// Exits with the command's status.
//
// Usage: kolvanta_run_on_terminal TRANSCRIPT COMMAND [ARGUMENT...]
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

int main(int ArgCount, char** ArgValues) {
    if (ArgCount < 3) {
        std::fprintf(stderr, "usage: kolvanta_run_on_terminal TRANSCRIPT COMMAND [ARGUMENT...]\n");
        return 2;
    }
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
