#include "Lib/navigator/DesktopOpener.h"

#include "Win/Gui/Clipboard.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Shell.h"

namespace QM::SDK
{

std::wstring NoOpenerMessage(const std::wstring& sTarget)
{
    return L"No program was found to open this address: the desktop's opener (xdg-open, of the package "
           L"xdg-utils) is missing.\n\n" +
           sTarget + L"\n\nCopy the address to the clipboard?";
}

bool OpenWithDesktop(const std::wstring& sTarget, Win::CWnd* pOwner)
{
    if (sTarget.empty())
        return false;
    if (Win::ShellOpen(sTarget))
        return true;
    // The opener is there and refused: what the desktop reports is not ours to report.
    if (Win::HasShellOpener())
        return false;
    if (Win::MessageBox(pOwner, NoOpenerMessage(sTarget), {}, Win::MB_YESNO | Win::MB_ICONWARNING) == Win::IDYES)
        Win::SetClipboardText(sTarget);
    return false;
}

} // namespace QM::SDK
