#pragma once
// What the tests of closed files share: writing a file's bytes, replacing one span of it, and
// running a step as a user without rights (root reads and writes everything).

#include "Quillmere/Components/FindReplComponent/Finder/FindText/FileFindText.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace FileSourceTest
{

// fnStep's result, run in a child process as "nobody" when this one is root.
inline int AsUnprivileged(const std::function<int()>& fnStep)
{
    if (::geteuid() != 0)
        return fnStep();
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        if (::setegid(65534) != 0 || ::seteuid(65534) != 0)
            ::_exit(90);
        ::_exit(fnStep());
    }
    int nStatus = 0;
    ::waitpid(pid, &nStatus, 0);
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 91;
}

// Replaces the first sFind of the closed file by sBy and writes it back.
inline void ReplaceInClosedFile(QM::SDK::IApplication* pApp, const std::wstring& sPath, const std::wstring& sFind,
                                const std::wstring& sBy)
{
    QM::Find::CClosedFileFindText source(pApp, sPath);
    ASSERT_TRUE(source.IsLoaded());
    const size_t nAt = source.GetText().find(sFind);
    ASSERT_NE(nAt, std::wstring::npos);
    source.Select(static_cast<int>(nAt), static_cast<int>(nAt + sFind.size()));
    source.Replace(sBy);
    source.WriteBack();
}

} // namespace FileSourceTest
