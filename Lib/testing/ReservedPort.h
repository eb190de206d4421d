#pragma once
// A loopback port for a listener that a test makes later, or that the code under test makes on
// its own thread (the debugger's session, PHP's built-in web server): no other process is given
// it while this test process runs.
//
// A probe that listens at port 0 and closes again hands the port back to the system, which may
// give it to the next test process that asks for a free port before this one's listener has
// bound it; a peer of this test then reached the other process's listener. Here the port stays
// bound by a socket with SO_REUSEADDR that never listens, until the process ends. Linux lets a
// listener with SO_REUSEADDR (the layer's, PHP's) bind and listen beside such a socket, and a
// test bind as the session's busy-port check makes it finds the port free; but the system's own
// choice of a port for any other socket (a bind to port 0, the local end of a connection) passes
// over a port so held.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace QM::Testing
{

// The held port; throws std::runtime_error when no socket can be bound.
inline int ReservedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error(std::string("no socket for a port: ") + std::strerror(errno));
    const int nOn = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLength = sizeof address;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof nOn) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &nLength) != 0)
    {
        const int nError = errno;
        ::close(fd);
        throw std::runtime_error(std::string("no port to hold: ") + std::strerror(nError));
    }
    // The descriptor is left open on purpose: it holds the port until the process ends.
    return ntohs(address.sin_port);
}

} // namespace QM::Testing
