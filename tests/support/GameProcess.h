/*
 * Launches the game as a child process and hands back its exit code and stderr text. One blocking
 * call builds the argument and environment arrays, spawns, polls until the child ends or the limit
 * passes, then reads the log. The log travels through a file in the given folder, removed before
 * the return.
 */
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// The real game binary run as a player's shell would: its own process, its own environment
// (the variables given replace the test's), its own working folder; stderr kept for the test.
// A run past the time limit is killed and reports exit code -1.
struct GameProcess {
    struct Outcome {
        int exitCode = -1;
        std::string log;  // what it wrote on stderr
    };

    static Outcome run(const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env,
                       const std::filesystem::path& folder,
                       std::chrono::seconds limit = std::chrono::seconds(60)) {
        std::vector<std::string> argStrings = {VM_GAME_BINARY};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // These pointers aim into argStrings, so they are taken only once it is full: a later
        // insertion could move the strings and leave argv dangling.
        for (auto& a : argStrings) argv.push_back(a.data());
        argv.push_back(nullptr);

        std::vector<std::string> envStrings;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            // An inherited PATH=/bin is looked up as PATH and left out when env names it, so only
            // the given value is added below.
            if (env.count(entry.substr(0, entry.find('='))) == 0) envStrings.push_back(entry);
        }
        for (const auto& [key, value] : env) envStrings.push_back(key + "=" + value);
        std::vector<char*> envp;
        for (auto& e : envStrings) envp.push_back(e.data());
        envp.push_back(nullptr);

        const std::string logFile = (folder / ".game-stderr").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = 0;
        Outcome outcome;
        const bool started =
            posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        // With no child to wait for, the result keeps exit code -1 and an empty log.
        if (!started) return outcome;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                // The child may exit by itself between the last poll and the kill; overwriting its
                // status keeps a late run at -1 even then.
                status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A child ended by a signal has not exited, so its code stays -1; one that calls exit(3)
        // gives 3.
        if (status != -1 && WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
        std::ifstream in(logFile);
        std::ostringstream text;
        text << in.rdbuf();
        outcome.log = text.str();
        std::filesystem::remove(logFile);
        return outcome;
    }
};
