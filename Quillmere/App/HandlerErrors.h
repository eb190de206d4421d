#pragma once
// The program's answer to an exception that left a window's handler, a timer, a posted call or
// idle work: the layer caught it and goes on with the loop; here it is written to the log and,
// for the system's own exceptions, its message is shown to the user, as the class library shows
// the errors its handlers raise.

namespace Win
{
struct SHandlerError;
}
namespace QM::Base
{
class CException;
}
namespace QM::Editor
{
class IViewEdit;
}

// Installed at start-up with Win::SetHandlerErrorReporter. A message box is not shown for an
// error of a paint handler (every box would bring the next paint and the next box), nor for
// standard exceptions, whose texts are not written for users, nor for a failed internal check,
// after which the active edit view is laid out again from its document.
void ReportHandlerError(const Win::SHandlerError& error);

// A broken internal check (a CCriticalError, also when passed on as a plain CException with its
// text): no message for a user.
bool IsInternalCheck(const QM::Base::CException& e);

// Lays the edit view out again from its document after a failed check; a failure of the
// recovery itself is logged. Does nothing for a null or dead view.
void RecoverViewEdit(QM::Editor::IViewEdit* pView) noexcept;
