#pragma once
// The session core's one window on the PHP interpreter. The build creates the class of the PHP
// it targets (StateGetterImplPhp82); this face speaks only the C++ library, so that the session
// core compiles without PHP's headers.

#include <string>

namespace QM::Stepper::Engine
{

class IStateGetter
{
public:
    // The whole call stack, innermost frame first: the function elements of the stop report.
    virtual std::string GetVariables() = 0;
    virtual std::string GetFunctionName() = 0;
    // The executing file as PHP holds it (native separators).
    virtual std::string GetFileName() = 0;
    // The current values of "qmport" and "qmkey".
    virtual std::string GetPortSetting() = 0;
    virtual int GetLineNumber() = 0;
    // Switches PHP's compiler to write statement and call events, and back.
    virtual void EnableExtendedInfo() = 0;
    virtual void RestoreCompilerOptions() = 0;
    // Re-arms PHP's time limit.
    virtual void SetTimeout(int nSeconds) = 0;
    virtual int GetTimeout() = 0;

    virtual std::string GetKeySetting() = 0;
    // The real path of the executing file (as realpath gives it; the name PHP holds when it does
    // not resolve), cached per file name so that the statement hook makes no system call.
    virtual const std::string& GetRealFileName() = 0;
    // How many PHP frames the current statement runs under, through the frames of whatever
    // resumed the running fiber; 0 outside PHP code.
    virtual int GetCallDepth() = 0;
    // Ends the script at once through PHP's own time-limit error, with a limit of nSeconds.
    virtual void EndScript(int nSeconds) = 0;
    // A line in PHP's error log.
    virtual void LogError(const std::string& sText) = 0;
    // Whether an opcode cache keeps compiled scripts in this process.
    virtual bool IsOpcodeCacheActive() = 0;
    // Whether a debugged request may compile its scripts itself, past the opcode cache (called
    // before the request compiles any). Then the cache's copies, which every request shares, are
    // compiled without statement events and run at full speed; otherwise every compile writes them.
    virtual bool MaySetOpcodeCacheAside() = 0;
    // Puts the opcode cache aside for the rest of the request (PHP restores it at the request's end).
    virtual void SetOpcodeCacheAside() = 0;
    // Forgets what it cached for the request that ends.
    virtual void RequestEnded() = 0;
    // Asks the executing thread to call the session's OnInterrupt soon; called from another thread.
    virtual void Interrupt() = 0;
    // Every statement the engine took out of the compiled code reaches the session again.
    virtual void ResumeStatements() = 0;

protected:
    ~IStateGetter() = default;
};

} // namespace QM::Stepper::Engine
