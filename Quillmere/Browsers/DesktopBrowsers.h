#pragma once
// The web browsers of this machine, as the desktop records them: the ".desktop" entries of the
// user's and the system's "applications" folders that handle "x-scheme-handler/http", and the
// default handler named in the "mimeapps.list" files. Read directly, so nothing of the desktop's
// own tools need be installed.

#include <string>
#include <vector>

namespace QM::Browsers
{

struct SDesktopBrowser
{
    // The desktop-file id ("firefox-esr.desktop"; "kde4-konqueror.desktop" for a sub-folder).
    std::wstring sId;
    // The entry's Name: the caption of its commands.
    std::wstring sName;
    // The entry's Exec line, its value escapes undone.
    std::wstring sExec;
};

// The browsers, the user's entries shadowing the system's ones of the same id; hidden entries
// and those not to be displayed are left out. Ordered: the ones that match a browser the menu
// knows by rank (Firefox, Opera, Chrome or Chromium), then the others by name.
std::vector<SDesktopBrowser> FindDesktopBrowsers();

// The desktop-file id of the default handler of "x-scheme-handler/http" that is installed;
// empty when none is named.
std::wstring FindDefaultBrowserId();
// The same among the browsers given (those FindDesktopBrowsers read), without reading the
// entries again.
std::wstring FindDefaultBrowserId(const std::vector<SDesktopBrowser>& aBrowsers);

// The entry of the default browser; an empty id when none is registered.
SDesktopBrowser FindDefaultBrowser();

// The Exec line split into its arguments by the desktop's quoting rules.
std::vector<std::wstring> SplitExec(const std::wstring& sExec);

// The argument list that opens the address: %u, %U, %f and %F become the address as one
// argument (the first of them only), "%%" a percent sign, the other field codes go. A line
// without an address code gets the address as its last argument.
std::vector<std::wstring> BrowserArguments(const std::wstring& sExec, const std::wstring& sAddress);

} // namespace QM::Browsers
