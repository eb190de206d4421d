#pragma once
// A named meeting point between processes of one user: the first process to
// claim a name holds it for its whole life and listens on a local socket;
// later processes send it messages there and wait for the answer.
//
// The claim is an advisory lock on a file beside the socket. The system drops
// the lock when its holder ends, however it ends, so a socket left behind by a
// process that crashed is recognised (nobody holds its lock) and replaced by
// the next process that claims the name.
//
// Only this user can reach the meeting point: it lives in the user's private
// runtime folder, and both ends check the other's user id through the socket
// itself (SO_PEERCRED). A message is a 32-bit little-endian byte count
// followed by that many bytes; each side refuses a message over its bound.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Win
{

// The folder for this user's sockets and locks. When QM_USER_DATA names the
// per-user data folder (another profile, or a test's throw-away folder), the
// folder "run" in it, so that programs with different data never meet; else
// $XDG_RUNTIME_DIR when it names an absolute folder that belongs to this user
// and that nobody else may enter; else "run" in the per-user data folder
// (Win/Folders.h). A "run" folder is created private (mode 0700) when it is
// missing; one that belongs to someone else or is open to others is refused.
// Throws Win::CSystemError when no such folder can be had.
std::wstring GetUserRuntimeFolder();

class CLocalServer
{
public:
    // Returns the answer to one request; an exception drops the connection
    // without an answer. It may stop the serving or release the name, but must
    // not destroy the server. While it runs (a nested loop included) no other
    // request reaches it: those that come whole meanwhile wait their turn.
    using Handler = std::function<std::string(const std::string& sRequest)>;

    static constexpr std::size_t kDefaultMaxMessage = 1u << 20;

    // sName may be any text; it becomes a file name in the runtime folder.
    // Requests over nMaxMessage bytes are refused unread.
    explicit CLocalServer(std::wstring sName, std::size_t nMaxMessage = kDefaultMaxMessage);
    // Stops listening, removes the socket it made and gives up the claim.
    ~CLocalServer();
    CLocalServer(const CLocalServer&) = delete;
    CLocalServer& operator=(const CLocalServer&) = delete;

    // True: this object now holds the name and listens (connections wait until
    // served). False: a live process holds it. Throws Win::CSystemError when
    // the runtime folder, the lock or the socket cannot be made.
    bool Claim();
    bool IsClaimed() const;
    void Release();

    void SetHandler(Handler handler);
    // Serves the connections from the message loop of the calling thread (a
    // Qt event loop) until StopServing or Release, without ever waiting for a
    // peer there: each request is read as its bytes come and must be whole
    // within 2 s (its answer gone within 2 s more), or its connection is
    // dropped; idle or slow peers hold up neither the loop nor other peers.
    void StartServing();
    void StopServing();
    // Serves the connections that wait now or arrive within the time on the
    // calling thread, one after the other, waiting for each peer; returns how
    // many got an answer.
    int ServePending(unsigned nTimeoutMs);

    // The socket's path (empty before the first Claim).
    std::wstring GetSocketPath() const;

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_p;
};

// Sends one request to the process that holds sName and waits for its answer.
// While the name's socket is missing or refuses connections (its holder is
// still setting up) it tries again until the time is up, unless bWaitForListener
// is false: then it gives up at once, and the caller decides what comes next.
// Nullopt when nothing answers in time, the listener belongs to another user, or
// the answer is over nMaxReply bytes.
std::optional<std::string> SendLocalRequest(const std::wstring& sName, const std::string& sRequest,
                                            unsigned nTimeoutMs,
                                            std::size_t nMaxReply = CLocalServer::kDefaultMaxMessage,
                                            bool bWaitForListener = true);

} // namespace Win
