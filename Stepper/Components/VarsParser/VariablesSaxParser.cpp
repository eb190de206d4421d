#include "Stepper/Components/VarsParser/VariablesSaxParser.h"

#include "Interface/Base/Exception.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IApplication.h"
#include "Lib/dbgchannel/XmlText.h"
#include "Lib/helpers/Base64.h"
#include "Lib/xml/XmlParser.h"
#include "Logger/Logger.h"
#include "Win/CodePage.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <unordered_map>

namespace QM::Stepper
{

namespace
{

constexpr std::wstring_view kError = L"debug xml error";
constexpr std::wstring_view kTruncatedMark = L" \u2026";

// The bytes of a Base64 attribute up to the first zero byte.
std::string DecodeBase64(const std::wstring& sText)
{
    std::string sBytes = QM::Base64::DecodeLenient(sText);
    const std::size_t nZero = sBytes.find('\0');
    if (nZero != std::string::npos)
        sBytes.resize(nZero);
    return sBytes;
}

// What a reader's error may say in a log: its description without the source it quotes.
std::wstring WithoutSource(const std::wstring& sMessage)
{
    const std::size_t nAt = sMessage.find(L"\r\nFILE:");
    std::wstring s = nAt == std::wstring::npos ? sMessage : sMessage.substr(0, nAt);
    while (!s.empty() && (s.back() == L' ' || s.back() == L'\r' || s.back() == L'\n'))
        s.pop_back();
    return s;
}

} // namespace

std::wstring FileNameFromReport(const std::wstring& sAttribute)
{
    return Win::FromUtf8(QM::DbgChannel::UnescapeFileName(Win::ToUtf8(sAttribute)));
}

int ReadLeadingInt(std::wstring_view sText)
{
    const std::wstring s(sText);
    const long n = std::wcstol(s.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(n, INT_MIN, INT_MAX));
}

void CVariablesSaxParser::Fail(int nLine) const
{
    throw QM::XML::CXmlError(std::wstring(kError), nLine, __FILE__);
}

void CVariablesSaxParser::ParseStopReport(const std::wstring& sText, SStopReport& report)
{
    m_nLastReportSize = sText.size();
    try
    {
        QM::XML::CXmlParser parser;
        parser.LoadLargeText(sText);
        report.m_sFile = FileNameFromReport(parser.GetNodeText(L"/bp/@filename"));
        report.m_nLine = ReadLeadingInt(parser.GetNodeText(L"/bp/@linenum"));
        report.m_aFrames.clear();
        std::vector<std::vector<std::wstring>> aRows;
        parser.GetNodeFields(aRows, L"/bp/function", {L".", L"@name", L"@filename", L"@line", L"@globals"});
        report.m_aFrames.resize(aRows.size());
        for (std::size_t i = 0; i < aRows.size(); ++i)
        {
            SStackFrame& frame = report.m_aFrames[i];
            frame.m_sVariablesText = std::move(aRows[i][0]);
            frame.m_sFunction = std::move(aRows[i][1]);
            frame.m_sFile = FileNameFromReport(aRows[i][2]);
            frame.m_nLine = ReadLeadingInt(aRows[i][3]);
            frame.m_nGlobals = aRows[i][4] == L"TRUE" ? 1 : 0;
        }
        const auto itGlobals = std::find_if(report.m_aFrames.begin(), report.m_aFrames.end(),
                                            [](const SStackFrame& f) { return f.m_nGlobals == 1; });
        if (itGlobals != report.m_aFrames.end())
        {
            m_nGlobalsFrame = int(itGlobals - report.m_aFrames.begin());
            ParseFrameVariables(m_nGlobalsFrame, report);
        }
        else
            m_nGlobalsFrame = int(report.m_aFrames.size()) - 1;
        if (!report.m_aFrames.empty() && m_nGlobalsFrame != 0)
            ParseFrameVariables(0, report);
        SetCurrentVariables(report.m_aFrames.empty() ? CVariableTree() : report.m_aFrames[0].m_variables);
    }
    catch (const QM::XML::CXmlError& e)
    {
        if (e.GetMessage().find(kError) == std::wstring::npos)
            Fail(__LINE__);
        throw;
    }
    catch (...)
    {
        Fail(__LINE__);
    }
}

void CVariablesSaxParser::ParseFrameVariables(int nIndex, SStopReport& report)
{
    if (nIndex < 0 || std::size_t(nIndex) >= report.m_aFrames.size())
        Fail(__LINE__);
    SStackFrame& frame = report.m_aFrames[std::size_t(nIndex)];
    if (frame.m_nParsed)
        return;
    CVariableTree variables;
    m_pBuilding = &variables;
    m_aStack.assign(1, SPosition{iterator(), iterator()});
    try
    {
        QM::XML::CXmlSaxParser::Parse(frame.m_sVariablesText, true, this, true);
    }
    catch (const std::exception& e)
    {
        m_pBuilding = nullptr;
        m_aStack.clear();
        // The block and the report hold every value of the script (its environment, its
        // sessions, its passwords): the log gets the fault and the sizes, never the text.
        const auto* pError = dynamic_cast<const QM::Base::CException*>(&e);
        const std::wstring sFault = pError ? WithoutSource(pError->GetMessage()) : Win::FromUtf8(e.what());
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                L"Stack vars of frame " + std::to_wstring(nIndex) + L" not read: " + sFault +
                                    L" (block of " + std::to_wstring(frame.m_sVariablesText.size()) +
                                    L" characters, report of " + std::to_wstring(m_nLastReportSize) +
                                    L" characters)");
        Fail(__LINE__);
    }
    m_pBuilding = nullptr;
    m_aStack.clear();

    if (!frame.m_nGlobals && m_nGlobalsFrame >= 0 && std::size_t(m_nGlobalsFrame) < report.m_aFrames.size())
    {
        const CVariableTree& globals = report.m_aFrames[std::size_t(m_nGlobalsFrame)].m_variables;
        for (iterator it = globals.begin(); it.node; ++it)
            if (it->m_sName == L"GLOBALS" && it->m_sType == L"ARRAY")
            {
                variables.CopySubtree(it, iterator());
                break;
            }
    }
    frame.m_variables = std::move(variables);
    frame.m_nParsed = 1;
    ResolveReferences(frame.m_variables);
}

QM::XML::IXmlElementHandler* CVariablesSaxParser::OnElementStart(const QM::XML::SXmlElement& element)
{
    if (element.m_sName != L"variable" || !m_pBuilding || m_aStack.empty())
        return nullptr;
    CPhpVariable record;
    const std::string sNameBytes = DecodeBase64(element.GetAttribute(L"name"));
    record.m_sName = Win::FromUtf8(sNameBytes);
    if (!record.m_sName.empty() && record.m_sName.front() == L'[')
        record.m_sName = DecodeDetected(sNameBytes);
    record.m_sType = element.GetAttribute(L"type");
    const std::string sValueBytes = DecodeBase64(element.GetAttribute(L"value"));
    record.m_sValue = record.m_sType == L"STRING" ? DecodeDetected(sValueBytes) : Win::FromUtf8(sValueBytes);
    if (element.GetAttribute(L"truncated") == L"1")
        record.m_sValue += kTruncatedMark;
    const std::wstring& sId = element.GetAttribute(L"id");
    if (record.m_sType == L"SERIATED")
    {
        record.m_nReference = 1;
        record.m_nReferencedId = ReadLeadingInt(sId);
    }
    else if (!sId.empty())
        record.m_nId = ReadLeadingInt(sId);

    SPosition& top = m_aStack.back();
    const iterator it = m_pBuilding->insert(top.parent, top.before, std::move(record));
    top.before = it;
    m_aStack.push_back(SPosition{it, iterator()});
    return nullptr;
}

void CVariablesSaxParser::OnElementEnd(const QM::XML::SXmlElement&)
{
    if (!m_aStack.empty())
        m_aStack.pop_back();
}

std::wstring CVariablesSaxParser::DecodeDetected(const std::string& sBytes) const
{
    QM::Encoding::IEncoding* pEncoding = m_pApp ? m_pApp->GetEncoding() : nullptr;
    if (!pEncoding)
        return Win::FromUtf8(sBytes);
    const QM::Encoding::IEnc::StringBuffer buffer(sBytes);
    QM::Encoding::IEnc* pEnc = pEncoding->DetectEncoding(buffer);
    return pEnc ? pEnc->Decode(buffer) : Win::FromUtf8(sBytes);
}

// A reference is a link to the one record it names (the first of that identifier in pre-order,
// as FindVariableById finds it): it takes that record's type and value, and a placeholder child
// for its expand box when the record has members, which the windows fill in when the row is
// opened. Nothing is copied, so a report's records grow with its size however many references
// name one large container. A reference to a record it lies inside ends the cycle there: no
// placeholder, so the repeated node shows once.
void CVariablesSaxParser::ResolveReferences(CVariableTree& variables)
{
    std::unordered_map<int, iterator> index;
    for (iterator it = variables.begin(); it.node; ++it)
        if (!it->m_nReference)
            index.try_emplace(it->m_nId, it);
    std::vector<iterator> aReferences;
    for (iterator it = variables.begin(); it.node; ++it)
        if (it->m_nReference && it->m_sType == L"SERIATED")
            aReferences.push_back(it);
    for (const iterator& it : aReferences)
    {
        const auto found = index.find(it->m_nReferencedId);
        if (found == index.end())
            continue;
        const iterator target = found->second;
        it->m_sType = target->m_sType;
        it->m_sValue = target->m_sValue;
        if (!CVariableTree::first_child(target).node || IsInside(it, target))
            continue;
        CPhpVariable placeholder;
        placeholder.m_sValue.clear();
        variables.insert(it, iterator(), placeholder);
    }
}

bool CVariablesSaxParser::IsInside(iterator node, iterator container)
{
    for (iterator up = CVariableTree::parent(node); up.node; up = CVariableTree::parent(up))
        if (up == container)
            return true;
    return false;
}

void CVariablesSaxParser::SetCurrentVariables(const CVariableTree& variables)
{
    CVariableTree copy(variables);
    std::lock_guard lock(m_mutex);
    m_current.swap(copy);
}

CVariableTree CVariablesSaxParser::GetCurrentVariables() const
{
    std::lock_guard lock(m_mutex);
    return m_current;
}

std::optional<CVariableTree> CVariablesSaxParser::FindVariableById(const CPhpVariable& reference) const
{
    std::lock_guard lock(m_mutex);
    for (iterator it = m_current.begin(); it.node; ++it)
        if (it->m_nId == reference.m_nReferencedId)
        {
            CVariableTree found;
            found.CopySubtree(it, iterator());
            return found;
        }
    return std::nullopt;
}

} // namespace QM::Stepper
