#pragma once
// The texts of the remote side: which names a server may list and we may send, how a remote
// path maps into the project folder, the three listing formats servers answer with, and the
// addresses curl is given and the log shows.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QM::Wanderbox
{

// One entry of a listing as the server sent it.
struct SListedEntry
{
    std::wstring sName;
    bool bFolder = false;
};

// Why a name a server listed cannot become a local file or folder: "." and ".." (they walk out
// of the folder), "/" and NUL (a path, not a name), CR, LF and the other control characters.
// Empty when the name is sound.
std::wstring RefusedListedName(std::wstring_view name);

// Why a path cannot be sent to a server: CR and LF would end the command it is part of and
// start another, NUL cuts it short. Empty when it can be sent.
std::wstring RefusedSentPath(std::wstring_view path);

// The local path of a remote path below the remote root: the part below the root, taken
// component by component, joined below the local folder. Nothing when the remote path does not
// lie below the root, or when one of its components is refused (see RefusedListedName).
std::optional<std::wstring> MapBelowRoot(std::wstring_view remote, std::wstring_view remoteRoot,
                                         std::wstring_view localFolder);

// A machine listing (MLSD): "fact=value;fact=value; name" per line. "cdir" and "pdir" entries
// (the folder itself and its parent) are left out; a symbolic link counts as a file. A line
// without well-formed facts continues the name of the entry before it, CR LF included, so that
// a name holding a line break comes whole (and is refused) instead of as two entries.
std::vector<SListedEntry> ParseMachineListing(std::string_view bytes);

// A Unix long listing (FTP's LIST and SFTP's listing): mode, links, owner, group, size, three
// date fields, then the name; "name -> target" for links. Lines that are no entries ("total 8")
// are left out, and so are "." and "..".
std::vector<SListedEntry> ParseUnixListing(std::string_view bytes);

// The path as a URL path: every byte of its UTF-8 form outside the unreserved set and "/" is
// percent-coded.
std::string EncodeUrlPath(std::wstring_view path);

// A folder's path ending with "/", and its parts: the parent folder and the last name.
std::wstring WithSlash(std::wstring path);
std::wstring ParentOf(std::wstring_view path);
std::wstring NameOf(std::wstring_view path);
// The folders a path goes through, outermost first ("/a/b/" gives "/a", "/a/b").
std::vector<std::wstring> FoldersOf(std::wstring_view folder);

// The name an upload sends its bytes under before it renames them over the remote path: beside
// it, hidden, and random (".NAME.qmpart-" and twelve hexadecimal digits).
std::wstring TemporaryNameBeside(std::wstring_view remotePath);

// The text inside double quotes for an SFTP command: "\" and "\"" escaped.
std::string QuoteForSftp(std::wstring_view path);

// The SHA-256 fingerprint of a key blob as OpenSSH prints it: "SHA256:" and unpadded base64.
std::wstring KeyFingerprint(std::string_view keyBlob);

} // namespace QM::Wanderbox
