#pragma once
// OpenSSH's known_hosts file, read and written in OpenSSH's own form, so that the program and
// ssh agree on every server: a host on port 22 is named as it is ("example.org"), on any other
// port as "[example.org]:2222"; names may be plain, comma-separated, with "*" and "?" wildcards
// and "!" negations, or hashed ("|1|salt|hash", HMAC-SHA1 of the name keyed with the salt, as
// HashKnownHosts writes them). "@revoked" lines refuse their key; "@cert-authority" lines name
// no host key and are passed over.

#include <string>
#include <string_view>

namespace QM::Wanderbox
{

// The name known_hosts gives a server: the host alone for port 22, else "[host]:port".
std::string KnownHostsName(std::string_view host, int nPort);

enum class EHostKeyMatch
{
    Known,   // a line names the host with this very key
    Changed, // a line names the host with another key of the same type: never offered to the user
    Revoked, // the key is marked "@revoked"
    Unknown, // no line names the host with a key of this type
};

// What the known_hosts text says of the key the server shows (its type name as known_hosts
// writes it, "ssh-ed25519", "ssh-rsa", "ecdsa-sha2-nistp256", and its blob).
EHostKeyMatch MatchKnownHost(std::string_view fileText, std::string_view host, int nPort, std::string_view keyType,
                             std::string_view keyBlob);

// The line that keeps the key for the server, with its line break.
std::string KnownHostsLine(std::string_view host, int nPort, std::string_view keyType, std::string_view keyBlob);

// Reads the file (an absent file holds no keys). Throws on a file that exists and cannot be read.
EHostKeyMatch CheckKnownHosts(const std::wstring& sFile, std::string_view host, int nPort, std::string_view keyType,
                              std::string_view keyBlob);
// Appends the line for the key to the file, as ssh does (making the folder, private to the user,
// and the file when missing), after a line break where the last line lacks one. Throws when it
// cannot be written.
void AddKnownHost(const std::wstring& sFile, std::string_view host, int nPort, std::string_view keyType,
                  std::string_view keyBlob);

} // namespace QM::Wanderbox
