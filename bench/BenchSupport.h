#pragma once
// What the benchmarks share: percentiles and medians of measured times, the machine's load, and
// a main that runs them with the offscreen toolkit and the layer's application object.

#include "Win/Gui/App.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace QM::Bench
{

inline double Percentile(std::vector<double> a, double p)
{
    std::sort(a.begin(), a.end());
    return a[std::min(a.size() - 1, static_cast<size_t>(p * static_cast<double>(a.size())))];
}

// The middle of the measured times (the upper one of an even count); 0 for none.
inline double Median(std::vector<double> a)
{
    std::sort(a.begin(), a.end());
    return a.empty() ? 0 : a[a.size() / 2];
}

// The wall-clock time fn takes, in milliseconds.
template <class Fn> double Milliseconds(Fn&& fn)
{
    const auto tStart = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tStart).count();
}

// What the figures were measured with: the build's checks on or off.
inline const char* BuildKind()
{
#ifdef NDEBUG
    return "optimised, NDEBUG";
#else
    return "checks on";
#endif
}

// The machine's load averages as /proc/loadavg reads them, printed beside a figure.
inline std::string LoadAverages()
{
    std::ifstream in("/proc/loadavg");
    std::string s;
    std::getline(in, s);
    return s;
}

// The process's peak resident memory since the start or the last ResetPeak, kB (-1 when
// unknown).
inline long PeakKb()
{
    std::ifstream status("/proc/self/status");
    std::string sLine;
    while (std::getline(status, sLine))
        if (sLine.rfind("VmHWM:", 0) == 0)
            return std::atol(sLine.c_str() + 6);
    return -1;
}

inline void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The process's environment with the variable set to the value (as "NAME=value" texts), for a
// tool started with a secret that must not stand in its arguments.
inline std::vector<std::string> EnvironmentWith(const std::string& sName, const std::string& sValue)
{
    std::vector<std::string> a;
    const std::string sPrefix = sName + "=";
    for (char** p = environ; *p; ++p)
        if (std::string_view(*p).substr(0, sPrefix.size()) != sPrefix)
            a.emplace_back(*p);
    a.push_back(sPrefix + sValue);
    return a;
}

// The texts as the null-ended list of pointers exec and posix_spawn take (the texts must
// outlive it).
inline std::vector<char*> PointerList(std::vector<std::string>& aTexts)
{
    std::vector<char*> a;
    for (std::string& s : aTexts)
        a.push_back(s.data());
    a.push_back(nullptr);
    return a;
}

// A program's run: its wall-clock time, peak resident memory and whether it exited 0.
struct SToolRun
{
    double fSeconds = 0;
    long nPeakKb = 0;
    bool bOk = false;
};

// Runs aArgs (looked up on the path) with the environment aEnv, its standard output to sOut and
// its input from sIn when given.
inline SToolRun RunTool(std::vector<std::string> aArgs, std::vector<std::string> aEnv, const std::string& sOut,
                        const std::string& sIn = {})
{
    std::vector<char*> argv = PointerList(aArgs);
    std::vector<char*> envp = PointerList(aEnv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, sOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!sIn.empty())
        posix_spawn_file_actions_addopen(&actions, 0, sIn.c_str(), O_RDONLY, 0);
    SToolRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int nStatus = -1;
    rusage usage{};
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
        wait4(pid, &nStatus, 0, &usage);
    run.fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    run.nPeakKb = usage.ru_maxrss;
    run.bOk = WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
    return run;
}

// The processor time the calling thread has used, in milliseconds.
inline double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// The time the thread that made it has spent ready to run while other work held the
// processors (the kernel's run-queue delay, /proc/thread-self/schedstat): on a busy machine
// that is the part of a wall-clock figure the measured code did not cost. Milliseconds; 0
// throughout where the kernel keeps no such count.
class CRunQueueWait
{
public:
    CRunQueueWait() : m_fd(open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}
    ~CRunQueueWait()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    CRunQueueWait(const CRunQueueWait&) = delete;
    CRunQueueWait& operator=(const CRunQueueWait&) = delete;

    double Ms() const
    {
        char sz[96];
        const ssize_t n = m_fd >= 0 ? pread(m_fd, sz, sizeof sz - 1, 0) : -1;
        if (n <= 0)
            return 0;
        sz[n] = 0;
        unsigned long long nRunNs = 0, nWaitNs = 0;
        return std::sscanf(sz, "%llu %llu", &nRunNs, &nWaitNs) == 2 ? double(nWaitNs) / 1e6 : 0;
    }

private:
    int m_fd;
};

// The folder of Debian's wordpress package (tools/common.sh unpacks it): QM_WORDPRESS,
// /usr/share/wordpress or the unpacked copy; empty when none is there.
inline std::filesystem::path WordPressFolder()
{
    namespace fs = std::filesystem;
    std::vector<fs::path> aFolders;
    if (const char* sz = std::getenv("QM_WORDPRESS"))
        aFolders.emplace_back(sz);
    aFolders.emplace_back("/usr/share/wordpress");
    if (const char* sz = std::getenv("HOME"))
        aFolders.push_back(fs::path(sz) / ".cache/quillmere/wordpress/usr/share/wordpress");
    std::error_code ec;
    for (const fs::path& folder : aFolders)
        if (fs::is_regular_file(folder / "wp-settings.php", ec))
            return folder;
    return {};
}

// A file of that package by its path inside the package's folder; empty when it is not there.
inline std::filesystem::path WordPressFile(const std::filesystem::path& relative)
{
    const std::filesystem::path folder = WordPressFolder();
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_regular_file(folder / relative, ec))
        return {};
    return folder / relative;
}

// The times of one place a completion benchmark asks its handler at, and how many entries the
// last ask gave.
struct SPlaceTimes
{
    std::string sName;
    // Where the place is ("line 12, column 4"), printed after the name.
    std::string sWhere;
    std::vector<double> aMs;
    std::size_t nItems = 0;
};

// Prints the build and the load at the start and now, then each place's 50th and 99th percentile
// against the p99 target in milliseconds. False when nothing was measured, a place misses the
// target, or (with bNeedItems) a place gave no entries.
inline bool ReportPlaceTimes(const std::string& sLoadStart, bool bMeasured, const std::vector<SPlaceTimes>& aPlaces,
                             double dTargetMs, bool bNeedItems)
{
    std::printf("build: %s; load at the start %s, at the end %s\n", BuildKind(), sLoadStart.c_str(), LoadAverages().c_str());
    if (!bMeasured)
    {
        std::printf("nothing measured\n");
        return false;
    }
    bool bMet = true;
    for (const SPlaceTimes& place : aPlaces)
    {
        const double dP99 = Percentile(place.aMs, 0.99);
        std::printf("%s (%s, %zu items): p50 %.3f ms, p99 %.3f ms (target p99 < %g ms)\n", place.sName.c_str(),
                    place.sWhere.c_str(), place.nItems, Percentile(place.aMs, 0.5), dP99, dTargetMs);
        if (dP99 >= dTargetMs || (bNeedItems && place.nItems == 0))
            bMet = false;
    }
    return bMet;
}

// A completion handler asked nTimes at (x, y) as the completion manager asks it (IsInContext, then
// CollectItems), each call's time in aMs; nItems is what the last call listed.
template <class TItems, class THandler>
void TimeCompletion(THandler& handler, int x, int y, int nTimes, std::vector<double>& aMs, std::size_t& nItems)
{
    for (int i = 0; i < nTimes; ++i)
    {
        TItems aItems;
        aMs.push_back(Milliseconds(
            [&]
            {
                handler.IsInContext(x, y);
                handler.CollectItems(aItems, x, y);
            }));
        nItems = aItems.size();
    }
}

// The last argument that is not Google Benchmark's ("--..."); empty when there is none.
inline std::string LastPlainArgument(int argc, char** argv)
{
    std::string sFound;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--", 0) != 0)
            sFound = argv[i];
    return sFound;
}

// fnAfter runs once the benchmarks are done, while the application still lives.
inline int RunOffscreen(int argc, char** argv, void (*fnAfter)() = nullptr)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Win::CApp app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (fnAfter)
        fnAfter();
    return 0;
}

} // namespace QM::Bench
