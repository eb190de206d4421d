#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IFileType.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/xml/XmlParser.h"
#include "Quillmere/Components/FindReplComponent/Finder/SearchState.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <cwchar>
#include <vector>

namespace QM::Find
{

namespace
{

const wchar_t* const kKey = L"FindReplace";
const wchar_t* const kFlagsValue = L"FindOptions";
const wchar_t* const kScopeValue = L"FindWhere";

// The leading decimal number of the text; 0 when it starts with none.
int ToInt(const std::wstring& sText)
{
    return static_cast<int>(std::wcstol(sText.c_str(), nullptr, 10));
}

// The XML of the nodes the expression selects in the document.
std::vector<std::wstring> Nodes(const QM::XML::CXmlParser& document, const std::wstring& sXPath)
{
    std::vector<std::wstring> aNodes;
    document.GetNodeStrings(aNodes, sXPath, false);
    return aNodes;
}

// A changed request ends the pass that searched for the old one.
void ChangeValue(CSearchState* pOwner, int& nField, int nValue)
{
    if (nValue == nField)
        return;
    QM_CHECK_ALIVE(pOwner);
    pOwner->Reset();
    nField = nValue;
}

} // namespace

CFindOptionsData::CFindOptionsData(CSearchState* pOwner) : m_pOwner(pOwner), m_find(pOwner), m_replace(pOwner)
{
    QM_CHECK_ALIVE(pOwner);
}

void CFindOptionsData::SetFlags(int nFlags)
{
    ChangeValue(m_pOwner, m_nFlags, nFlags);
}

CFindScopeData::CFindScopeData(CSearchState* pOwner) : m_pOwner(pOwner), m_lookIn(pOwner), m_fileTypes(pOwner)
{
    QM_CHECK_ALIVE(pOwner);
}

void CFindScopeData::SetScope(int nScope)
{
    ChangeValue(m_pOwner, m_nScope, nScope);
}

CFindData::CFindData(CSearchState* pOwner) : m_findOptions(pOwner), m_scopeData(pOwner) {}

CFindData::~CFindData()
{
    if (!QM::Base::IsAlive(m_pApplication))
        return;
    try
    {
        if (QM::SDK::IQMRegistryManager* pStore = m_pApplication->GetRegistryManager())
        {
            pStore->WriteString(kKey, kFlagsValue, std::to_wstring(m_findOptions.m_nFlags));
            pStore->WriteString(kKey, kScopeValue, std::to_wstring(m_scopeData.m_nScope));
        }
    }
    catch (const std::exception&)
    {
        // At exit there is nobody left to tell.
    }
}

void CFindData::Init(QM::SDK::IApplication* pApplication)
{
    QM_CHECK_ALIVE(pApplication);
    m_pApplication = pApplication;
    QM::SDK::IQMRegistryManager* pStore = pApplication->GetRegistryManager();
    if (!pStore || !pStore->KeyExists(kKey))
        return;
    // Straight into the fields: reading the stored request ends no pass.
    if (const std::wstring s = pStore->ReadString(kKey, kFlagsValue); !s.empty())
        m_findOptions.m_nFlags = ToInt(s);
    if (const std::wstring s = pStore->ReadString(kKey, kScopeValue); !s.empty())
        m_scopeData.m_nScope = ToInt(s);
}

std::wstring CFindData::GetFilePath() const
{
    QM_CHECK_ALIVE(m_pApplication);
    return m_pApplication->GetDataFolder() + L"find.xml";
}

void CFindData::Load()
{
    try
    {
        LoadFile();
    }
    catch (const QM::XML::CXmlError&)
    {
        // What was read before the fault stays.
    }
    AddDefaultMasks();
}

void CFindData::LoadFile()
{
    QM::XML::CXmlParser document;
    document.LoadFile(GetFilePath());
    for (const std::wstring& sFlags : Nodes(document, L"/finddata/flags"))
    {
        try
        {
            QM::XML::CXmlParser flags;
            flags.Load(sFlags, false);
            m_findOptions.SetFlags(ToInt(flags.GetNodeText(L"/flags/@value")));
            break;
        }
        catch (const QM::XML::CXmlError&)
        {
        }
    }
    const auto loadFirst = [&](const wchar_t* szElement, CFDStringArray& list)
    {
        const std::vector<std::wstring> aNodes = Nodes(document, std::wstring(L"/finddata/") + szElement);
        if (!aNodes.empty())
            list.FromXml(aNodes.front(), szElement);
    };
    loadFirst(L"find", m_findOptions.m_find);
    loadFirst(L"replace", m_findOptions.m_replace);
    loadFirst(L"lookin", m_scopeData.m_lookIn);
    for (const std::wstring& sNode : Nodes(document, L"/finddata/ext"))
        m_scopeData.m_fileTypes.FromXml(sNode, L"ext");
}

void CFindData::AddDefaultMasks()
{
    CExtFDStringArray& masks = m_scopeData.m_fileTypes;
    masks.AppendMissing(L"*.*");
    QM::SDK::IDocManager* pManager = QM::Base::IsAlive(m_pApplication) ? m_pApplication->GetDocManager() : nullptr;
    if (!pManager)
        return;
    for (QM::SDK::IFileType* pType : pManager->GetFileTypes())
    {
        if (!pType)
            continue;
        if (const std::vector<std::wstring>* pExtensions = pType->GetExtensions())
            for (const std::wstring& sExtension : *pExtensions)
                if (!sExtension.empty())
                    masks.AppendMissing(L"*." + sExtension);
    }
}

std::wstring CFindData::ToXml() const
{
    std::wstring sXml = L"<finddata>\r\n";
    sXml += L"<flags value = \"" + std::to_wstring(m_findOptions.m_nFlags) + L"\"/>\r\n";
    const auto list = [&](const wchar_t* szElement, const CFDStringArray& entries)
    {
        sXml += std::wstring(L"<") + szElement + L">\r\n" + entries.ToXml() + L"</" + szElement + L">\r\n";
    };
    list(L"find", m_findOptions.m_find);
    list(L"replace", m_findOptions.m_replace);
    list(L"lookin", m_scopeData.m_lookIn);
    list(L"ext", m_scopeData.m_fileTypes);
    sXml += L"</finddata>\r\n";
    return sXml;
}

void CFindData::Save()
{
    try
    {
        // Through a temporary file: a failed write at exit keeps the histories of last time.
        Win::WriteFileAtomic(GetFilePath(), Win::ToUtf8(ToXml()));
    }
    catch (const std::exception&)
    {
    }
}

} // namespace QM::Find
