#pragma once
// Path helpers. Paths are the system's wide strings; they reach the operating
// system as UTF-8 with escaped bytes (Win::ToUtf8), so any file name survives.
//
// The data files and documents of the system were written on Windows and hold
// paths with backslashes ("Data\\Language\\LangKeeper.xml"), so every helper
// that splits a path treats both '/' and '\\' as separators. Results that
// build a path (Join, Normalize, MakeAbsolute) use '/'. Drive letters mean
// nothing here: "C:\\x" is the relative path "C:/x". Apart from RealPath the
// helpers are lexical: they never look at the file system.

#include <string>
#include <string_view>

namespace Win
{

namespace Path
{

// Whether c separates path components ('/' or '\\').
constexpr bool IsSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

// The last component: "a/b.txt" -> "b.txt". A path ending in a separator has
// no file name: "a/" -> "", "/" -> "".
std::wstring FileName(std::wstring_view path);

// The folder holding the last component, without a trailing separator:
// "a/b.txt" -> "a", "a\\b\\" -> "a\\b", "b.txt" -> "", "/b" -> "/", "/" -> "/".
// The root keeps its separator, so the folder of an absolute path stays absolute.
std::wstring Folder(std::wstring_view path);

// The extension of the file name, with its dot: "x/page.php" -> ".php",
// "a.tar.gz" -> ".gz", "a." -> ".", "README" -> "". A leading dot starts no
// extension (".htaccess" -> ""), as in the file names of this platform; a dot
// in a folder name never counts ("a.d/b" -> "").
std::wstring ExtensionOf(std::wstring_view path);

// The path without ExtensionOf(path): "a/b.txt" -> "a/b".
std::wstring StripExtension(std::wstring_view path);

// a and b with exactly one '/' between them. An absolute b is returned as it
// is; an empty side yields the other. Separators at the end of a (other than
// the root) are dropped: Join("a/", "b") -> "a/b", Join("/", "b") -> "/b".
std::wstring Join(std::wstring_view a, std::wstring_view b);

// Every backslash turned into '/'.
std::wstring ToNative(std::wstring_view path);

// Whether the path starts at the root ('/' or '\\').
bool IsAbsolute(std::wstring_view path);

// Lexically normalised: native separators, no empty or "." components, "x/.."
// pairs removed, no trailing separator. ".." at the start of a relative path
// stays; "/.." is "/". A relative path that cancels out becomes ".". "" stays "".
// Lexical means "a/link/.." is "a" even if "link" is a symbolic link.
std::wstring Normalize(std::wstring_view path);

// The normalised absolute form of relative, taken relative to base. An
// absolute relative is only normalised; a relative (or empty) base is itself
// taken relative to the current folder.
std::wstring MakeAbsolute(std::wstring_view relative, std::wstring_view base);

// Whether the text is an address ("scheme://...") rather than a path.
bool IsAddress(std::wstring_view path);
// A name of a file to open, absolute: an absolute path or an address as it is, a relative
// path joined to base (to the current folder when base is relative or empty). Nothing is
// normalised away: with symbolic links "a/../b" may name another file than "b". Throws
// Win::CFileError when the current folder is needed and cannot be read.
std::wstring AbsoluteFileName(std::wstring_view path, std::wstring_view base);

// The process's current folder. Throws Win::CFileError (Win/File.h) when it cannot be read.
std::wstring CurrentFolder();

// The scheme of an address, lower-cased: "HTTPS://x" -> "https", "mailto:a@b"
// -> "mailto"; "" when the text does not start with a scheme and a colon. A
// single letter before the colon is a drive letter ("C:\\x" -> ""), not a scheme.
std::wstring UrlScheme(std::wstring_view path);

// The local file a "file:" address of this machine names (no host or
// "localhost"), with its escapes decoded; empty for another host, another
// scheme or an address that does not parse.
std::wstring LocalFileOfUrl(std::wstring_view url);

// The parts of an address with an authority, "scheme://user@host:port/path?query#fragment".
// The texts are as the address writes them (escapes kept), the scheme and the host lower-cased.
struct SUrlParts
{
    std::wstring sScheme;
    // Without its "@"; bHasUserInfo tells "@host" (empty user information) from "host".
    std::wstring sUserInfo;
    bool bHasUserInfo = false;
    // An IPv6 literal without its brackets.
    std::wstring sHost;
    // -1 when the address names none.
    int nPort = -1;
    // Empty, or from its leading "/".
    std::wstring sPath;
    std::wstring sQuery; // without its "?"
    bool bHasQuery = false;
    std::wstring sFragment; // without its "#"
    bool bHasFragment = false;
};

// Splits the address into its parts. False, with the parts left as they were, for a text that is
// no such address: no scheme or no "//" after it, a blank, control character or backslash
// anywhere, a host that is neither a name of letters, digits, "-", "_" and "." nor an IPv4 or
// bracketed IPv6 literal, an empty host (but for "file"), or a port that is not a number up to
// 65535. The user information ends at the last "@" of the authority, so a password may hold "@".
bool ParseUrl(std::wstring_view url, SUrlParts& parts);

// The address of the parts, the inverse of ParseUrl for what it accepts: an IPv6 host in
// brackets, ":port" when nPort is not -1, each part as it is (no escaping is added).
std::wstring BuildUrl(const SUrlParts& parts);

// The "file:" address of a path: "file://" and the absolute path whose bytes (its UTF-8 form,
// a byte that is no UTF-8 as itself) are percent-encoded but for letters, digits, "-", ".",
// "_", "~" and "/". The inverse of LocalFileOfUrl. A relative path is taken relative to the
// current folder (throws Win::CFileError when that cannot be read).
std::wstring FileUrlOfPath(std::wstring_view path);

// The text with every "%" followed by two hexadecimal digits replaced: the escapes stand
// for the bytes of the text's UTF-8 form, decoded once ("%2541" gives "%41", never "A").
// Bytes that do not spell UTF-8 stand for themselves, as every conversion of the layer keeps
// them. False when some "%" is not followed by two hexadecimal digits; such a "%" is kept
// as it is in sOut, and pFirstBad (when given) receives the index of the first one.
bool DecodePercentEscapes(std::wstring_view text, std::wstring& sOut, std::size_t* pFirstBad = nullptr);

// The absolute path with every symbolic link, "." and ".." resolved by the
// file system. Throws Win::CFileError (Win/File.h) when the path does not
// exist or cannot be resolved.
std::wstring RealPath(std::wstring_view path);

} // namespace Path

// Whether a and b name the same path, by the platform's rule: the normalised
// native forms compare equal, case-sensitively. Every comparison of paths in
// the system goes through this function, so that the rule lives in one place.
// It does not touch the file system (two links to one file are different paths).
bool PathsEqual(std::wstring_view a, std::wstring_view b);
// The last component of a path when normalising keeps it last (it is not empty, "." or
// ".."), else empty. Two paths whose keys are both non-empty and differ are never equal, so
// that paths can be looked up by their keys before PathsEqual decides.
std::wstring_view PathMatchKey(std::wstring_view path);

// Whether the path is the folder or lies below it, by the same rule, compared component by
// component ("/p/proj2" does not lie in "/p/proj"). An empty folder holds nothing.
bool PathIsInFolder(std::wstring_view path, std::wstring_view folder);

} // namespace Win
