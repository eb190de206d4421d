#pragma once
// How the text of a clicked link (a quoted path or address in the editor)
// becomes a target for the path navigator.

#include "Interface/SDK/IPathNavigator.h"

#include <string>

namespace QM::SDK
{

enum class ETargetKind
{
    // The text is the path as it stands.
    Plain = 1,
    // Percent-decoded, then taken relative to the active document's folder.
    DocumentRelative = 2,
    // Percent-decoded and handed to the desktop.
    Shell = 3,
    // An address or a path as written in a page or a script: "http://…", "lib/a.php#top".
    Address = 4,
};

// Builds the navigator's link from the text; sDocumentPath is the active document's path
// (empty: no active document). Line and column stay -1.
// Percent escapes are decoded once, as the bytes of UTF-8 text, so an encoded "%" never
// becomes a second escape ("%252e%252e" gives "%2e%2e", not ".."). Outside addresses keep
// their escapes and their "#" part: they mean what they say to the program that opens them.
// A relative path is joined to the document's folder and must name an existing file (else
// the path is empty); absolute paths and paths with a ":" stay as they are.
// False, and the link untouched, when a "%" is not followed by two hexadecimal digits.
bool MakePathTarget(const std::wstring& sText, ETargetKind eKind, const std::wstring& sDocumentPath,
                    CFileLink& target);

} // namespace QM::SDK
