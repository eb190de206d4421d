#pragma once
// Link texts written in documents (an include's file name, a page's href or src, a style
// sheet's import) read as the navigator's CFileLink (Interface/SDK/IPathNavigator.h), and the
// file such a link names on this machine.
//
// A text is read in this order: %XX escapes decoded once; surrounding blanks trimmed; a
// leading "./" or ".\" dropped; the part from "#" on split off as the anchor; a text starting
// with "http://", "https://", "mailto:", "callto:" or "skype:" (any case) is an outside
// address, left as written for the desktop to open; any other text is a path, absolute when
// it starts at the root, and otherwise looked for in the document's folder and then in each
// folder above it. Pages and includes are often written for a site's root, which may lie
// several folders above the file that names them.

#include "Interface/SDK/IPathNavigator.h"

#include <string>

namespace QM::SyntaxParser
{

// The link a text names, read from the document at sDocumentPath (empty: no document, and
// relative paths stay relative). A relative path that exists nowhere up the folders is joined
// to the document's folder, so the link still says where it would be. Both position words -1.
QM::SDK::CFileLink ParseLinkText(const std::wstring& sText, const std::wstring& sDocumentPath);

// The existing file or folder the relative path names in sFolder or the nearest folder above
// it that has one, normalised; empty when none has. A "?query" ending a web page's link is
// tried without the query too.
std::wstring FindInFolderOrAbove(const std::wstring& sRelative, const std::wstring& sFolder);

// What a link record opens: an outside address as written, else the existing file the text
// names (see ParseLinkText); empty when the text names nothing that exists.
std::wstring GetLinkTarget(const std::wstring& sText, const std::wstring& sDocumentPath);

// Whether the text starts with one of the outside-address schemes above.
bool IsOutsideLink(const std::wstring& sText);

} // namespace QM::SyntaxParser
