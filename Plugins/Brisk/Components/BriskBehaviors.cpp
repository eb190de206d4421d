#include "Plugins/Brisk/Components/BriskBehaviors.h"

#include "Interface/Base/Exception.h"
#include "Plugins/Brisk/Components/BriskLookups.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SyntaxParser/ICSACItemsGetter.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/ACBackParser.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/pluginkit/MvcNavigator.h"

#include <set>

namespace Brisk
{

namespace
{

QM::SyntaxParser::ICSACItemsGetter* GetterOf(QM::SyntaxParser::IParserComponent& parser)
{
    QM::SyntaxParser::ICodeStructure* pModel = parser.GetCodeStructure();
    return pModel ? pModel->GetMembersGetter() : nullptr;
}

// The classes whose behaviours this thread is expanding in the listing under way: the members
// getter fires its signal again for every behaviour class it lists, so a chain of behaviours
// that leads back to one of them would expand without end.
thread_local std::set<std::wstring> t_expanding;

class CExpanding
{
public:
    explicit CExpanding(const std::wstring& sClass) : m_bEntered(t_expanding.insert(sClass).second), m_sClass(sClass) {}
    ~CExpanding()
    {
        if (m_bEntered)
            t_expanding.erase(m_sClass);
    }
    CExpanding(const CExpanding&) = delete;
    CExpanding& operator=(const CExpanding&) = delete;
    bool Entered() const { return m_bEntered; }

private:
    bool m_bEntered;
    std::wstring m_sClass;
};

} // namespace

void CBriskBehaviorsKeeper::Merge(const TBriskBehaviorMap& byClass, const TBriskBehaviorMap& byExpression)
{
    std::lock_guard lock(m_lock);
    for (const auto& [sKey, aList] : byClass)
        m_byClass[sKey] = aList;
    for (const auto& [sKey, aList] : byExpression)
        m_byExpression[sKey] = aList;
}

void CBriskBehaviorsKeeper::GetClassBehaviors(TBriskBehaviorMap& byClass)
{
    std::lock_guard lock(m_lock);
    byClass = m_byClass;
}

void CBriskBehaviorsKeeper::SetClassBehaviors(const TBriskBehaviorMap& byClass)
{
    std::lock_guard lock(m_lock);
    m_byClass = byClass;
}

void CBriskBehaviorsKeeper::SetClassBehaviors(TBriskBehaviorMap&& byClass)
{
    TBriskBehaviorMap old;
    {
        std::lock_guard lock(m_lock);
        old.swap(m_byClass);
        m_byClass = std::move(byClass);
    }
    // The lists that were there are freed outside the lock.
}

void CBriskBehaviorsKeeper::Clear()
{
    std::lock_guard lock(m_lock);
    m_byClass.clear();
    m_byExpression.clear();
}

TBriskBehaviors CBriskBehaviorsKeeper::Find(const std::wstring& sKey, bool bByClass)
{
    std::lock_guard lock(m_lock);
    const TBriskBehaviorMap& map = bByClass ? m_byClass : m_byExpression;
    const auto it = map.find(sKey);
    return it == map.end() ? TBriskBehaviors() : it->second;
}

void AppendBehaviors(QM::SyntaxParser::CACItemList& aItems, const TBriskBehaviors& aBehaviors,
                     QM::SyntaxParser::IACItemFactory& factory, QM::SyntaxParser::ICSACItemsGetter& getter,
                     Win::HICON hIcon)
{
    for (const SBriskBehavior& behavior : aBehaviors)
    {
        aItems.push_back(factory.CreateItem(behavior.sName, hIcon));
        if (!t_expanding.contains(behavior.sClass))
            getter.CollectClassMembers(aItems, behavior.sClass, 4, false);
    }
}

CBriskBehaviorsAC::CBriskBehaviorsAC(CBriskBehaviorsKeeper* pKeeper, QM::SyntaxParser::ISynxDocument* pDocument,
                                     QM::SDK::IApplication* pApp, Win::HICON hIcon)
    : m_pDocument(pDocument), m_pApp(pApp), m_hIcon(hIcon), m_pKeeper(pKeeper)
{
    m_pFactory = BriskParserOf(pApp)->GetACItemFactory();
    m_pGetter = GetterOf(*BriskParserOf(pApp));
    m_pRegions = BriskParserOf(pApp)->GetDefRegions();
    if (m_pDocument)
        m_pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(m_pDocument->GetComponent(L"IReader"));
    if (!m_pReader)
        throw QM::Base::CCriticalError(L"Can't find component IReader", __LINE__, __FILE__);
}

CBriskBehaviorsAC::~CBriskBehaviorsAC()
{
    m_nValid = 100;
}

bool CBriskBehaviorsAC::IsInContext(int x, int y)
{
    QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = m_pDocument ? m_pDocument->GetStructuresKeeper() : nullptr;
    if (!pKeeper || !m_pKeeper || pKeeper->GetLanguageAt(x, y) != L"PHP")
        return false;
    QM::SyntaxParser::CBackSimpleReader reader;
    reader.SetText(m_pReader->GetTextRange(0, y, x, y));
    std::wstring sExpression;
    QM::SyntaxParser::CPhpACBackParser::ReadExpressionBack(sExpression, reader, L"->");
    m_aEntries.clear();
    if (sExpression == L"$this")
    {
        const QM::SyntaxParser::ISynRegion* pClassName =
            m_pRegions && m_pRegions->m_pPhp ? m_pRegions->m_pPhp->m_pClass->m_pName : nullptr;
        const std::vector<QM::SyntaxParser::SSemanticTreeNode> aChain =
            QM::PluginKit::EnclosingMembers(*pKeeper, QM::Base::CTextPoint(x, y));
        // From the innermost out: the outermost class holding the position has the last word.
        for (auto it = aChain.rbegin(); it != aChain.rend(); ++it)
            if (pClassName && it->m_pRegion == pClassName)
                m_aEntries = m_pKeeper->Find(it->m_sName, true);
    }
    else
        m_aEntries = m_pKeeper->Find(sExpression, false);
    return !m_aEntries.empty();
}

void CBriskBehaviorsAC::CollectItems(QM::SyntaxParser::TACItems& aOut, int, int)
{
    if (m_pFactory && m_pGetter)
        AppendBehaviors(aOut, m_aEntries, *m_pFactory, *m_pGetter, m_hIcon);
}

void CBriskACClassCollectorHandler::Init(QM::SDK::IApplication* pApp, CBriskBehaviorsKeeper* pKeeper, Win::HICON hIcon)
{
    Disconnect();
    m_pApp = pApp;
    m_pKeeper = pKeeper;
    m_hIcon = hIcon;
    QM::SDK::IMainFrame* pFrame = nullptr;
    try
    {
        pFrame = pApp ? pApp->GetMainFrame() : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        // A host without a frame (a tool that loads the plug-ins alone) lists no members.
    }
    if (pFrame)
        m_frameCreated = pFrame->sigMainFrameCreated.connect([this](QM::SDK::IMainFrame* p) { OnMainFrameCreated(p); });
}

void CBriskACClassCollectorHandler::OnMainFrameCreated(QM::SDK::IMainFrame*)
{
    m_members.disconnect();
    m_pGetter = GetterOf(*BriskParserOf(m_pApp));
    if (m_pGetter)
        m_members = m_pGetter->sigClassMembersListed.connect(
            [this](QM::SyntaxParser::CACItemList& aItems, const std::wstring& sClass) { OnClassMembersListed(aItems, sClass); });
}

void CBriskACClassCollectorHandler::OnClassMembersListed(QM::SyntaxParser::CACItemList& aItems, const std::wstring& sClass)
{
    if (!m_pKeeper || !m_pGetter)
        return;
    const CExpanding expanding(sClass);
    if (!expanding.Entered())
        return;
    const TBriskBehaviors aBehaviors = m_pKeeper->Find(sClass, true);
    if (aBehaviors.empty())
        return;
    QM::SyntaxParser::IACItemFactory* pFactory = BriskParserOf(m_pApp)->GetACItemFactory();
    if (pFactory)
        AppendBehaviors(aItems, aBehaviors, *pFactory, *m_pGetter, m_hIcon);
}

void CBriskACClassCollectorHandler::Disconnect()
{
    m_frameCreated.disconnect();
    m_members.disconnect();
}

} // namespace Brisk
