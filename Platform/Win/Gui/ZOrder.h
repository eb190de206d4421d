#pragma once
// Stacking of child windows among their siblings.

namespace Win
{

class CWnd;

// Puts the window above its sibling windows without activating any window (as SetWindowPos with
// HWND_TOP and SWP_NOACTIVATE does). Nothing for a null window or one not yet created.
void RaiseAboveSiblings(CWnd* pWnd);

} // namespace Win
