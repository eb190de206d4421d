#include "Win/Net/Http.h"

#include "Win/CodePage.h"
#include "Win/Error.h"
#include "Win/Library.h"
#include "Win/Net/HttpHelper.h"
#include "Win/Process.h"
#include "Win/Sync.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace Win
{

namespace
{

SHttpResult Failed(EHttpError eError, std::wstring sWhy)
{
    SHttpResult result;
    result.eError = eError;
    result.sError = std::move(sWhy);
    return result;
}

// The result the helper wrote: its first line, then the body or the error's text. Nothing when
// the output is not one (the helper died on the way).
std::optional<SHttpResult> ReadHelperResult(const std::string& sOut)
{
    const std::size_t nEnd = sOut.find('\n');
    if (nEnd == std::string::npos)
        return std::nullopt;
    int nError = -1, nStatus = 0;
    const char* p = sOut.data();
    const char* pEnd = p + nEnd;
    auto [pAfter, ec] = std::from_chars(p, pEnd, nError);
    if (ec != std::errc() || pAfter == pEnd || *pAfter != ' ' || nError < int(EHttpError::None) ||
        nError > int(EHttpError::Stopped))
        return std::nullopt;
    auto [pLast, ec2] = std::from_chars(pAfter + 1, pEnd, nStatus);
    if (ec2 != std::errc() || pLast != pEnd)
        return std::nullopt;
    SHttpResult result;
    result.eError = EHttpError(nError);
    result.nStatus = nStatus;
    if (result.eError == EHttpError::None)
        result.body = sOut.substr(nEnd + 1);
    else
        result.sError = FromUtf8(std::string_view(sOut).substr(nEnd + 1));
    return result;
}

} // namespace

SHttpResult HttpGet(const SHttpGet& request, const CStopFlag* pStop)
{
    const std::wstring sHelper = PathBesideLayer(Http::kHelperName);
    if (sHelper.empty())
        return Failed(EHttpError::Network, L"HTTP client: cannot find the layer's own library");
    // One request line each: an address with a line break is no address, and the agent name
    // loses its breaks.
    if (request.sUrl.find_first_of(L"\r\n") != std::wstring::npos)
        return Failed(EHttpError::Scheme, L"Only http and https addresses are fetched: " + request.sUrl);
    std::wstring sAgent = request.sAgent;
    std::replace_if(sAgent.begin(), sAgent.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }, L' ');
    const std::string sRequest = ToUtf8(request.sUrl) + "\n" + ToUtf8(sAgent) + "\n" +
                                 (request.bSystemProxy ? "1\n" : "0\n") + (request.bFollowRedirects ? "1\n" : "0\n") +
                                 std::to_string(request.nConnectTimeoutMs) + "\n" +
                                 std::to_string(request.nTotalTimeoutMs) + "\n" + std::to_string(request.nMaxBytes) +
                                 "\n";
    SProcessOptions options;
    options.aArgs = {sHelper};
    options.bPipeStdin = true;
    options.bPipeStdout = true;
    options.bPipeStderr = true;
    CProcess helper;
    try
    {
        helper.Start(options);
    }
    catch (const CSystemError& e)
    {
        return Failed(EHttpError::Network, L"HTTP client: " + FromUtf8(e.what()));
    }
    // A few hundred bytes: the pipe takes them at once.
    helper.WriteStdin(sRequest);
    helper.CloseStdin();
    // The helper keeps the time-outs itself; this bound only catches a helper that hangs.
    const std::uint64_t nGiveUpAt = GetTickCount64() + request.nTotalTimeoutMs + 10000;
    std::string sOut, sErr;
    while (helper.ReadOutput(&sOut, &sErr, 50))
    {
        if (pStop && pStop->IsSet())
        {
            helper.Kill();
            return Failed(EHttpError::Stopped, L"The request was stopped: " + request.sUrl);
        }
        // A body larger than asked for is never kept (the helper breaks it off before).
        if (sOut.size() > request.nMaxBytes + 64 || GetTickCount64() > nGiveUpAt)
        {
            helper.Kill();
            return Failed(sOut.size() > request.nMaxBytes + 64 ? EHttpError::TooLarge : EHttpError::Timeout,
                          L"The HTTP client did not end in time: " + request.sUrl);
        }
        // What it writes on its error stream (Qt's warnings) is of no use here.
        sErr.clear();
    }
    helper.Wait(0xFFFFFFFFu);
    std::optional<SHttpResult> result = ReadHelperResult(sOut);
    if (!result || helper.GetExitCode() != 0)
        return Failed(EHttpError::Network, L"The HTTP client ended without an answer (exit status " +
                                               std::to_wstring(helper.GetExitCode()) + L"): " + request.sUrl);
    return std::move(*result);
}

std::string TextOfBlocks(const std::string& body, std::size_t nBlock)
{
    std::string sText;
    for (std::size_t nAt = 0; nAt < body.size(); nAt += nBlock)
    {
        const std::string_view block = std::string_view(body).substr(nAt, nBlock);
        sText.append(block.substr(0, block.find('\0')));
    }
    return sText;
}

} // namespace Win
