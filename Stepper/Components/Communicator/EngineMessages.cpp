#include "Stepper/Components/Communicator/EngineMessages.h"

#include "Lib/xml/XmlParser.h"

#include "Interface/Base/Exception.h"
#include "Win/CodePage.h"

#include <vector>

namespace QM::Stepper
{

namespace DC = QM::DbgChannel;

bool ReadEngineMessage(const std::wstring& sText, SEngineMessage& message)
{
    message = SEngineMessage();
    if (sText.empty())
    {
        message.eKind = DC::EMessageKind::Goodbye;
        return true;
    }
    try
    {
        QM::XML::CXmlParser parser;
        parser.Load(sText, false);
        const auto has = [&parser](const wchar_t* pszPath) {
            std::vector<std::wstring> aNodes;
            parser.GetNodeStrings(aNodes, pszPath, true);
            return !aNodes.empty();
        };
        if (has(L"/version"))
        {
            message.eKind = DC::EMessageKind::Version;
            message.sVersion = parser.GetNodeText(L"/version/@v");
            message.sNonce = parser.GetNodeText(L"/version/@nonce");
        }
        else if (has(L"/bp"))
        {
            message.eKind = DC::EMessageKind::StopReport;
            message.sFile = parser.GetNodeText(L"/bp/@filename");
            message.nLine = DC::ParseLineNumber(Win::ToUtf8(parser.GetNodeText(L"/bp/@linenum")));
            std::vector<std::wstring> aFunctions;
            parser.GetNodeStrings(aFunctions, L"/bp/function", false);
            for (const std::wstring& sFunction : aFunctions)
                message.sCallStack += sFunction + L"\n";
        }
        else if (parser.GetNodeText(L"/debugger/@state") == L"EndScript")
            message.eKind = DC::EMessageKind::EndScript;
        else if (has(L"/auth"))
        {
            message.eKind = DC::EMessageKind::Auth;
            message.sNonce = parser.GetNodeText(L"/auth/@nonce");
            message.sMac = parser.GetNodeText(L"/auth/@mac");
        }
        return true;
    }
    catch (const QM::Base::CException&)
    {
        return false;
    }
}

std::wstring BuildFirstCommand(const std::wstring& sWord, const std::wstring& sBreakpoints)
{
    return Win::FromUtf8(DC::BuildFirstCommand(Win::ToUtf8(sWord), Win::ToUtf8(sBreakpoints)));
}

std::wstring BuildLaterRequestCommand(const std::wstring& sBreakpoints)
{
    return Win::FromUtf8(DC::BuildLaterRequestCommand(Win::ToUtf8(sBreakpoints)));
}

std::wstring BuildStepCommand(const std::wstring& sWord, const std::wstring& sBreakpoints)
{
    return Win::FromUtf8(DC::BuildStepCommand(Win::ToUtf8(sWord), Win::ToUtf8(sBreakpoints)));
}

std::wstring BuildBreakRequest()
{
    return Win::FromUtf8(DC::BuildBreakRequest());
}

std::wstring BuildStopRequest()
{
    return Win::FromUtf8(DC::BuildStopRequest());
}

} // namespace QM::Stepper
