// The Brisk plug-in's briskdata element as the project file keeps it: 50,000 classes with two
// behaviours each, composed from the behaviour keeper as a project's close composes it, and read
// back through the loader into the keeper and the alias resolver as the project parse's start
// reads it. bench/briskcache.sh times the read as a whole process beside xmllint over the same
// element.
//
//   bench_briskcache write FILE    the element written into FILE
//   bench_briskcache read FILE     FILE read back into the stores

#include "Plugins/Brisk/Components/BriskBehaviors.h"
#include "Plugins/Brisk/Components/BriskPathAliasResolver.h"
#include "Plugins/Brisk/Components/BriskProjectData.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

constexpr int kClasses = 50000;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "read") != 0))
    {
        std::fprintf(stderr, "usage: bench_briskcache write|read FILE\n");
        return 2;
    }
    const bool bWrite = std::strcmp(argv[1], "write") == 0;
    const std::wstring sFile = Win::FromUtf8(argv[2]);
    Brisk::CBriskBehaviorsKeeper behaviors;
    Brisk::CBriskViewsKeeper views;
    Brisk::CBriskPathAliasResolver aliases;
    Brisk::CBriskProjectDataLoader loader;
    loader.Bind(&behaviors, &views, &aliases);
    auto start = std::chrono::steady_clock::now();
    std::size_t nCount = 0;
    if (bWrite)
    {
        Brisk::TBriskBehaviorMap byClass;
        for (int i = 0; i < kClasses; ++i)
        {
            const std::wstring s = std::to_wstring(i);
            byClass[L"Model" + s] = {{L"timestamp", L"TimestampBehavior" + s}, {L"softDelete", L"SoftDeleteBehavior" + s}};
        }
        behaviors.SetClassBehaviors(byClass);
        aliases.SetAliases({{L"shop", L"/srv/www/shop/protected/modules/shop"}, {L"admin", L"/srv/www/admin"}});
        // The composing alone, from the keeper's copy, as the project's close makes it.
        start = std::chrono::steady_clock::now();
        Brisk::TBriskBehaviorMap copy;
        behaviors.GetClassBehaviors(copy);
        Brisk::CBriskPathAliasResolver::TAliases aliasCopy;
        aliases.CopyAliases(aliasCopy);
        const std::string sUtf8 = Win::ToUtf8(Brisk::CBriskProjectDataLoader::FormatElement(copy, aliasCopy));
        Win::WriteWholeFile(sFile, sUtf8);
        nCount = sUtf8.size();
    }
    else
    {
        // As the project parse's start reads the markup the project manager handed over.
        if (!loader.LoadMarkup(std::string_view(Win::ReadWholeFile(sFile))))
            return 1;
        // The first and the last class are there: a copy of every list would be no part of the read.
        if (behaviors.Find(L"Model0", true).size() == 2 && behaviors.Find(L"Model49999", true).size() == 2)
            nCount = kClasses;
    }
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %zu %s in %.4f s\n", argv[1], nCount, bWrite ? "bytes" : "classes", dSeconds);
    std::fflush(stdout);
    // The stores live as long as the project is open: freeing them is no part of the read.
    std::_Exit(!bWrite && nCount != static_cast<std::size_t>(kClasses) ? 1 : 0);
}
