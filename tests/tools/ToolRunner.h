#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace tidewell {

// Runs a program with arguments, standard output and error captured through files in folder.
struct ToolResult {
    int exitCode = -1; // -1 when it did not exit normally
    std::string out;
    std::string err;
};

inline std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Starts a program with arguments, its standard output and error going to files in
// captureFolder, with the terminating signals at their default actions and no signal blocked
// (whatever this process inherited, as a background job ignores SIGINT). With ownGroup it leads
// a process group of its own, as a job a shell or timeout starts, so that a signal can be sent
// to its group without reaching the test. Returns its process id, or -1.
inline pid_t StartTool(const std::string& program, const std::vector<std::string>& args,
                       const std::string& captureFolder, bool ownGroup = false) {
    const std::string outPath = captureFolder + "/stdout.txt";
    const std::string errPath = captureFolder + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
        sigaddset(&defaults, signal);
    }
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (ownGroup) {
        posix_spawnattr_setpgroup(&attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributes, flags);
    std::vector<std::string> allArgs = {program};
    allArgs.insert(allArgs.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : allArgs) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const bool started =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return started ? pid : -1;
}

// What StartTool's program wrote; the capture files are removed.
inline void CollectToolOutput(const std::string& captureFolder, ToolResult& result) {
    const std::string outPath = captureFolder + "/stdout.txt";
    const std::string errPath = captureFolder + "/stderr.txt";
    result.out = ReadText(outPath);
    result.err = ReadText(errPath);
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
}

inline ToolResult RunTool(const std::string& program, const std::vector<std::string>& args,
                          const std::string& captureFolder) {
    ToolResult result;
    const pid_t pid = StartTool(program, args, captureFolder);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    CollectToolOutput(captureFolder, result);
    return result;
}

} // namespace tidewell
