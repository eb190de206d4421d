#include "Synx/Components/DefTables/JSDefTables.h"

#include "Lib/SynxBase/DefRegions.h"

namespace QM::SyntaxParser
{

namespace
{
ISynRegion* VarRegion(const CDefRegions* pRegions)
{
    return pRegions->m_pJs->m_pVar->m_pName;
}
ISynRegion* FunctionRegion(const CDefRegions* pRegions)
{
    return pRegions->m_pJs->m_pFunction->m_pName;
}
} // namespace

CJSKeywordsLoader::CJSKeywordsLoader(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory,
                                     CDefRegions* pRegions)
    : CNameListReader(pApplication, pFactory, pRegions, L"js_keywords.xml", L"keyword")
{
}

void CJSKeywordsLoader::GetKeywords(CACItemList& aItems) const
{
    // Position 2 of the base group: "JS:JS KeyWord".
    AppendEntries(aItems, &IACItemFactory::CreateJSItem, m_pRegions->m_pJs->m_pBase->m_a[1]);
}

CJSGlobalsLoader::CJSGlobalsLoader(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory,
                                   CDefRegions* pRegions)
    : CElementTableReader(pApplication, pFactory, pRegions)
{
    Read(L"js_ac.xml", ShowTableError);
}

void CJSGlobalsLoader::OnStart(const QM::XML::SXmlElement& element)
{
    if (element.m_sName == L"element")
        m_aGlobals.push_back({element.GetAttribute(L"name"), element.GetAttribute(L"icon") == L"2"
                                                                 ? FunctionRegion(m_pRegions)
                                                                 : VarRegion(m_pRegions)});
}

void CJSGlobalsLoader::GetGlobals(CACItemList& aItems) const
{
    for (const SJSNamedEntry& entry : m_aGlobals)
        aItems.push_back(m_pFactory->CreateJSItem(entry.pRegion, entry.sName));
}

CJSDefTypesLoader::CJSDefTypesLoader(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory,
                                     CDefRegions* pRegions)
    : CElementTableReader(pApplication, pFactory, pRegions)
{
    Read(L"jsdeftypes_ac.xml", ShowTableError);
    m_pCurrent = nullptr;
}

void CJSDefTypesLoader::OnStart(const QM::XML::SXmlElement& element)
{
    const std::wstring& sElement = element.m_sName;
    if (sElement == L"class")
        m_pCurrent = &m_types[element.GetAttribute(L"name")];
    else if (sElement == L"var" && m_pCurrent)
        m_pCurrent->aProperties.push_back(element.GetAttribute(L"name"));
    else if (sElement == L"func" && m_pCurrent)
        m_pCurrent->aMethods.push_back(element.GetAttribute(L"name"));
}

void CJSDefTypesLoader::GetTypeMembers(CACItemList& aItems, const std::wstring& sType) const
{
    const auto it = m_types.find(sType);
    if (it == m_types.end())
        return;
    for (const std::wstring& sName : it->second.aProperties)
        aItems.push_back(m_pFactory->CreateJSItem(VarRegion(m_pRegions), sName));
    for (const std::wstring& sName : it->second.aMethods)
        aItems.push_back(m_pFactory->CreateJSItem(FunctionRegion(m_pRegions), sName));
}

CJSObjectsLoader::CJSObjectsLoader(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory,
                                   CDefRegions* pRegions)
    : CElementTableReader(pApplication, pFactory, pRegions), m_pItemRegion(VarRegion(pRegions))
{
    Read(L"dhtml_ac.xml", ShowTableError);
    m_pCurrent = nullptr;
    m_bStyles = m_bCommonProps = false;
}

void CJSObjectsLoader::Start(CEntries& entries, const std::wstring& sName, bool bCommonProps)
{
    // A repeated name goes on with the entry it has, whose flag stays as the first element set it.
    const auto [it, bNew] = entries.try_emplace(sName);
    if (bNew)
        it->second.bCommonProps = bCommonProps;
    m_pCurrent = &it->second;
}

void CJSObjectsLoader::AddMember(const std::wstring& sName, ISynRegion* pRegion)
{
    if (m_bStyles)
        m_aStyleProps.push_back({sName, pRegion});
    else if (m_bCommonProps)
        m_aCommonProps.push_back({sName, pRegion});
    else if (m_pCurrent)
        m_pCurrent->aMembers.push_back({sName, pRegion});
}

void CJSObjectsLoader::OnStart(const QM::XML::SXmlElement& element)
{
    const std::wstring& sElement = element.m_sName;
    if (sElement == L"object" || sElement == L"coll")
        Start(m_objects, element.GetAttribute(L"name"), false);
    else if (sElement == L"tag")
        Start(m_objects, element.GetAttribute(L"name"), true);
    else if (sElement == L"input")
        Start(m_inputs, element.GetAttribute(L"name"), false);
    else if (sElement == L"itemtype")
    {
        const std::wstring& sKind = element.GetAttribute(L"name");
        m_pItemRegion = sKind == L"method" || sKind == L"event" ? FunctionRegion(m_pRegions) : VarRegion(m_pRegions);
    }
    else if (sElement == L"item")
    {
        // Items always belong to the current entry, inside `styles` and `commonprops` too.
        if (m_pCurrent)
            m_pCurrent->aMembers.push_back({element.GetAttribute(L"name"), m_pItemRegion});
    }
    else if (sElement == L"prop")
        AddMember(element.GetAttribute(L"name"), VarRegion(m_pRegions));
    else if (sElement == L"met" || sElement == L"event")
        AddMember(element.GetAttribute(L"name"), FunctionRegion(m_pRegions));
    else if (sElement == L"styles")
        m_bStyles = true;
    else if (sElement == L"commonprops")
        m_bCommonProps = true;
}

void CJSObjectsLoader::OnEnd(const QM::XML::SXmlElement& element)
{
    if (element.m_sName == L"styles")
        m_bStyles = false;
    else if (element.m_sName == L"commonprops")
        m_bCommonProps = false;
}

void CJSObjectsLoader::AppendEntries(CACItemList& aItems, const std::vector<SJSNamedEntry>& aEntries) const
{
    for (const SJSNamedEntry& entry : aEntries)
        aItems.push_back(m_pFactory->CreateJSItem(entry.pRegion, entry.sName));
}

void CJSObjectsLoader::GetObjects(CACItemList& aItems) const
{
    for (const auto& [sName, entry] : m_objects)
        aItems.push_back(m_pFactory->CreateJSItem(VarRegion(m_pRegions), sName));
}

void CJSObjectsLoader::GetObjectMembers(CACItemList& aItems, const std::wstring& sName, bool bStyle) const
{
    auto it = m_objects.find(sName);
    if (it == m_objects.end())
    {
        it = m_inputs.find(sName);
        if (it == m_inputs.end())
            return;
    }
    if (bStyle)
    {
        AppendEntries(aItems, m_aStyleProps);
        return;
    }
    AppendEntries(aItems, it->second.aMembers);
    if (it->second.bCommonProps)
        AppendEntries(aItems, m_aCommonProps);
}

void CJSObjectsLoader::GetReturnedObjectMembers(CACItemList& aItems, const std::wstring& sFunction, bool bStyle) const
{
    const auto it = m_returns.find(sFunction);
    if (it == m_returns.end())
        return;
    for (const std::wstring& sObject : it->second)
    {
        const auto object = m_objects.find(sObject);
        if (object != m_objects.end())
            AppendEntries(aItems, bStyle ? m_aStyleProps : object->second.aMembers);
    }
}

} // namespace QM::SyntaxParser
