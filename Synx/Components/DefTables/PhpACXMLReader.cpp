#include "Synx/Components/DefTables/PhpACXMLReader.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/DefTables/DefTableReader.h"
#include "Synx/Components/DefTables/PhpNameRegistry.h"

namespace QM::SyntaxParser
{

namespace
{
constexpr const char* kSource = "Components/AutoComplete/php/PhpACXMLReader";
} // namespace

CPhpACXMLReader::CPhpACXMLReader(CCodeStructureTree<CPhpMember>* pTree, CDefRegions* pRegions,
                                 CPhpNameRegistry* pRegistry)
    : m_pTree(pTree), m_pRegions(pRegions), m_pRegistry(pRegistry)
{
    QM::Base::CheckAlive(pTree && pTree->m_nValid == QM::Base::kValidAlive, 22, kSource);
    QM::Base::CheckAlive(pRegions && pRegions->m_nValid == QM::Base::kValidAlive, 23, kSource);
}

void CPhpACXMLReader::Load(QM::SDK::IApplication* pApplication)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pApplication), 31, kSource);
    LoadFile(TablePath(pApplication, L"php_ac.xml"));
}

bool CPhpACXMLReader::LoadFile(const std::wstring& sPath)
{
    if (!ReadTableFile(sPath, this))
        return false;
    std::vector<CNode*> aAppended;
    {
        std::lock_guard lock(m_pTree->m_cs);
        aAppended.swap(m_pTree->m_aAppended);
    }
    m_pTree->sigMembersAdded(std::move(aAppended));
    return true;
}

CPhpACXMLReader::CNode* CPhpACXMLReader::Global() const
{
    // "__GLOBAL__" is the first child of "root": the code structure puts it there first.
    return m_pTree->GetRoot()->first_child;
}

SPhpMemberInfo CPhpACXMLReader::BuildFunctionInfo(const SFunction& function)
{
    SPhpMemberInfo info;
    info.m_sReturnType = function.sReturnType;
    std::wstring sParams;
    for (const SParam& param : function.aParams)
    {
        info.m_aParams.push_back(param.sType + L" " + param.sName);
        if (!sParams.empty())
            sParams += L"\n";
        sParams += L"    " + param.sType + L" " + param.sName;
        if (!param.sDescription.empty())
            sParams += L" - " + param.sDescription;
    }
    std::wstring s;
    if (!function.sDefinition.empty())
        s += L"\nDefinition:\n    " + function.sDefinition;
    if (!function.sVersion.empty())
        s += L"\n\nVersion:\n    " + function.sVersion;
    if (!function.sDescription.empty())
        s += L"\n\nDescription:\n    " + function.sDescription;
    if (!sParams.empty())
        s += L"\n\nParameters:\n" + sParams;
    if (!function.sReturnText.empty())
        s += L"\n\nReturn:\n    " + function.sReturnText;
    info.m_sValue = s;
    return info;
}

QM::XML::IXmlElementHandler* CPhpACXMLReader::OnElementStart(const QM::XML::SXmlElement& element)
{
    const std::wstring& sElement = element.m_sName;
    if (sElement == L"class")
    {
        m_aBases.clear();
        m_aProperties.clear();
        m_sClass = element.GetAttribute(L"name");
    }
    else if (sElement == L"parent")
        m_aBases.push_back(element.GetAttribute(L"name"));
    else if (sElement == L"property")
        m_aProperties.emplace_back(element.GetAttribute(L"name"), element.GetAttribute(L"type"));
    else if (sElement == L"function")
    {
        // A function without texts of its own has none: it never shows those of the one before.
        m_function = SFunction{};
        m_function.sName = element.GetAttribute(L"name");
        m_function.sReturnType = element.GetAttribute(L"return");
        m_function.bStatic = element.GetAttribute(L"static") == L"yes";
    }
    else if (sElement == L"description")
    {
        m_function.sDefinition = element.GetAttribute(L"def");
        m_function.sDescription = element.GetAttribute(L"descr");
        m_function.sVersion = element.GetAttribute(L"ver");
        m_function.sReturnText = element.GetAttribute(L"ret");
    }
    else if (sElement == L"param")
        m_function.aParams.push_back(
            {element.GetAttribute(L"name"), element.GetAttribute(L"type"), element.GetAttribute(L"descr")});
    else if (sElement == L"variable")
    {
        m_sVariable = element.GetAttribute(L"name");
        SPhpMemberInfo info;
        info.m_sType = element.GetAttribute(L"type");
        AppendBuiltIn(*m_pTree, Global(), m_sVariable, m_pRegions->m_pPhp->m_pVar->m_pName, info);
    }
    else if (sElement == L"item")
        m_aItems.push_back(element.GetAttribute(L"name"));
    else if (sElement == L"const")
    {
        if (!m_sClass.empty())
            m_aConstants.push_back(element.GetAttribute(L"name"));
        else
        {
            CNode* pNode = AppendBuiltIn(*m_pTree, Global(), element.GetAttribute(L"name"), m_pRegions->m_pPhp->m_pBase->m_pWord, {});
            if (m_pRegistry)
                m_pRegistry->AddTableName(pNode->data);
        }
    }
    return this;
}

void CPhpACXMLReader::OnElementEnd(const QM::XML::SXmlElement& element)
{
    const std::wstring& sElement = element.m_sName;
    if (sElement == L"function")
    {
        if (m_sClass.empty())
            AppendBuiltIn(*m_pTree, Global(), m_function.sName, m_pRegions->m_pPhp->m_pGlobal->m_pFuncName,
                   BuildFunctionInfo(m_function));
        else
            m_aMethods.push_back(m_function);
        m_function.aParams.clear();
    }
    else if (sElement == L"class")
        EndClass();
    else if (sElement == L"variable")
    {
        if (!m_aItems.empty())
        {
            if (m_pRegistry)
                m_pRegistry->AddArrayKeys(m_sVariable, m_aItems);
            m_aItems.clear();
        }
    }
}

void CPhpACXMLReader::EndClass()
{
    const SPhpRegions& php = *m_pRegions->m_pPhp;
    SPhpMemberInfo classInfo;
    classInfo.m_aBases.swap(m_aBases);
    CNode* pClass = AppendBuiltIn(*m_pTree, Global(), m_sClass, php.m_pClass->m_pName, classInfo);
    if (m_pRegistry)
        m_pRegistry->AddTableName(pClass->data);
    for (const auto& [sName, sType] : m_aProperties)
    {
        SPhpMemberInfo info;
        info.m_sType = sType;
        AppendBuiltIn(*m_pTree, pClass, sName, php.m_pVar->m_pName, info);
    }
    for (const SFunction& method : m_aMethods)
    {
        SPhpMemberInfo info = BuildFunctionInfo(method);
        // The code model's mark of a static member, as the parser sets it.
        if (method.bStatic)
            info.m_nStatic = 5;
        AppendBuiltIn(*m_pTree, pClass, method.sName, php.m_pFunction->m_pName, info);
    }
    for (const std::wstring& sName : m_aConstants)
        AppendBuiltIn(*m_pTree, pClass, sName, php.m_pBase->m_pWord, {});
    m_aMethods.clear();
    m_aProperties.clear();
    m_sClass.clear();
    m_aConstants.clear();
}

} // namespace QM::SyntaxParser
