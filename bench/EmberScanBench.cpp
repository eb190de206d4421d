// The model scan a project opening makes for the Emberline loader's names: the models getter over
// a site folder (its system/, system/application/ and application/ models folders), REPEAT times
// in one process. bench/ember_ac.sh runs it beside find over the same tree.
//   bench_ember_scan SITE [REPEAT]

#include "Plugins/Emberline/Components/AutoComplete/EMLoaderItems.h"
#include "Win/CodePage.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::printf("usage: bench_ember_scan SITE [REPEAT]\n");
        return 2;
    }
    const std::wstring sSite = Win::FromUtf8(argv[1]);
    const int nRepeat = argc > 2 ? std::atoi(argv[2]) : 1;
    std::size_t nNames = 0;
    for (int i = 0; i < nRepeat; ++i)
    {
        CEMACModelsItemsGetter models(L"models");
        models.ScanProject(sSite);
        nNames = models.GetItemNames().size();
    }
    std::printf("%zu models\n", nNames);
    return nNames == 0 ? 1 : 0;
}
