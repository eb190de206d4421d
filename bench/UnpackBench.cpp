// bench_unzip and bench_untar: one unpacking as the plug-ins make it, without the window
// (UnzipArchive, UnpackTarGz). bench/unzip.sh runs them beside unzip, bsdtar and tar.
//
//   bench_unzip ARCHIVE.zip TARGET         exits 0 when the tree is in place
//   bench_untar ARCHIVE.tar.gz TARGET
#include "Lib/pluginkit/Unzip.h"
#include "Win/CodePage.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s ARCHIVE TARGET\n", argv[0]);
        return 2;
    }
    const std::wstring sArchive = Win::FromUtf8(argv[1]), sTarget = Win::FromUtf8(argv[2]);
#ifdef QM_BENCH_UNTAR
    const QM::PluginKit::SUnpackResult result = QM::PluginKit::UnpackTarGz(sArchive, sTarget, false, {});
#else
    const QM::PluginKit::SUnpackResult result = QM::PluginKit::UnzipArchive(sArchive, sTarget, false, {});
#endif
    if (!result.bOk)
    {
        std::fprintf(stderr, "%s: %s\n", Win::ToUtf8(result.sFailedEntry).c_str(), Win::ToUtf8(result.sReason).c_str());
        return 1;
    }
    return 0;
}
