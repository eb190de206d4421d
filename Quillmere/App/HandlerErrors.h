#pragma once
// The program's answer to an exception that left a window's handler, a timer, a posted call or
// idle work: the layer caught it and goes on with the loop; here it is written to the log and,
// for the system's own exceptions, its message is shown to the user, as the class library shows
// the errors its handlers raise.

namespace Win
{
struct SHandlerError;
}

// Installed at start-up with Win::SetHandlerErrorReporter. A message box is not shown for an
// error of a paint handler (every box would bring the next paint and the next box), nor for
// standard exceptions, whose texts are not written for users.
void ReportHandlerError(const Win::SHandlerError& error);
