// The IDE side of bench/engine_overhead.sh and bench/engine_request.sh, on the channel code: it
// listens, proves the key to every engine that connects and lets each request run ("continue"),
// with no breakpoint, or with breakpoints on lines FIRST to LAST of a file the scripts never run
// (it prints "stopped at LINE" for any stop, which the scripts count as a fault), or, given a file
// and two lines, stops at the first and prints how long the stop report at the second took.
//
//   bench_engine_stub_ide PORT KEYHEX [FILE LINE1 LINE2 | --elsewhere FILE FIRST LAST]
// It prints "ready" once it listens, and serves until it is killed.

#include "QMStepper/QmPhpDebugger/DebuggerImpl/Communicator.h"

#include "Lib/dbgchannel/Channel.h"
#include "Lib/dbgchannel/Handshake.h"
#include "Lib/dbgchannel/Messages.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace QM::DbgChannel;

int main(int argc, char** argv)
{
    const bool bElsewhere = argc == 7 && std::string(argv[3]) == "--elsewhere";
    if (argc != 3 && argc != 6 && !bElsewhere)
    {
        std::fprintf(stderr, "usage: %s PORT KEYHEX [FILE LINE1 LINE2 | --elsewhere FILE FIRST LAST]\n", argv[0]);
        return 2;
    }
    const auto key = ParseKey(argv[2]);
    if (!key)
        return 2;
    const int nListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int nOn = 1;
    ::setsockopt(nListener, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof nOn);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(std::atoi(argv[1])));
    if (::bind(nListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(nListener, 5) != 0)
    {
        std::perror("listen");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string sBreakpoints;
    if (bElsewhere)
        for (long nLine = std::atol(argv[5]); nLine <= std::atol(argv[6]); ++nLine)
            sBreakpoints += BuildBreakpoint(argv[4], nLine);
    else if (argc == 6)
        sBreakpoints = BuildBreakpoint(argv[3], std::atol(argv[4])) + BuildBreakpoint(argv[3], std::atol(argv[5]));
    for (;;)
    {
        const int fd = ::accept4(nListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        CChannel channel(nullptr, QM::Stepper::Engine::WrapSocket(fd));
        if (RunIdeHandshake(channel, *key, &QM::Stepper::Engine::EngineRandom) != EHandshake::Passed)
            continue;
        channel.Send(BuildFirstCommand("continue", sBreakpoints));
        int nStops = 0;
        auto answered = std::chrono::steady_clock::now();
        for (;;)
        {
            const std::string sMessage = channel.Receive();
            if (sMessage.empty())
                break;
            if (sMessage.compare(0, 8, "<version") == 0)
                channel.Send(BuildLaterRequestCommand(sBreakpoints));
            else if (sMessage.compare(0, 3, "<bp") == 0)
            {
                if (bElsewhere)
                {
                    std::printf("stopped: %.200s\n", sMessage.c_str());
                    std::fflush(stdout);
                }
                else if (++nStops == 2)
                {
                    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - answered).count();
                    std::printf("stop report: %.3f s, %zu bytes\n", seconds, sMessage.size());
                    std::fflush(stdout);
                }
                answered = std::chrono::steady_clock::now();
                channel.Send(BuildStepCommand("continue", sBreakpoints));
            }
        }
    }
}
