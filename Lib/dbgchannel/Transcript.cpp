#include "Lib/dbgchannel/Transcript.h"

#include "Lib/dbgchannel/Hmac.h"

#include <cstdint>

namespace QM::DbgChannel
{

namespace
{

std::string EscapeFrame(std::string_view body)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s;
    for (const char c : body)
    {
        const auto b = std::uint8_t(c);
        if (c == '\\')
            s += "\\\\";
        else if (c == '\n')
            s += "\\n";
        else if (c == '\r')
            s += "\\r";
        else if (c == '\t')
            s += "\\t";
        else if (b < 0x20 || b == 0x7F)
        {
            s += "\\x";
            s += kDigits[b >> 4];
            s += kDigits[b & 0xF];
        }
        else
            s += c;
    }
    return s;
}

bool UnescapeFrame(std::string_view text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '\\')
        {
            out += text[i];
            continue;
        }
        if (++i >= text.size())
            return false;
        switch (text[i])
        {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x':
        {
            const auto byte = i + 2 < text.size() ? FromHex(text.substr(i + 1, 2)) : std::nullopt;
            if (!byte)
                return false;
            out += (*byte)[0];
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

std::string Shown(std::string_view body)
{
    return body.empty() ? std::string("(the empty message)") : "\"" + EscapeFrame(body) + "\"";
}

} // namespace

std::string WriteTranscript(const STranscript& transcript)
{
    std::string s = "# A conversation between the IDE and the engine, frame by frame.\n";
    s += "key " + transcript.sKeyHex + "\n";
    s += "engine-random " + ToHex(transcript.sEngineRandom) + "\n";
    s += "ide-random " + ToHex(transcript.sIdeRandom) + "\n";
    for (const STranscriptFrame& frame : transcript.aFrames)
    {
        s += frame.bFromEngine ? "engine>" : "ide>";
        if (!frame.sBody.empty())
            s += " " + EscapeFrame(frame.sBody);
        s += "\n";
    }
    return s;
}

bool ReadTranscript(std::string_view text, STranscript& transcript, std::string& sError)
{
    transcript = STranscript();
    std::size_t nLine = 0;
    while (!text.empty())
    {
        ++nLine;
        const std::size_t nEnd = text.find('\n');
        std::string_view line = text.substr(0, nEnd);
        text.remove_prefix(nEnd == std::string_view::npos ? text.size() : nEnd + 1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t nSpace = line.find(' ');
        const std::string_view word = line.substr(0, nSpace);
        const std::string_view rest = nSpace == std::string_view::npos ? std::string_view() : line.substr(nSpace + 1);
        bool bOk = true;
        if (word == "key")
            transcript.sKeyHex.assign(rest);
        else if (word == "engine-random" || word == "ide-random")
        {
            const auto bytes = FromHex(rest);
            bOk = bytes.has_value();
            if (bOk)
                (word == "engine-random" ? transcript.sEngineRandom : transcript.sIdeRandom) = *bytes;
        }
        else if (word == "engine>" || word == "ide>")
        {
            STranscriptFrame frame;
            frame.bFromEngine = word == "engine>";
            bOk = UnescapeFrame(rest, frame.sBody);
            transcript.aFrames.push_back(std::move(frame));
        }
        else
            bOk = false;
        if (!bOk)
        {
            sError = "line " + std::to_string(nLine) + " cannot be read";
            return false;
        }
    }
    return true;
}

RandomSource FixedRandom(std::string bytes)
{
    auto pState = std::make_shared<std::pair<std::string, std::size_t>>(std::move(bytes), 0);
    return [pState](unsigned char* pData, std::size_t nSize) {
        auto& [sBytes, nNext] = *pState;
        if (sBytes.size() - nNext < nSize)
            return false;
        for (std::size_t i = 0; i < nSize; ++i)
            pData[i] = static_cast<unsigned char>(sBytes[nNext++]);
        return true;
    };
}

RandomSource RecordingRandom(RandomSource source, std::string& sTaken)
{
    return [source = std::move(source), &sTaken](unsigned char* pData, std::size_t nSize) {
        if (!source(pData, nSize))
            return false;
        sTaken.append(reinterpret_cast<const char*>(pData), nSize);
        return true;
    };
}

std::string Replay(CChannel& channel, const STranscript& transcript, bool bPlayEngine, int nTimeoutMs)
{
    std::size_t nIndex = 0;
    for (const STranscriptFrame& frame : transcript.aFrames)
    {
        ++nIndex;
        if (frame.bFromEngine == bPlayEngine)
        {
            if (channel.Send(frame.sBody) <= 0)
                return "frame " + std::to_string(nIndex) + " could not be sent";
            continue;
        }
        EFrame eFrame;
        const std::string sGot = channel.Receive(nTimeoutMs, eFrame);
        if (eFrame != EFrame::Message)
            return "frame " + std::to_string(nIndex) + ": expected " + Shown(frame.sBody) + ", the connection " +
                   (eFrame == EFrame::TimedOut ? "stayed silent" : "ended");
        if (sGot != frame.sBody)
            return "frame " + std::to_string(nIndex) + ": expected " + Shown(frame.sBody) + ", got " + Shown(sGot);
    }
    return {};
}

} // namespace QM::DbgChannel
