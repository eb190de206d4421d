#pragma once
// Addresses and files handed to the desktop's opener (xdg-open) from links. A machine without
// the opener would otherwise swallow the click without a word: the user is told that no opener
// was found and offered the address on the clipboard, to open it elsewhere.
// User-interface thread only.

#include <string>

namespace Win
{
class CWnd;
}

namespace QM::SDK
{

// Hands the target to the desktop ("open"); true when it was handed over. Where no opener is
// found, a message box (owned by pOwner) names the target and offers to copy it; a Yes puts it
// on the clipboard.
bool OpenWithDesktop(const std::wstring& sTarget, Win::CWnd* pOwner = nullptr);

// The message of that box for the target.
std::wstring NoOpenerMessage(const std::wstring& sTarget);

} // namespace QM::SDK
