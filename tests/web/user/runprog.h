#pragma once
// Runs a program with an argument list (no shell) and collects its standard output.

#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testutil {

struct ProgramResult {
    int status = -1; // exit status, -1 when it did not run or was killed
    std::string out;
};

inline ProgramResult runProgram(const std::vector<std::string> &argv)
{
    ProgramResult r;
    int fds[2];
    if (::pipe(fds) != 0)
        return r;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char *> args;
        for (const auto &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        r.out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int st = 0;
    ::waitpid(pid, &st, 0);
    if (WIFEXITED(st))
        r.status = WEXITSTATUS(st);
    return r;
}

} // namespace testutil
