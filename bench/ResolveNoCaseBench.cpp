// One ResolveNoCase as the MVC navigator makes it, in a process of its own: the path given is
// resolved whatever the case of its components on disk and the answer printed, so that
// bench/mvcnav.sh can run it beside find.
//   bench_resolvenocase PATH [TIMES]

#include "Lib/pluginkit/MvcNavigator.h"
#include "Win/CodePage.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: bench_resolvenocase PATH [TIMES]\n");
        return 2;
    }
    const std::wstring sPath = Win::FromUtf8(argv[1]);
    const int nTimes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    std::optional<std::wstring> found;
    for (int i = 0; i < nTimes; ++i)
        found = QM::PluginKit::ResolveNoCase(sPath);
    if (!found)
    {
        std::printf("not found\n");
        return 1;
    }
    std::printf("%s\n", Win::ToUtf8(*found).c_str());
    return 0;
}
