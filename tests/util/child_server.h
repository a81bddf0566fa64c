// A helper script started as a child of the test program: its stdin is kept
// open by the test (the script ends when it reads end of file), and the first
// line it prints (its ports) is handed back. Shared by the fixtures that run
// local servers on 127.0.0.1.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

struct ChildServer {
    pid_t pid = -1;
    int keep = -1;  // the child's stdin, closed to end it

    // Starts the system python3 (the one tools/setup gives its modules) with the arguments given; returns the first line the
    // script prints, empty when it could not be started.
    std::string Start(const std::vector<std::string>& args) {
        // The servers are asked on loopback: no proxy of the environment.
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        int in[2], out[2];
        if (pipe(in)) return {};
        if (pipe(out)) {
            close(in[0]);
            close(in[1]);
            return {};
        }
        std::vector<char*> argv;
        static char py[] = "python3";
        argv.push_back(py);
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            execv("/usr/bin/python3", argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        keep = in[1];
        fcntl(keep, F_SETFD, FD_CLOEXEC);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        return line;
    }
    // Ends the script: its stdin closed, then a SIGTERM when asked.
    void Stop(bool terminate) {
        if (keep >= 0) close(keep);
        keep = -1;
        if (pid > 0) {
            if (terminate) kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
};
