#include "Synx/Components/ParserComponent/PreparsedDataLoader.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Win/CodePage.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <memory>

namespace QM::SyntaxParser
{

namespace
{
// The kind every preparsed member's node is made with.
constexpr int kPreparsedKind = 34;

// A decimal number as the C library reads one: leading blanks, a sign, digits up to the first
// other character; 0 for none.
int ReadNumber(const std::wstring& sValue)
{
    const long n = std::wcstol(sValue.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(n, INT_MIN, INT_MAX));
}

CDefRegions* RegionsOf(QM::SDK::IApplication* pApplication)
{
    auto pParser =
        std::dynamic_pointer_cast<IParserComponent>(pApplication->GetComponent(L"IParserComponent"));
    return pParser ? pParser->GetDefRegions() : nullptr;
}
} // namespace

CPreparsedDataLoader::CPreparsedDataLoader(const std::wstring& sPath, QM::SDK::IApplication* pApplication,
                                           CTree* pTree)
    : m_pTree(pTree), m_pCurrent(pTree->GetRoot()), m_pRegions(RegionsOf(pApplication))
{
    Read(sPath);
}

void CPreparsedDataLoader::Read(const std::wstring& sPath)
{
    if (!m_pRegions)
    {
        m_sError = L"No parser component to read " + sPath + L" with";
        return;
    }
    try
    {
        QM::XML::CXmlSaxParser::Parse(sPath, false, this);
    }
    catch (const QM::Base::CException& e)
    {
        // An XML error names the file; so does every other fault of the read.
        m_sError = e.GetMessage();
    }
    catch (const std::exception& e)
    {
        m_sError = Win::FromUtf8(e.what()) + L" (" + sPath + L")";
    }
}

CPreparsedDataLoader::CTree::node* CPreparsedDataLoader::Add(const std::wstring& sName, const ISynRegion* pRegion,
                                                             const SPhpMemberInfo& info)
{
    SSemanticTreeNode node(sName, pRegion, 0, 0, 0, 0, kPreparsedKind);
    node.m_Info = info;
    return m_pTree->InsertFromNode(m_pCurrent, node, L"");
}

template <class F> void CPreparsedDataLoader::ChangeCurrent(F&& fnChange)
{
    SPhpMemberInfo info = m_pCurrent->data.m_Info.Unpacked();
    fnChange(info);
    m_pCurrent->data.m_Info = info;
}

QM::XML::IXmlElementHandler* CPreparsedDataLoader::OnElementStart(const QM::XML::SXmlElement& element)
{
    const std::wstring& sElement = element.m_sName;
    const std::wstring& sName = element.GetAttribute(L"name");
    const SPhpRegions& php = *m_pRegions->m_pPhp;
    // Methods and properties take the regions the PHP parser gives a project's functions and
    // variables: the class queries offer a class's children of those regions only.
    if (sElement == L"class")
        m_pCurrent = Add(sName, php.m_pClass->m_pName);
    else if (sElement == L"interface")
        m_pCurrent = Add(sName, php.m_pInterface->m_pName);
    else if (sElement == L"parent")
        ChangeCurrent([&](SPhpMemberInfo& info) { info.m_aBases.push_back(sName); });
    else if (sElement == L"const")
        Add(sName, php.m_pBase->m_pWord);
    else if (sElement == L"var")
    {
        SPhpMemberInfo info;
        info.m_sType = element.GetAttribute(L"type");
        info.m_nVisibility = ReadNumber(element.GetAttribute(L"visibility"));
        info.m_nStatic = ReadNumber(element.GetAttribute(L"static"));
        Add(sName, php.m_pVar->m_pName, info);
    }
    else if (sElement == L"function")
        m_pCurrent = Add(sName, php.m_pFunction->m_pName);
    else if (sElement == L"info")
        ChangeCurrent(
            [&](SPhpMemberInfo& info)
            {
                info.m_sValue = element.GetAttribute(L"descr");
                info.m_sReturnType = element.GetAttribute(L"return");
                info.m_nVisibility = ReadNumber(element.GetAttribute(L"visibility"));
                info.m_nStatic = ReadNumber(element.GetAttribute(L"static"));
            });
    else if (sElement == L"param")
        ChangeCurrent([&](SPhpMemberInfo& info) { info.m_aParams.push_back(sName); });
    return this;
}

void CPreparsedDataLoader::OnElementEnd(const QM::XML::SXmlElement& element)
{
    const std::wstring& sElement = element.m_sName;
    if ((sElement == L"interface" || sElement == L"class" || sElement == L"function") && m_pCurrent->parent)
        m_pCurrent = m_pCurrent->parent;
}

} // namespace QM::SyntaxParser
