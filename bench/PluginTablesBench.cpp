// bench_plugin_tables: the first use of the Drupal plug-in's tables as the plug-in makes it, in a
// process that has read no XML before (the XML library opened within it, as at the program's
// first use), timed inside the process. bench/plugin_startup.sh runs it beside xmllint.
//
//   bench_plugin_tables FILE    prints the microseconds the read took; exits 1 when the table
//                               did not read whole
#include "Plugins/Drupal/Components/DrupalACDataLoader.h"
#include "Win/CodePage.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: bench_plugin_tables FILE\n");
        return 2;
    }
    Drupal::CDrupalACDataLoader hooks;
    const auto start = std::chrono::steady_clock::now();
    hooks.LoadFile(Win::FromUtf8(argv[1]));
    const auto nUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("%lld\n", static_cast<long long>(nUs));
    return hooks.GetHooks(8).empty() ? 1 : 0;
}
