#include "Lib/dbgchannel/Messages.h"

#include "Lib/dbgchannel/XmlText.h"

#include <charconv>

namespace QM::DbgChannel
{

namespace
{

std::string Attribute(const SXmlElement& element, std::string_view name)
{
    const std::string* p = element.FindAttribute(name);
    return p ? *p : std::string();
}

std::string CommandMessage(std::string_view opening, std::string_view word, std::string_view breakpoints)
{
    std::string s(opening);
    s += EscapeXml(word);
    s += "\">";
    s += breakpoints;
    s += "</root>";
    return s;
}

} // namespace

std::string BuildVersion(std::string_view nonce)
{
    std::string s = "<version v=\"" + std::string(kProtocolVersion) + "\"";
    if (!nonce.empty())
        s += " nonce=\"" + EscapeXml(nonce) + "\"";
    return s + "/>";
}

std::string BuildStopReport(std::string_view file, long nLine, std::string_view callStack)
{
    std::string s = "<bp filename=\"" + EscapeFileName(file) + "\" linenum=\"" + std::to_string(nLine) + "\">\n";
    s.reserve(s.size() + callStack.size() + 6); // the call stack may be megabytes: one copy
    s += callStack;
    s += "</bp>\n";
    return s;
}

std::string BuildEndScript()
{
    return "<debugger state=\"EndScript\"/>";
}

std::string BuildFirstCommand(std::string_view word, std::string_view breakpoints)
{
    return CommandMessage("<root command = \"", word, breakpoints);
}

std::string BuildLaterRequestCommand(std::string_view breakpoints)
{
    return CommandMessage("<root command =\"", "continue", breakpoints);
}

std::string BuildStepCommand(std::string_view word, std::string_view breakpoints)
{
    return CommandMessage("<root command =\"", word, breakpoints);
}

std::string BuildBreakRequest()
{
    return "<root command =\"breakrequest\"/>";
}

std::string BuildStopRequest()
{
    return "<root command =\"stoprequest\"/>";
}

std::string BuildBreakpoint(std::string_view file, long nLine)
{
    return "<bp filename=\"" + EscapeFileName(file) + "\" line=\"" + std::to_string(nLine) + "\"/>\n";
}

std::string BuildAuth(std::string_view nonce, std::string_view mac)
{
    std::string s = "<auth ";
    if (!nonce.empty())
        s += "nonce=\"" + EscapeXml(nonce) + "\" ";
    return s + "mac=\"" + EscapeXml(mac) + "\"/>";
}

std::string BuildGoodbye()
{
    return {};
}

bool ReadMessage(std::string_view text, SMessage& message, std::string& sError)
{
    message = SMessage();
    sError.clear();
    if (text.empty())
    {
        message.eKind = EMessageKind::Goodbye;
        return true;
    }
    SXmlElement root;
    if (!ParseXml(text, root, sError))
        return false;
    if (root.sName == "version")
    {
        message.eKind = EMessageKind::Version;
        message.sVersion = Attribute(root, "v");
        message.sNonce = Attribute(root, "nonce");
    }
    else if (root.sName == "bp")
    {
        message.eKind = EMessageKind::StopReport;
        message.sFile = UnescapeFileName(Attribute(root, "filename"));
        message.sLine = Attribute(root, "linenum");
        std::string_view content = text.substr(root.nContentBegin, root.nContentEnd - root.nContentBegin);
        // The newline after the start tag belongs to the envelope.
        if (!content.empty() && content.front() == '\n')
            content.remove_prefix(1);
        message.sCallStack.assign(content);
    }
    else if (root.sName == "debugger" && Attribute(root, "state") == "EndScript")
        message.eKind = EMessageKind::EndScript;
    else if (root.sName == "root")
    {
        message.eKind = EMessageKind::Command;
        message.sCommand = Attribute(root, "command");
        for (const SXmlElement& child : root.aChildren)
            if (child.sName == "bp")
                message.aBreakpoints.push_back({UnescapeFileName(Attribute(child, "filename")), Attribute(child, "line")});
    }
    else if (root.sName == "auth")
    {
        message.eKind = EMessageKind::Auth;
        message.sNonce = Attribute(root, "nonce");
        message.sMac = Attribute(root, "mac");
    }
    return true;
}

long ParseLineNumber(std::string_view text)
{
    long n = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || p != text.data() + text.size())
        return 0;
    return n;
}

} // namespace QM::DbgChannel
