#pragma once
// The layer's download: one GET streamed to a file (or into memory for a small text), hashed with
// SHA-256 as the bytes arrive, with progress and a stop flag, made synchronously on the calling
// thread (a worker: it never touches a window). For what the program fetches from outside to
// install or run: a file target takes its name only after the status, the size and the hash are
// right, and nothing is left under that name or beside it when they are not.
//
// The transfer itself is libcurl's, in the layer's module libqmpl_fetch.so, loaded at the first
// fetch: a start that fetches nothing does not load libcurl and what it brings. Win::HttpGet stays
// for the small texts of the program's own questions.
//
// Addresses are https, or http only for this machine (127.0.0.1, ::1, localhost); redirects are
// followed only to https; TLS is always verified against the system's authorities. A test run
// (QM_TEST_OFFLINE=1) refuses every host but this machine without looking it up, and trusts
// besides the authority in the file QM_TEST_CA_FILE names: nothing else can turn verification off.

#include "Win/Thread.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Win
{

struct SFetch
{
    std::wstring sUrl;
    // Where the bytes go: a file path, or empty for the text in SFetchResult::text.
    std::wstring sTargetPath;
    // The size the body must have (0: whatever the answer announces).
    std::uint64_t nExpectedSize = 0;
    // The SHA-256 the body must have, as hexadecimal digits (either case); empty: not checked.
    std::string sExpectedSha256;
    // A body past this many bytes is broken off (0: no bound beyond the expected size; a text
    // in memory is always bounded, by 16 MB when this is 0).
    std::uint64_t nMaxBytes = 0;
    // Until the connection is made.
    unsigned nConnectTimeoutMs = 10000;
    // The longest time without a byte.
    unsigned nStallTimeoutMs = 30000;
    // For the whole transfer (0: none, as for an archive that may take long).
    unsigned nTotalTimeoutMs = 0;
    std::wstring sAgent = L"Install";
    // A POST of this body instead of a GET (redirects are then not followed), and header lines
    // ("Name: value") sent besides.
    bool bPost = false;
    std::string sPostBody;
    std::vector<std::string> aHeaders;
    // The environment's proxy variables instead of no proxy.
    bool bSystemProxy = false;
    // Breaks the transfer off from another thread.
    const CStopFlag* pStop = nullptr;
    // Called on the fetching thread at most 20 times a second with the bytes so far and the total
    // (the announced or expected size, 0 when unknown), and once more with the full count at the
    // end of a whole body.
    std::function<void(std::uint64_t nBytes, std::uint64_t nTotal)> fnProgress;
};

enum class EFetchError
{
    None,
    Scheme,      // not https (nor http to this machine), or a redirect to such an address
    RefusedHost, // a host a test run may not reach
    Status,      // the answer's status is not 2xx
    Size,        // the body is shorter or longer than announced or expected, or past the bound
    Hash,        // the body's SHA-256 is not the expected one
    Timeout,     // no connection, or a stall, in time
    Network,     // no connection, a broken one, or a TLS peer that is not trusted
    Stopped,     // the stop flag was set
    Disk         // the target's folder cannot take the file
};

struct SFetchResult
{
    EFetchError eError = EFetchError::None;
    // The last answer's status (0 without one).
    int nStatus = 0;
    // The bytes of the body received.
    std::uint64_t nBytes = 0;
    // The SHA-256 of those bytes (lower-case hexadecimal), when the body came whole.
    std::string sSha256;
    // The body, for a fetch without a target file (also for an answer whose status failed).
    std::string text;
    // What went wrong, for a log or a message.
    std::wstring sMessage;

    bool Ok() const { return eError == EFetchError::None; }
    // 1 or 0 for callers that only test the outcome.
    explicit operator int() const { return Ok() ? 1 : 0; }
};

// Makes the transfer and returns when it has ended.
SFetchResult Fetch(const SFetch& request);

// Whether sSignature (64 bytes) is an Ed25519 signature of sMessage by the public key sPublicKey
// (32 bytes): libsodium's detached verification, in the download module (what is verified was
// downloaded). False for anything of the wrong size, and when the module cannot be loaded.
bool VerifySignature(std::string_view sMessage, std::string_view sSignature, std::string_view sPublicKey);

// A name for the kind, for logs and tests ("hash", "stopped", ...).
const wchar_t* FetchErrorName(EFetchError eError);

namespace FetchModule
{
// What the front hands the module besides the request, in the system's own bytes, so that the
// module needs nothing of the layer: the address (UTF-8), the target's path, the agent name and
// the file of the test authority to trust (empty: the system's alone).
struct SWire
{
    std::string sUrl;
    std::string sTarget;
    std::string sAgent;
    std::string sCaFile;
};
// The module's entry, named kEntry: the transfer of a request whose address the front checked.
// Its messages do not name the address; the front adds it.
using FetchFn = SFetchResult(const SFetch& request, const SWire& wire);
inline constexpr const char* kEntry = "QmplFetch";
// Its second entry, named kVerifyEntry: crypto_sign_verify_detached's answer (0: verified).
using VerifyFn = int(const unsigned char* pSignature, const unsigned char* pMessage, unsigned long long nMessage,
                     const unsigned char* pPublicKey);
inline constexpr const char* kVerifyEntry = "QmplVerifyEd25519";
// Beside the layer's own library.
inline constexpr const wchar_t* kModuleName = L"libqmpl_fetch.so";
} // namespace FetchModule

} // namespace Win
