#pragma once
// The mariadb client beside a bench's own figure: started by the bench for one statement, its
// rows printed to /dev/null, its process start and connect in its time. The password goes
// through its environment, not its arguments.

#include "Lib/testing/MariaDbServer.h"

#include "bench/BenchSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

namespace QM::Bench
{

inline double MariaDbClientMs(QM::Testing::CMariaDbServer& server, const std::string& sDatabase,
                              const std::string& sStatement)
{
    const std::string sPort = "-P" + std::to_string(server.Port());
    std::vector<std::string> aArgs = {"mariadb", "--no-defaults", "-h127.0.0.1", sPort, "-uqm_admin",
                                      "-N",      "-B",            "-e",          sStatement, sDatabase};
    std::vector<char*> argv = PointerList(aArgs);
    std::vector<std::string> aEnv = EnvironmentWith("MYSQL_PWD", server.AdminPassword());
    std::vector<char*> envp = PointerList(aEnv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    int nStatus = -1;
    const double fMs = Milliseconds(
        [&]
        {
            pid_t pid = 0;
            if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
                waitpid(pid, &nStatus, 0);
        });
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
    {
        std::fprintf(stderr, "mariadb failed for %s\n", sStatement.c_str());
        std::exit(2);
    }
    return fMs;
}

} // namespace QM::Bench
