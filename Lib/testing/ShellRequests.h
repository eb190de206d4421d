#pragma once
// For tests of commands that open an address or a file on the desktop: the requests the desktop's
// "open" call would get, recorded instead of handed over.

#include "Win/Shell.h"

#include <functional>
#include <string>
#include <vector>

namespace QM::Testing
{

// Runs fn with every request recorded as "verb target" (each answered as handed over), the
// desktop's own launcher back afterwards.
inline std::vector<std::wstring> ShellRequestsOf(const std::function<void()>& fn)
{
    std::vector<std::wstring> aRequests;
    const Win::ShellLauncher previous = Win::SetShellLauncher(
        [&aRequests](const std::wstring& sVerb, const std::wstring& sTarget)
        {
            aRequests.push_back(sVerb + L" " + sTarget);
            return true;
        });
    struct SRestore
    {
        const Win::ShellLauncher& launcher;
        ~SRestore() { Win::SetShellLauncher(launcher); }
    } restore{previous};
    fn();
    return aRequests;
}

} // namespace QM::Testing
