// bench_fetch: one download as the plug-ins make it, without the window: the fetch streamed to a
// temporary beside the target with its SHA-256 taken as it comes, checked, and renamed into place
// (QM::PluginKit::DownloadFile). bench/fetch.sh runs it beside curl.
//
//   bench_fetch URL TARGET SHA256 [SIZE]          exits 0 when the file is in place
//   bench_fetch --list FILE                        each line "URL TARGET SHA256", fetched one after
//                                                  another; exits 0 when every file is in place
//   bench_fetch --cancel-after BYTES URL TARGET    stops the transfer from another thread once BYTES
//                                                  have come and prints the milliseconds from the
//                                                  stop to the fetch's end
#include "Lib/pluginkit/Download.h"
#include "Win/CodePage.h"
#include "Win/Thread.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    if (argc >= 5 && std::strcmp(argv[1], "--cancel-after") == 0)
    {
        const std::uint64_t nAfter = std::strtoull(argv[2], nullptr, 10);
        Win::CStopFlag stop;
        std::atomic<std::uint64_t> nSeen{0};
        std::atomic<long long> nStopAt{0};
        std::thread canceller(
            [&]
            {
                while (nSeen < nAfter)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                nStopAt = std::chrono::steady_clock::now().time_since_epoch().count();
                stop.Set();
            });
        const Win::SFetchResult result =
            QM::PluginKit::DownloadFile(Win::FromUtf8(argv[3]), Win::FromUtf8(argv[4]), 0, std::string(64, '0'), &stop,
                                        [&](std::uint64_t nBytes, std::uint64_t) { nSeen = nBytes; });
        const long long nEnd = std::chrono::steady_clock::now().time_since_epoch().count();
        canceller.join();
        std::printf("%.1f\n", double(nEnd - nStopAt) / 1e6);
        return result.eError == Win::EFetchError::Stopped ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--list") == 0)
    {
        std::FILE* pList = std::fopen(argv[2], "r");
        if (!pList)
            return 2;
        char szUrl[2048], szTarget[2048], szSha[80];
        int nFailed = 0;
        while (std::fscanf(pList, "%2047s %2047s %79s", szUrl, szTarget, szSha) == 3)
        {
            const Win::SFetchResult result =
                QM::PluginKit::DownloadFile(Win::FromUtf8(szUrl), Win::FromUtf8(szTarget), 0, szSha);
            if (!result.Ok())
            {
                std::fprintf(stderr, "%s\n", Win::ToUtf8(result.sMessage).c_str());
                ++nFailed;
            }
        }
        std::fclose(pList);
        return nFailed == 0 ? 0 : 1;
    }
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: bench_fetch URL TARGET SHA256 [SIZE]\n");
        return 2;
    }
    const std::uint64_t nSize = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 0;
    const Win::SFetchResult result =
        QM::PluginKit::DownloadFile(Win::FromUtf8(argv[1]), Win::FromUtf8(argv[2]), nSize, argv[3]);
    if (!result.Ok())
    {
        std::fprintf(stderr, "%s\n", Win::ToUtf8(result.sMessage).c_str());
        return 1;
    }
    return 0;
}
