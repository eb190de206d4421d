#include "Lib/localserver/ServerLog.h"

#include "Win/CodePage.h"

namespace QM::Base
{

namespace
{

// "[Wed Dec 30 14:39:15 2026] " in front of the line: the length to take off, 0 for none.
std::size_t StampLength(std::string_view line)
{
    if (line.empty() || line[0] != '[')
        return 0;
    const std::size_t nEnd = line.find("] ");
    // A day, a month, a day of the month, a time and a year; nothing else of that length.
    if (nEnd == std::string_view::npos || nEnd < 20 || nEnd > 40)
        return 0;
    const std::string_view stamp = line.substr(1, nEnd - 1);
    if (stamp.find(':') == std::string_view::npos)
        return 0;
    return nEnd + 2;
}

bool StartsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

// "PHP Warning:  ...", "PHP Fatal error:  ...": a level of words before the first colon (the
// server's own "PHP 8.2.0 Development Server (http://...) started" is none).
bool IsPhpMessage(std::string_view line)
{
    if (!StartsWith(line, "PHP "))
        return false;
    const std::size_t nColon = line.find(':');
    if (nColon == std::string_view::npos || nColon == 4)
        return false;
    for (const char c : line.substr(4, nColon - 4))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' '))
            return false;
    return true;
}

} // namespace

std::vector<CServerLogReader::SLine> CServerLogReader::Add(std::string_view bytes)
{
    std::vector<SLine> aOut;
    m_sPending.append(bytes);
    std::size_t nStart = 0;
    for (std::size_t nEnd; (nEnd = m_sPending.find('\n', nStart)) != std::string::npos; nStart = nEnd + 1)
        AddLine(std::string_view(m_sPending).substr(nStart, nEnd - nStart), aOut);
    m_sPending.erase(0, nStart);
    return aOut;
}

void CServerLogReader::AddLine(std::string_view line, std::vector<SLine>& aOut)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (const std::size_t nStamp = StampLength(line))
    {
        line.remove_prefix(nStamp);
        m_bInMessage = IsPhpMessage(line);
        if (!m_bInMessage)
            return; // the server's own line: started, accepted, closing, a request
        m_bError = StartsWith(line, "PHP Fatal error") || StartsWith(line, "PHP Parse error") ||
                   StartsWith(line, "PHP Recoverable fatal error");
    }
    else if (!m_bInMessage || line.empty())
        return;
    aOut.push_back({Win::FromUtf8(line), m_bError});
}

} // namespace QM::Base
