// The run time calls __cxa_pure_virtual when a pure virtual function is
// called (through an object under construction or destruction, or a dangling
// pointer). Defining it here replaces the run time's own, which only prints a
// line and aborts, so that the call gets a crash report. Kept apart from the
// rest: <cxxabi.h> declares the run time's version.

#include "Quillmere/Crash/CrashWriter.h"
#include "Win/Append.h"

#include <exception>

namespace QM::Crash::Detail
{

void LinkPureCallHandler() {}

} // namespace QM::Crash::Detail

extern "C" void __cxa_pure_virtual()
{
    if (QM::Crash::Detail::IsInstalled())
        QM::Crash::Detail::ReportPureCall();
    Win::WriteAllTo(2, "pure virtual method called\n");
    std::terminate();
}
