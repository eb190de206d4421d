#pragma once
// Building a CFileLink (Interface/SDK/IPathNavigator.h) from a link or path text written in a
// document (a source or link attribute, a style sheet's url()), and the small path functions
// that go with it. CFileLink stays the one plain record that the navigator, the link manager
// and the copy-path commands share; what its builder does lives here.
//
// Paths are native: "/" separates components. Texts from documents written on Windows may
// use "\", which NormalizeSlashes turns into "/".

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IPathNavigator.h"

#include <string>
#include <vector>

namespace QM::SDK
{

class IDocManager;

// How MakeFileLink treats the text.
enum class EFileLinkMode
{
    Plain = 1,    // the text as it is, no decoding
    Relative = 2, // decoded, then resolved against the active document
    External = 3, // the text as it is, marked as an outside address
    Parse = 4     // decoded, then parsed (anchor, outside address, relative path)
};

// Raised by UrlDecode for "%" followed by a character that is not a hexadecimal digit.
class CUrlDecodeError : public QM::Base::CException
{
public:
    explicit CUrlDecodeError(const std::wstring& sText);
};

// A link built from a text. pDocs gives the active document that relative paths are resolved
// against (null: none). Raises CUrlDecodeError for a bad escape in the decoding modes.
CFileLink MakeFileLink(const std::wstring& sText, EFileLinkMode eMode, IDocManager* pDocs);

// Percent escapes decoded once, as the bytes of UTF-8 text (Win::Path::DecodePercentEscapes):
// "%2541" gives "%41", never "A", so a double-encoded "../" cannot climb out of a folder. A
// "%" with fewer than two characters after it leaves the whole text as it was; a "%" followed
// by a non-hexadecimal character raises CUrlDecodeError.
std::wstring UrlDecode(const std::wstring& sText);

// Anchor, outside address and relative path of a link text (see the steps in FileLink.cpp).
void ParseFileLink(CFileLink& link, IDocManager* pDocs);

// Whether the text starts with a scheme that makes it an outside address for the desktop
// ("http://", "https://", "ftp://", "file://", "mailto:", "callto:", "skype:"; any case).
bool IsOutsideAddress(const std::wstring& sText);
// The same as links in pages and style sheets are read: the web, mail and call schemes only
// ("http://", "https://", "mailto:", "callto:", "skype:"), in the letter case written here.
bool IsPageLinkAddress(const std::wstring& sText);

// A leading "./" (or ".\\") dropped from a link text already trimmed.
void DropLeadingDotSlash(std::wstring& sPath);
// The part after the first "#" of a link text moved to sAnchor. False, with nothing moved, when
// the text is shorter than two characters: too short to hold an anchor or a drive.
bool SplitLinkAnchor(std::wstring& sPath, std::wstring& sAnchor);
// Whether a path names a drive ("C:...") or a network share ("\\\\server..."): such paths
// are never joined to a document's folder.
bool IsDriveOrSharePath(const std::wstring& sPath);

// The text as an existing path next to the active document's file: first the document's path
// followed by the text, then its folder followed by the text; empty when neither exists. A
// text holding ":" and any text without an active document come back unchanged.
std::wstring ResolveRelative(const std::wstring& sText, IDocManager* pDocs);

// Every "\" turned into "/", then one trailing "/" removed ("/" itself stays).
std::wstring NormalizeSlashes(const std::wstring& sPath);
// The non-empty components with every ".." removed together with the nearest component
// before it, never the first one ("/site/img/../a.png" -> "/site/a.png", "/x/../a" -> "/x/a"
// keeps "x" as the first); the leading "/" or "//" is kept.
std::wstring NormalizePath(const std::wstring& sPath);
// The folder of a path with an extension (a "." in its last component), else the whole path.
std::wstring GetFolder(const std::wstring& sPath);
// The last component; of a path ending with a separator, the component before it.
std::wstring GetFileName(const std::wstring& sPath);
// The parts between separators, empty ones included, and the rest after the last one when
// it is not empty.
std::vector<std::wstring> SplitPath(const std::wstring& sText, const std::wstring& sSeparator);
// The characters removed from one end; a text made only of them is left unchanged.
std::wstring TrimLeft(const std::wstring& sText, const std::wstring& sChars);
std::wstring TrimRight(const std::wstring& sText, const std::wstring& sChars);

// The file and line a message names, as PHP writes them: "... in /path/file.php on line 12" or
// "... in /path/file.php:12" (an absolute path). The link's line is zero-based; false, with the
// link unchanged, when the text names none.
bool FindFileAndLine(const std::wstring& sText, CFileLink& link);

} // namespace QM::SDK
