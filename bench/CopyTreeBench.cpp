// One tree copy as the site creators make it (the layer's confined tree copy, which
// CopyFolderTree runs), without the plug-in: bench/copytree.sh runs it beside cp -r.
//
//   bench_copytree SOURCE TARGET        (TARGET: an existing folder)

#include "Win/CodePage.h"
#include "Win/ConfinedTree.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: bench_copytree SOURCE TARGET\n");
        return 2;
    }
    std::vector<Win::STreeFailure> aFailures;
    try
    {
        Win::CConfinedTree(Win::FromUtf8(argv[2])).CopyTree(Win::FromUtf8(argv[1]), L"", aFailures);
    }
    catch (const Win::CFileError& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    for (const Win::STreeFailure& failure : aFailures)
        std::fprintf(stderr, "%s: %s\n", Win::ToUtf8(failure.sPath).c_str(), Win::ToUtf8(failure.sReason).c_str());
    return aFailures.empty() ? 0 : 1;
}
