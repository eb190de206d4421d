#pragma once
// The file a template's attribute value (an image's "src", a style sheet's "href") names, as the
// address a preview loads: looked for in the document's folder and each folder up from it, and
// taken only when the file found lies inside the open site's folder once links are followed and
// ".." resolved, so a value can never make an address of a file outside the site.

#include <string>

namespace QM::PluginKit
{

// The percent-encoded "file://" address of the file sValue names, or empty: no site folder, no
// document path, an empty value, no such file up to the file system's root, or the first file
// found lies outside the site. Blanks around the value are dropped (a blank inside it is part of
// the name); backslashes count as slashes; a leading slash is relative to each folder tried.
std::wstring SiteFileUrl(const std::wstring& sDocument, const std::wstring& sSiteFolder, std::wstring sValue);

// The same search from a folder (itself first, then each one up from it), giving the file's
// resolved path: what a template's include names.
std::wstring SiteFileUpFrom(const std::wstring& sFolder, const std::wstring& sSiteFolder, std::wstring sValue);

// What lies at a path, for a site whose folder is already resolved: no file, a file inside the
// site (sResolved its path with links followed and ".." gone), or a file outside it.
enum class ESiteFile
{
    Missing,
    Inside,
    Outside,
};
ESiteFile SiteFileAt(const std::wstring& sPath, const std::wstring& sResolvedSite, std::wstring& sResolved);

} // namespace QM::PluginKit
