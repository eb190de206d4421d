#pragma once
// The desktop's "open" verb: hands a file or an address to the program the
// user chose for it (xdg-open). The launcher is replaceable so tests record
// requests instead of starting programs.

#include <functional>
#include <string>

namespace Win
{

// Returns true when the request was handed over. The desktop's opener failing at once (nothing
// takes the target: no browser, no program for the type) is a request not handed over.
using ShellLauncher = std::function<bool(const std::wstring& sVerb, const std::wstring& sTarget)>;

// Installs a launcher and returns the one it replaces. An empty function restores the default.
ShellLauncher SetShellLauncher(ShellLauncher launcher);

// The verb that asks the desktop's file manager to show a file selected in its folder (its
// folder opens when no file manager answers the request).
inline constexpr const wchar_t* kShowSelectedVerb = L"showselected";

// "open" (or an empty verb) opens the target with the desktop's default program.
// Other verbs have no desktop counterpart and fail unless a launcher handles them.
bool ShellExecute(const std::wstring& sVerb, const std::wstring& sTarget);
// The desktop's name for the type of the file at the path ("PNG image"), from its
// name and contents; for a folder the desktop's name of a folder.
std::wstring GetFileTypeName(const std::wstring& sPath, bool bFolder);

// The desktop's icon name for the file's type, from its name alone ("text-x-php"); for a
// folder the folder's. Files of one type share it.
std::wstring GetFileIconName(const std::wstring& sPath, bool bFolder);

// Whether "open" has a program to hand targets to: an installed launcher, or the desktop's
// opener (xdg-open) on PATH. Where there is none, ShellExecute fails for every target.
bool HasShellOpener();

inline bool ShellOpen(const std::wstring& sTarget)
{
    return ShellExecute(L"open", sTarget);
}

} // namespace Win
