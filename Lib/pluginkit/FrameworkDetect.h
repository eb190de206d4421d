#pragma once
// What every framework plug-in does to tell whether a folder holds its framework, and which major
// release: a marker file found by its relative path, read line by line for a version. The Parts
// were written for a file system whose names ignore case, so names are found ignoring case.

#include <string>
#include <utility>
#include <vector>

namespace QM::PluginKit
{

// The file that marks a framework's folder.
struct SVersionMarker
{
    // Below the folder, components separated by "/" or "\\" ("modules\\system\\system.info");
    // each is found ignoring case (FindNoCase).
    std::wstring sRelativePath;
    // An ECMAScript regular expression searched in each line of the file in turn; its first
    // group captures the version text ("version\\s*=\\s*\"([^\"]*)\""). The first line that holds
    // a match decides. Empty: the file's presence alone gives nMajorWhenPresent.
    std::wstring sVersionPattern;
    int nMajorWhenPresent = -1;
};

// The major release the folder's marker names: the leading digits of the captured version text
// ("7.22" gives 7, "10.1" gives 10). -1 for a missing or unreadable file, no line that matches,
// or a first match whose version text is empty or starts with no digit. Raises nothing but
// CPluginException for a pattern that is no regular expression.
int DetectMajorVersion(const std::wstring& sFolder, const SVersionMarker& marker);

// The path of the entry of the folder whose name equals sName ignoring case (the entry of exactly
// that name first, else the first in code-point order); empty when there is none or the folder cannot be listed. A symbolic link
// whose target lies outside the folder does not count: a site's marker must be the site's own.
std::wstring FindNoCase(const std::wstring& sFolder, const std::wstring& sName);

// The lines of a text file, without their line ends (LF or CR LF), as UTF-8 (a leading byte-order
// mark dropped, a byte that is no UTF-8 kept as the layer keeps it); a last line ending at the
// end of the file gives no empty line after it. False when the file cannot be read.
bool ReadTextLines(const std::wstring& sPath, std::vector<std::wstring>& aLines);

// The "key = value" lines of a file such as a module's ".info" file, in file order: keys and
// values trimmed, a value in double quotes without them; blank lines, comments (";" or "#" first)
// and lines without "=" are passed over. The file is read as UTF-8, a byte that is no UTF-8 kept
// as the layer keeps it. None for a file that cannot be read.
std::vector<std::pair<std::wstring, std::wstring>> ReadIniLines(const std::wstring& sPath);

} // namespace QM::PluginKit
