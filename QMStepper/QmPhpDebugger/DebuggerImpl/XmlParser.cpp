#include "QMStepper/QmPhpDebugger/DebuggerImpl/XmlParser.h"

#include "Lib/dbgchannel/XmlText.h"

#include <fstream>
#include <sstream>

using QM::DbgChannel::SXmlElement;

namespace
{

// An expression split into its two steps: "/root/@command" or "/root/bp".
struct SPath
{
    std::string sRoot;
    std::string sStep;
    bool bAttribute = false;
};

bool IsName(const std::string& s)
{
    if (s.empty())
        return false;
    for (const char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.'))
            return false;
    return !(s[0] >= '0' && s[0] <= '9') && s[0] != '-' && s[0] != '.';
}

SPath ParsePath(const std::string& sXPath)
{
    SPath path;
    const std::size_t nSecond = sXPath.find('/', 1);
    if (sXPath.size() < 2 || sXPath[0] != '/' || nSecond == std::string::npos)
        throw CXmlError("Unsupported expression " + sXPath, __FILE__, __LINE__);
    path.sRoot = sXPath.substr(1, nSecond - 1);
    path.sStep = sXPath.substr(nSecond + 1);
    if (!path.sStep.empty() && path.sStep[0] == '@')
    {
        path.bAttribute = true;
        path.sStep.erase(0, 1);
    }
    if (!IsName(path.sRoot) || !IsName(path.sStep))
        throw CXmlError("Unsupported expression " + sXPath, __FILE__, __LINE__);
    return path;
}

} // namespace

CXmlDocument::CXmlDocument() = default;
CXmlDocument::~CXmlDocument() = default;

void CXmlDocument::Load(const std::string& sText, bool bFile)
{
    m_pRoot.reset();
    m_sLoadError.clear();
    m_sSource.clear();
    if (bFile)
    {
        std::ifstream file(sText, std::ios::binary);
        if (!file)
        {
            m_sLoadError = "Cannot read " + sText;
            return;
        }
        std::ostringstream text;
        text << file.rdbuf();
        m_sSource = text.str();
    }
    else
        m_sSource = sText;
    auto pRoot = std::make_unique<SXmlElement>();
    if (m_sSource.empty())
        m_sLoadError = "The document is empty";
    else if (QM::DbgChannel::ParseXml(m_sSource, *pRoot, m_sLoadError))
        m_pRoot = std::move(pRoot);
}

const SXmlElement& CXmlDocument::Root() const
{
    if (!m_pRoot)
        throw CXmlError(m_sLoadError.empty() ? std::string("Not initialized parser") : m_sLoadError, __FILE__, __LINE__);
    return *m_pRoot;
}

std::vector<std::string> CXmlDocument::GetNodeStrings(const std::string& sXPath, bool bText)
{
    const SPath path = ParsePath(sXPath);
    const SXmlElement& root = Root();
    std::vector<std::string> aResult;
    if (root.sName != path.sRoot)
        return aResult;
    if (path.bAttribute)
    {
        if (const std::string* pValue = root.FindAttribute(path.sStep))
            aResult.push_back(bText ? *pValue : path.sStep + "=\"" + QM::DbgChannel::EscapeXml(*pValue) + "\"");
        return aResult;
    }
    for (const SXmlElement& child : root.aChildren)
        if (child.sName == path.sStep)
            aResult.push_back(bText ? child.sText : m_sSource.substr(child.nBegin, child.nEnd - child.nBegin));
    return aResult;
}

std::string CXmlDocument::GetNodeString(const std::string& sXPath, bool bText)
{
    std::vector<std::string> aNodes = GetNodeStrings(sXPath, bText);
    return aNodes.empty() ? std::string() : std::move(aNodes.front());
}

std::string CXmlDocument::GetNodeText(const std::string& sXPath)
{
    return GetNodeString(sXPath, true);
}
