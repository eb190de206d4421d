#include "Synx/Components/DefTables/JSDomACXmlReader.h"

#include "Interface/Base/Exception.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/DefTables/DefTableReader.h"

#include <exception>

namespace QM::SyntaxParser
{

CJSDomACXmlReader::CJSDomACXmlReader(CCodeStructureTree<CPhpMember>* pTree, CDefRegions* pRegions)
    : m_pTree(pTree), m_pRegions(pRegions)
{
    m_pGlobal = pTree->FindMember(MakeMemberProbe(L"__GLOBAL__", pRegions->m_pPhp->m_pGlobal->m_pBlock));
}

void CJSDomACXmlReader::Load(QM::SDK::IApplication* pApplication)
{
    LoadFiles(TablePath(pApplication, L"js_dom_ac.xml"), TablePath(pApplication, L"nodejs_ac.xml"));
}

bool CJSDomACXmlReader::LoadFiles(const std::wstring& sBrowser, const std::wstring& sServer)
{
    const auto Report = [](const std::wstring& sMessage) { ShowTableError(L"Load js xml error!!!\n" + sMessage); };
    for (const std::wstring* pPath : {&sBrowser, &sServer})
    {
        // Each file starts without a class: the server's members never go to a browser class.
        m_pClass = nullptr;
        try
        {
            if (!ReadTableFile(*pPath, this, Report))
                return false;
        }
        catch (const std::exception&)
        {
            // Whatever else ends the read is a broken load too; start-up goes on without the rest.
            Report(*pPath);
            return false;
        }
    }
    return true;
}

std::vector<std::wstring> CJSDomACXmlReader::ParametersOf(const std::wstring& sDefinition)
{
    // The list after the name (a generic's "<...>" before it is skipped): split at the commas
    // outside brackets, each part trimmed.
    std::vector<std::wstring> aParams;
    std::size_t nOpen = 0;
    int nAngle = 0;
    for (; nOpen < sDefinition.size(); ++nOpen)
    {
        const wchar_t ch = sDefinition[nOpen];
        if (ch == L'<')
            ++nAngle;
        else if (ch == L'>')
            --nAngle;
        else if (ch == L'(' && nAngle <= 0)
            break;
    }
    int nDepth = 0;
    std::wstring sParam;
    const auto Flush = [&] {
        const std::size_t nFirst = sParam.find_first_not_of(L" \t");
        const std::size_t nLast = sParam.find_last_not_of(L" \t");
        if (nFirst != std::wstring::npos)
            aParams.push_back(sParam.substr(nFirst, nLast - nFirst + 1));
        sParam.clear();
    };
    for (std::size_t i = nOpen + 1; i < sDefinition.size(); ++i)
    {
        const wchar_t ch = sDefinition[i];
        if (ch == L'(' || ch == L'[' || ch == L'{' || ch == L'<')
            ++nDepth;
        else if ((ch == L')' || ch == L']' || ch == L'}' || (ch == L'>' && sDefinition[i - 1] != L'=')) && nDepth > 0)
            --nDepth;
        else if (ch == L')')
        {
            Flush();
            return aParams;
        }
        else if (ch == L',' && nDepth == 0)
        {
            Flush();
            continue;
        }
        sParam += ch;
    }
    // No closing bracket: no list to trust.
    return {};
}

std::wstring CJSDomACXmlReader::Description(const QM::XML::SXmlElement& element)
{
    std::wstring s;
    if (const std::wstring& sDefinition = element.GetAttribute(L"def"); !sDefinition.empty())
        s += L"\nDefinition:\n    " + sDefinition;
    if (const std::wstring& sDescription = element.GetAttribute(L"descr"); !sDescription.empty())
        s += L"\n\nDescription:\n    " + sDescription;
    if (const std::wstring& sReturn = element.GetAttribute(L"return"); !sReturn.empty())
        s += L"\n\nReturn:\n    " + sReturn;
    return s;
}

QM::XML::IXmlElementHandler* CJSDomACXmlReader::OnElementStart(const QM::XML::SXmlElement& element)
{
    if (!m_pGlobal)
        return this;
    const SJsRegions& js = *m_pRegions->m_pJs;
    const std::wstring& sElement = element.m_sName;
    if (sElement == L"class")
        // The function group's second name region is the one kept for classes.
        m_pClass = AppendBuiltIn(*m_pTree, m_pGlobal, element.GetAttribute(L"name"), js.m_pFunction->m_pName2, {});
    else if (sElement == L"globalv" || sElement == L"globalf")
    {
        SPhpMemberInfo info;
        if (sElement == L"globalv")
            info.m_sType = element.GetAttribute(L"type");
        else
        {
            info.m_sReturnType = element.GetAttribute(L"type");
            info.m_sValue = Description(element);
            info.m_aParams = ParametersOf(element.GetAttribute(L"def"));
        }
        AppendBuiltIn(*m_pTree, m_pGlobal, element.GetAttribute(L"name"), js.m_pVar->m_pName, info);
    }
    else if (!m_pClass)
        return this;
    else if (sElement == L"method")
    {
        SPhpMemberInfo info;
        info.m_sReturnType = element.GetAttribute(L"return");
        info.m_sValue = Description(element);
        info.m_aParams = ParametersOf(element.GetAttribute(L"def"));
        AppendBuiltIn(*m_pTree, m_pClass, element.GetAttribute(L"name"), js.m_pFunction->m_pName, info);
    }
    else if (sElement == L"member")
    {
        SPhpMemberInfo info;
        info.m_sType = element.GetAttribute(L"type");
        AppendBuiltIn(*m_pTree, m_pClass, element.GetAttribute(L"name"), js.m_pVar->m_pName, info);
    }
    else if (sElement == L"nodeelement" || sElement == L"parent")
    {
        std::lock_guard lock(m_pTree->m_cs);
        SPhpMemberInfo info = m_pClass->data.m_Info.Unpacked();
        if (sElement == L"nodeelement")
            info.m_sType = element.GetAttribute(L"name");
        else
            info.m_aBases.push_back(element.GetAttribute(L"name"));
        m_pClass->data.m_Info = info;
    }
    return this;
}

} // namespace QM::SyntaxParser
