#pragma once
// The layer's HTTP client: one GET, made synchronously on the calling thread (a worker thread:
// it runs a small event loop of its own and never touches a window). Only "http" and "https"
// addresses are fetched; every answer is bounded in time and in size.

#include "Win/Thread.h"

#include <cstdint>
#include <string>

namespace Win
{

struct SHttpGet
{
    std::wstring sUrl;
    // The agent name sent with the request.
    std::wstring sAgent = L"Quillmere";
    // The system's configured proxy (the environment's proxy variables) instead of none.
    bool bSystemProxy = false;
    // Redirects are followed (never from https to http) or handed back as the answer.
    bool bFollowRedirects = true;
    // Until the answer's headers have come.
    unsigned nConnectTimeoutMs = 10000;
    // For the whole exchange.
    unsigned nTotalTimeoutMs = 30000;
    // An answer whose body would be larger is broken off.
    std::uint64_t nMaxBytes = 16u << 20;
};

enum class EHttpError
{
    None,     // an answer came: see nStatus
    Scheme,   // not an http or https address
    Timeout,  // no answer, or no whole answer, in time
    TooLarge, // the body passed nMaxBytes
    Network,  // no connection, or it broke
    Stopped   // the stop flag was set
};

struct SHttpResult
{
    EHttpError eError = EHttpError::None;
    // The status code of the answer (0 without one).
    int nStatus = 0;
    std::string body;
    // What went wrong, for a log or a message.
    std::wstring sError;

    bool Answered() const { return eError == EHttpError::None; }
};

// The body as a reader of blocks of nBlock bytes takes it: each block up to its first zero byte.
std::string TextOfBlocks(const std::string& body, std::size_t nBlock = 4095);

// Makes the request and waits for the whole answer. pStop (optional) breaks it off.
SHttpResult HttpGet(const SHttpGet& request, const CStopFlag* pStop = nullptr);

} // namespace Win
