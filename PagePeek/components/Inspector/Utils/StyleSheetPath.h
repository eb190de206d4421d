#pragma once
// The file a page's style-sheet reference names: the one resolver the CSS fillers and the CSS
// document opener map a page's sheets to the CSS documents through. A reference is taken as the
// engine and the page give it: relative to the page's folder, with "/" or "\" between its parts,
// "." and ".." resolved, percent escapes decoded and a query or fragment dropped; a "file:"
// address is its path. Any other address ("http:", "https:", "//host/...") names no file.

#include <string>

namespace QM::PagePeek
{

// The absolute, normalised path; empty for a reference that names no file. The page's folder is
// a path or a "file:" address.
std::wstring StyleSheetFilePath(const std::wstring& sPageFolder, const std::wstring& sReference);
// Whether two such paths name one file, by the platform's rule of path equality.
bool SameStyleSheetFile(const std::wstring& sPath, const std::wstring& sOther);

} // namespace QM::PagePeek
