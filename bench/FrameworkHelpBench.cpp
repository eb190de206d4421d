// The framework plug-ins' help indexes as their providers read them, in a process of its own:
// each file named is read by a class-and-topic provider (the Strata and Brisk vocabulary), and
// the topics read and the time the reading took are printed, so that bench/frameworkhelp.sh can
// run it beside xmllint's stream reader over the same files.
//   bench_frameworkhelp FILE...

#include "Lib/pluginkit/IndexHelp.h"

#include "Win/CodePage.h"
#include "Win/Heap.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

class CFileProvider final : public QM::PluginKit::CClassTopicIndex<QM::PluginKit::CIndexHelpProvider>
{
public:
    explicit CFileProvider(std::wstring sFile) : CClassTopicIndex(nullptr, Describe()), m_sFile(std::move(sFile)) {}
    std::wstring GetIndexFile() override { return m_sFile; }

private:
    static QM::PluginKit::SIndexHelpDescription Describe()
    {
        QM::PluginKit::SIndexHelpDescription d;
        d.sTitle = L" : Bench";
        d.sSettingsSection = L"Plugins\\Bench";
        d.sSiteSetting = L"Site";
        d.sSiteDefault = L"https://bench.example";
        d.sPluginName = L"Bench";
        return d;
    }
    std::wstring m_sFile;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: bench_frameworkhelp FILE...\n");
        return 2;
    }
    // The heap as the program's start sets it up.
    Win::PrepareHeap();
    const auto tStart = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<CFileProvider>> aProviders;
    std::size_t nTopics = 0;
    for (int i = 1; i < argc; ++i)
    {
        aProviders.push_back(std::make_unique<CFileProvider>(Win::FromUtf8(argv[i])));
        try
        {
            aProviders.back()->Init(nullptr);
        }
        catch (const std::exception& e)
        {
            std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
            return 1;
        }
        nTopics += aProviders.back()->GetIndex()->size();
    }
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    std::printf("%zu topics from %d files; loaded in %.4f s\n", nTopics, argc - 1, dSeconds);
    std::fflush(stdout);
    // The program keeps its indexes for as long as it runs: their freeing is no part of reading
    // them, and the system takes the memory back at once.
    for (auto& pProvider : aProviders)
        (void)pProvider.release();
    return 0;
}
