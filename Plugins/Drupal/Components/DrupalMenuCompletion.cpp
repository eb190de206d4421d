#include "Plugins/Drupal/Components/DrupalMenuCompletion.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/PhpMember/PhpMember.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/pluginkit/DataTables.h"
#include "Plugins/Drupal/Components/DrupalArrayParsers.h"
#include "Plugins/Drupal/Components/DrupalLookups.h"

#include <algorithm>
#include <cwchar>
#include <mutex>

namespace Drupal
{

using QM::Base::CTextPoint;
using QM::SyntaxParser::TACItems;

namespace
{

template <class TItem> void AppendItems(TACItems& aOut, QM::SDK::IApplication* pApp, const std::vector<std::wstring>& aNames)
{
    for (const std::wstring& sName : aNames)
        aOut.push_back(std::make_shared<TItem>(pApp, sName));
}

QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>* PhpTreeOf(QM::SDK::IApplication* pApp)
{
    const std::shared_ptr<QM::SyntaxParser::IParserComponent> pParser = ParserOf(pApp);
    return pParser->GetCodeStructure() ? pParser->GetCodeStructure()->GetPhpTree() : nullptr;
}

} // namespace

void CDrupalMenuParamACItem::Apply()
{
    ApplyQuotedWord(m_pApp, GetInsertText(), StopsAtQuotedWord, StopsAtQuotedWord);
}

// ---- the table --------------------------------------------------------------------------------

void CDrupalMenuACItemsCreator::Load(QM::SDK::IApplication* pApp, std::function<int()> fnVersion)
{
    Use(pApp, std::move(fnVersion));
    LoadFile(QM::PluginKit::DataFile(pApp, L"DrupalData/drupal_menu_ac.xml"));
}

void CDrupalMenuACItemsCreator::Use(QM::SDK::IApplication* pApp, std::function<int()> fnVersion)
{
    m_pApp = pApp;
    m_fnVersion = std::move(fnVersion);
}

void CDrupalMenuACItemsCreator::LoadFile(const std::wstring& sPath)
{
    if (m_bLoaded)
        return;
    m_bLoaded = true;
    QM::PluginKit::LoadTable(sPath, this, L"Drupal Plugin");
}

QM::XML::IXmlElementHandler* CDrupalMenuACItemsCreator::OnElementStart(const QM::XML::SXmlElement& element)
{
    const std::wstring& sName = element.m_sName;
    if (sName == L"topick")
    {
        SRecord& record = m_aRecords.emplace_back();
        const std::wstring sVersion = element.GetAttribute(L"version");
        record.nVersion = static_cast<int>(std::wcstol(sVersion.c_str(), nullptr, 10));
    }
    // The table always opens a record first; a name before it has none to join.
    else if (sName == L"param" && !m_aRecords.empty())
        m_aRecords.back().aParams.push_back(element.GetAttribute(L"name"));
    else if (sName == L"type" && !m_aRecords.empty())
        m_aRecords.back().aTypes.push_back(element.GetAttribute(L"name"));
    return this;
}

const CDrupalMenuACItemsCreator::SRecord* CDrupalMenuACItemsCreator::RecordFor(int nVersion) const
{
    for (const SRecord& record : m_aRecords)
        if (record.nVersion == nVersion)
            return &record;
    return m_aRecords.empty() ? nullptr : &m_aRecords.back();
}

void CDrupalMenuACItemsCreator::MakeParamItems(TACItems& aOut) const
{
    if (const SRecord* pRecord = RecordFor(m_fnVersion ? m_fnVersion() : -1))
        AppendItems<CDrupalMenuParamACItem>(aOut, m_pApp, pRecord->aParams);
}

void CDrupalMenuACItemsCreator::MakeTypeItems(TACItems& aOut) const
{
    if (const SRecord* pRecord = RecordFor(m_fnVersion ? m_fnVersion() : -1))
        AppendItems<CDrupalMenuTypeACItem>(aOut, m_pApp, pRecord->aTypes);
}

void CDrupalMenuACItemsCreator::MakeCallbackItems(TACItems& aOut) const
{
    QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>* pTree = nullptr;
    try
    {
        pTree = m_pApp ? PhpTreeOf(m_pApp) : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        // No parser component: no functions to offer.
    }
    if (!pTree)
        return;
    std::lock_guard lock(pTree->m_cs);
    for (const auto* pNode = pTree->GetRoot()->first_child; pNode; pNode = pNode->next_sibling)
    {
        auto* pRegion = const_cast<QM::SyntaxParser::ISynRegion*>(pNode->data.m_pRegion);
        if (!pRegion)
            continue;
        const std::wstring sKind = pRegion->GetName();
        if (sKind == L"Function Name" || sKind == L"Global Function Name")
            aOut.push_back(std::make_shared<CDrupalMenuCallbackACItem>(m_pApp, pNode->data.m_sName));
    }
}

// ---- completion -------------------------------------------------------------------------------

CDrupalMenuAC::CDrupalMenuAC(QM::SDK::IApplication* pApp, std::shared_ptr<CDrupalMenuParser> pParser,
                             std::shared_ptr<const CDrupalMenuACItemsCreator> pTable)
    : m_pApp(pApp), m_pParser(std::move(pParser)), m_pTable(std::move(pTable))
{
}

bool CDrupalMenuAC::IsInContext(int x, int y)
{
    if (!m_pParser)
        return false;
    const CTextPoint pt(x, y);
    const std::vector<SMenuArray> aArrays = m_pParser->GetArrays();
    const auto itArray =
        std::find_if(aArrays.begin(), aArrays.end(), [&](const SMenuArray& array) { return Holds(array.start, array.end, pt); });
    if (itArray == aArrays.end())
        return false;
    m_bTypeValue = m_bCallbackValue = 0;
    const auto itItem = std::find_if(itArray->aItems.begin(), itArray->aItems.end(),
                                     [&](const SMenuItem& item) { return Holds(item.start, item.valueEnd, pt); });
    // Between two items, or where the next one's key goes.
    if (itItem == itArray->aItems.end() || Holds(itItem->start, itItem->keyEnd, pt))
        return true;
    if (!Holds(itItem->valueStart, itItem->valueEnd, pt))
        return false;
    if (itItem->sKey == L"type")
    {
        m_bTypeValue = 1;
        return true;
    }
    if (itItem->sKey.ends_with(L"callback"))
    {
        m_bCallbackValue = 1;
        return true;
    }
    return false;
}

void CDrupalMenuAC::CollectItems(TACItems& aOut, int, int)
{
    if (!m_pTable)
        return;
    if (m_bTypeValue)
        m_pTable->MakeTypeItems(aOut);
    else if (m_bCallbackValue)
        m_pTable->MakeCallbackItems(aOut);
    else
        m_pTable->MakeParamItems(aOut);
}

// ---- the callback's tooltip ---------------------------------------------------------------------

CDrupalCallbackTTHandler::CDrupalCallbackTTHandler(QM::SDK::IApplication* pApp, std::shared_ptr<CDrupalMenuParser> pParser)
    : m_pApp(pApp), m_pParser(std::move(pParser))
{
}

bool CDrupalCallbackTTHandler::IsInCall(int x, int y, bool)
{
    m_sText.clear();
    m_callStart.reset();
    if (!m_pParser)
        return false;
    const CTextPoint pt(x, y);
    for (const SMenuArray& array : m_pParser->GetArrays())
    {
        if (!Holds(array.start, array.end, pt))
            continue;
        static const SMenuItem kNone;
        const auto itItem = std::find_if(array.aItems.begin(), array.aItems.end(),
                                         [&](const SMenuItem& item) { return Holds(item.start, item.valueEnd, pt); });
        const SMenuItem& item = itItem == array.aItems.end() ? kNone : *itItem;
        const auto itZone = std::find_if(item.aSubZones.begin(), item.aSubZones.end(),
                                         [&](const SZone& zone) { return Holds(zone.start, zone.end, pt); });
        if (itZone == item.aSubZones.end())
            continue;
        const int nArgument = static_cast<int>(itZone - item.aSubZones.begin());
        m_callStart = item.aSubZones.front().start;
        // "page arguments" names "page callback", "callback arguments" (Drupal 5) "callback".
        const std::size_t nSpace = item.sKey.find(L' ');
        std::wstring sKey = nSpace == std::wstring::npos ? std::wstring() : item.sKey.substr(0, nSpace);
        if (!sKey.empty() && sKey != L"callback")
            sKey += L" callback";
        std::wstring sCallback;
        const auto itCallback = std::find_if(array.aItems.begin(), array.aItems.end(),
                                             [&](const SMenuItem& other) { return !sKey.empty() && other.sKey == sKey; });
        if (itCallback != array.aItems.end())
            sCallback = itCallback->sValue;
        else if (sKey.starts_with(L"access"))
            // Drupal's default access check.
            sCallback = L"user_access";
        m_sText = sCallback.empty() ? std::wstring() : BuildText(sCallback, nArgument);
        return true;
    }
    return false;
}

std::wstring CDrupalCallbackTTHandler::BuildText(const std::wstring& sCallback, int nArgument) const
{
    using QM::SyntaxParser::CCodeStructureTree;
    using QM::SyntaxParser::CPhpMember;
    CCodeStructureTree<CPhpMember>* pTree = nullptr;
    const QM::SyntaxParser::CDefRegions* pRegions = nullptr;
    if (!m_pApp)
        return {};
    try
    {
        pTree = PhpTreeOf(m_pApp);
        pRegions = ParserOf(m_pApp)->GetDefRegions();
    }
    catch (const QM::Base::CException&)
    {
        return {};
    }
    if (!pTree || !pRegions || !pRegions->m_pPhp)
        return {};
    // A callback is a function: declared in a file, or at the global level of the definitions.
    std::vector<CCodeStructureTree<CPhpMember>::node*> aFound;
    std::lock_guard lock(pTree->m_cs);
    for (const QM::SyntaxParser::ISynRegion* pRegion : {pRegions->m_pPhp->m_pFunction->m_pName, pRegions->m_pPhp->m_pGlobal->m_pFuncName})
    {
        std::vector<CCodeStructureTree<CPhpMember>::node*> aNamed = pTree->FindMembers(pRegion, sCallback);
        aFound.insert(aFound.end(), aNamed.begin(), aNamed.end());
    }
    std::sort(aFound.begin(), aFound.end(), [](const auto* a, const auto* b) { return CCodeStructureTree<CPhpMember>::Precedes(a, b); });
    aFound.erase(std::unique(aFound.begin(), aFound.end()), aFound.end());
    std::wstring sText;
    for (const auto* pNode : aFound)
    {
        if (!sText.empty())
            sText += L"<br>";
        sText += QM::SyntaxParser::FunctionHelpLine(pNode->data, sCallback, nArgument);
    }
    return sText;
}

QM::Editor::CTextIterator CDrupalCallbackTTHandler::GetCallStart()
{
    QM::Editor::IViewEdit* pView = m_pApp ? m_pApp->GetActiveViewEdit() : nullptr;
    if (!pView)
        throw QM::Base::CWorkError(L"No active edit view", __LINE__, __FILE__);
    QM::Editor::CTextIterator at = pView->GetDocBuffer()->Begin();
    if (m_callStart)
        at.SetPos(*m_callStart);
    return at;
}

} // namespace Drupal
