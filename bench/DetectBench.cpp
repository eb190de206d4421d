// One run of the web-server detection, as every start of the IDE makes it: over Debian's layout
// of apache2 with mod_php 8.2 (the real module file when it is installed, so that its symbol
// table is read), and over this machine itself. The detection reads files only.

#include "Stepper/Components/StepperSettings/DetectedServer.h"
#include "Stepper/Components/StepperSettings/tests/DebianLayout.h"

#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Random.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

// A folder that stands for "/" of a machine with Debian's Apache and mod_php.
class CDebianMachine
{
public:
    CDebianMachine()
    {
        unsigned nTag = 0;
        Win::GetRandomBytes(&nTag, sizeof nTag);
        m_sRoot = (std::filesystem::temp_directory_path() / ("qm_bench_detect_" + std::to_string(nTag))).string();
        for (const auto& [sPath, sContent] : StepperTest::DebianLayout())
        {
            const std::wstring sFull = Win::FromUtf8(m_sRoot) + sPath;
            Win::CreateFolder(sFull.substr(0, sFull.rfind(L'/')), true);
            Win::WriteFileAtomic(sFull, sContent);
        }
        const std::wstring sModule = L"/usr/lib/apache2/modules/libphp8.2.so";
        if (Win::IsFile(sModule))
            Win::WriteFileAtomic(Win::FromUtf8(m_sRoot) + sModule, Win::ReadWholeFile(sModule));
    }
    ~CDebianMachine()
    {
        std::error_code error;
        std::filesystem::remove_all(m_sRoot, error);
    }
    std::wstring Root() const { return Win::FromUtf8(m_sRoot); }

private:
    std::string m_sRoot;
};

void BM_DetectDebianApache(benchmark::State& state)
{
    const CDebianMachine machine;
    QM::Stepper::SDetectedServer server;
    server.m_sRoot = machine.Root();
    for (auto _ : state)
    {
        server.RunDetection();
        benchmark::DoNotOptimize(server.m_strPhpVersion);
    }
    if (server.m_strPhpVersion != L"PHP_8.2.x_x64_Non_Thread_Safe")
        state.SkipWithError("the layout did not give the PHP 8.2 build");
}
BENCHMARK(BM_DetectDebianApache)->Unit(benchmark::kMillisecond);

void BM_DetectThisMachine(benchmark::State& state)
{
    QM::Stepper::SDetectedServer server;
    for (auto _ : state)
    {
        server.RunDetection();
        benchmark::DoNotOptimize(server.m_strPhpVersion);
    }
}
BENCHMARK(BM_DetectThisMachine)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
