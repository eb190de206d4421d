#pragma once
// A console program run for the user: a framework's task, installer or generator. It starts from an
// argument vector (never through a shell) with standard input from /dev/null, so a program that
// prompts reads the end of its input instead of waiting for ever; its standard output and standard
// error arrive merged in the order it wrote them, cut into whole lines (a CR before the line feed
// belongs to the break) and decoded from UTF-8 a whole line at a time, so a line or a character
// that two reads split arrives whole. The program leads a process group of its own: a stop or a
// time-out ends everything it started (SIGTERM, then SIGKILL after two seconds).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QM::PluginKit
{

struct SConsoleOptions
{
    // aArgs[0] is the program: a path with '/' as it stands, a bare name looked up on PATH.
    std::vector<std::wstring> aArgs;
    std::wstring sWorkingFolder; // empty: the caller's current folder
    // Added to (or replacing in) the caller's environment.
    std::vector<std::pair<std::wstring, std::wstring>> aEnvironment;
    // The run is ended as a stop ends it once this time has passed; 0xFFFFFFFF: no limit.
    unsigned nTimeoutMs = 0xFFFFFFFFu;
    // The sink is called at most once in this time (the last lines of a run come at its end).
    unsigned nBatchMs = 50;
};

struct SConsoleResult
{
    int nExitCode = -1;     // the exit status; 128 + signal when a signal ended the program
    int nSignal = 0;        // the signal that ended the program, 0 when it exited
    bool bStopped = false;  // Stop() ended it
    bool bTimedOut = false; // its time ran out
    int nProcessGroup = 0;  // the program's process group (its process id)
};

// Whole lines in the order written, without their line breaks.
using ConsoleLineSink = std::function<void(std::vector<std::wstring>&& aLines)>;

// What a run and those who stop it share.
struct SConsoleState;

class CConsoleProcess
{
public:
    CConsoleProcess();
    // Stops a run still going and waits for its end.
    ~CConsoleProcess();
    CConsoleProcess(const CConsoleProcess&) = delete;
    CConsoleProcess& operator=(const CConsoleProcess&) = delete;

    // Starts the program and a worker that reads it; the sink and then fnFinished run on that
    // worker. Throws Win::CSystemError (nothing started, nothing called) when the program cannot be
    // started or no thread can be made. One run per object.
    void Start(SConsoleOptions options, ConsoleLineSink sink,
               std::function<void(const SConsoleResult&)> fnFinished = {});
    // Runs the program on the calling thread, which must not be the user-interface thread, and
    // returns at its end; the sink runs on the calling thread. Throws Win::CSystemError when the
    // program cannot be started.
    SConsoleResult Run(SConsoleOptions options, ConsoleLineSink sink);

    // Ends the run (SIGTERM to its process group, SIGKILL after two seconds) and returns once it has
    // ended and no process of the group runs any more. Nothing when no run is under way. Not from
    // the sink or fnFinished.
    void Stop();
    // Asks for the same without waiting.
    void RequestStop();
    // From Start or Run until the run has ended (its last lines handed over, fnFinished returned).
    bool IsRunning() const;
    // Waits for the end of a run begun by Start; its result (nothing when none was begun).
    std::optional<SConsoleResult> Wait();

private:
    std::shared_ptr<SConsoleState> m_pState;
};

// The words of a command line the user typed or edited: blanks and tabs separate words; single
// quotes keep everything up to the next single quote literally; double quotes keep everything up to
// the next unescaped double quote, where \" and \\ stand for " and \; outside quotes a backslash
// takes the next character literally. Nothing else is special: variables, globbing, ';', '|', '&'
// and redirections are ordinary characters, since no shell reads the words. Nothing when a quote
// is left open.
std::optional<std::vector<std::wstring>> SplitCommandLine(std::wstring_view sLine);
// The word as SplitCommandLine reads it back: as it stands when it holds nothing special, else in
// single quotes ('' for an empty word).
std::wstring QuoteArgument(std::wstring_view sWord);

} // namespace QM::PluginKit
