#pragma once
// For tests of what an ordinary user meets (a folder that takes no new files, a file it may not
// write): root reads and writes everything, so under root the step runs in a child process as
// "nobody" (uid and gid 65534); otherwise it runs here.

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace QM::Testing
{

// fnStep's result. The child ends with it whatever fnStep does: an exception that left the step
// would otherwise go on through the child's copy of the test program (its remaining tests a second
// time, beside the parent's, then an exit that waits for threads the fork did not copy, for ever).
// 90: the child could not become nobody; 91: the step threw; 99: the child did not end by itself.
inline int RunAsNobody(const std::function<int()>& fnStep)
{
    if (::geteuid() != 0)
        return fnStep();
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(90);
        int nResult = 91;
        try
        {
            nResult = fnStep();
        }
        catch (...)
        {
        }
        ::_exit(nResult);
    }
    int nStatus = 0;
    if (pid < 0 || ::waitpid(pid, &nStatus, 0) != pid || !WIFEXITED(nStatus))
        return 99;
    return WEXITSTATUS(nStatus);
}

} // namespace QM::Testing
