#include "Quillmere/Components/FindReplComponent/IncrementalSearch/IncrementalSearchManager.h"

#include "Interface/Base/Check.h"
#include "Interface/Controls/IControlService.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IToolBar.h"
#include "Interface/SDK/IView.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/EditorText.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Finder.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Matcher.h"
#include "Quillmere/Components/FindReplComponent/IncrementalSearch/ISBar.h"
#include "Quillmere/Components/FindReplComponent/IncrementalSearch/ISCommands.h"
#include "Quillmere/Components/FindReplComponent/IncrementalSearch/IncrementalMatch.h"
#include "Quillmere/Recent/RecentAccess.h"
#include "Win/CharType.h"
#include "Win/Gui/Wnd.h"

#include <boost/bind/bind.hpp>

namespace QM::Find
{

namespace
{

const char* const kManagerSource = "Components\\FindReplComponent\\IncrementalSearch\\IncrementalSearch";
// The toolbar's docking style: the bottom of the view's frame.
constexpr int kBottom = 0x8000;
constexpr Win::COLORREF kIconMask = 0x00C0C0C0; // RGB(192, 192, 192)

} // namespace

CIncrementalSearchManager::CIncrementalSearchManager() = default;

CIncrementalSearchManager::~CIncrementalSearchManager()
{
    for (auto& [pFrame, aConnections] : m_frameConnections)
        for (boost::signals2::connection& connection : aConnections)
            connection.disconnect();
    m_bars.clear();
    if (m_pIcons)
        m_pIcons->Release();
}

void CIncrementalSearchManager::Init(QM::SDK::IApplication* pApplication, CFinder* pFinder)
{
    QM_CHECK_ALIVE(pApplication);
    QM_CHECK_ALIVE(pFinder);
    m_pApplication = pApplication;
    m_pFinder = pFinder;
    if (QM::SDK::IMainFrame* pFrame = QM::SDK::MainFrameOrNull(pApplication))
    {
        m_aConnections.emplace_back(pFrame->sigFillDSMenu.connect(
            boost::bind(&CIncrementalSearchManager::FillMenu, this, boost::placeholders::_1)));
        m_aConnections.emplace_back(pFrame->sigMainFrameCreated.connect(
            boost::bind(&CIncrementalSearchManager::OnMainFrameCreated, this, boost::placeholders::_1)));
    }
    m_aConnections.emplace_back(pApplication->sigViewCreated.connect(
        boost::bind(&CIncrementalSearchManager::OnViewCreated, this, boost::placeholders::_1)));
    if (Controls::IControlService* pControls = pApplication->GetControlService())
    {
        m_pIcons = pControls->CreateIconList();
        if (m_pIcons)
            m_pIcons->Load(kBarIcons, 16, 16, kIconMask);
    }
}

Win::HICON CIncrementalSearchManager::GetIcon(int nIndex) const
{
    return m_pIcons ? m_pIcons->GetIcon(nIndex) : nullptr;
}

void CIncrementalSearchManager::FillMenu(QM::SDK::IMenu* pMenu)
{
    if (!pMenu)
        return;
    boost::shared_ptr<QM::SDK::IMenuItem> pSearch;
    try
    {
        pSearch = pMenu->GetItem({L"&Search"});
    }
    catch (const QM::SDK::CMenuException&)
    {
        // A menu without the find window's popup has no place for the command.
        return;
    }
    if (pSearch)
        pSearch->AddCommand(new CShowIncSearchToolbarCmd(this), -1, 0);
}

void CIncrementalSearchManager::OnMainFrameCreated(QM::SDK::IMainFrame*)
{
}

void CIncrementalSearchManager::OnViewCreated(QM::SDK::IView* pView)
{
    if (!QM::Base::IsAlive(pView))
        return;
    QM::SDK::IChildFrame* pFrame = nullptr;
    try
    {
        pFrame = pView->GetChildFrame();
    }
    catch (const QM::Base::CException&)
    {
        // A view outside a frame of the host has no place for a bar.
        return;
    }
    if (!QM::Base::IsAlive(pFrame))
        return;
    auto& aConnections = m_frameConnections[pFrame];
    const bool bNewFrame = aConnections.empty();
    // A view announced again (its edit view made anew) is followed already.
    if (m_bars.count(pView) == 0)
    {
        aConnections.push_back(pView->sigDeactivated.connect(
            boost::bind(&CIncrementalSearchManager::OnViewDeactivated, this, boost::placeholders::_1)));
        // Not the frame's: a view goes after its frame has gone, and its bar with it.
        pView->sigViewDestroyed.connect(
            boost::bind(&CIncrementalSearchManager::OnViewDestroyed, this, boost::placeholders::_1));
        m_bars.emplace(pView, nullptr);
    }
    if (bNewFrame)
        aConnections.push_back(pFrame->sigDestroyed.connect(
            boost::bind(&CIncrementalSearchManager::OnFrameDestroyed, this, boost::placeholders::_1)));
}

CISBar* CIncrementalSearchManager::GetBar(QM::SDK::IView* pView) const
{
    const auto it = m_bars.find(pView);
    return it == m_bars.end() ? nullptr : it->second.get();
}

CISBar* CIncrementalSearchManager::BarOf(QM::SDK::IStandartView* pView)
{
    const auto it = m_bars.find(pView);
    // Only the views the manager follows get a bar: it must hear of their end.
    if (it == m_bars.end())
        return nullptr;
    if (it->second)
        return it->second.get();
    QM::SDK::IToolBar* pToolBar = pView->GetChildFrame()->AddToolBar(kBottom, L"Incremental Search");
    QM::Base::CheckAlive(pToolBar != nullptr, 107, kManagerSource);
    auto pBar = std::make_unique<CISBar>(this, pView);
    pBar->Create(pToolBar);
    m_barViewsOf[pBar->GetFrame()].push_back(pView);
    it->second = std::move(pBar);
    return it->second.get();
}

void CIncrementalSearchManager::OnViewDeactivated(QM::SDK::IView* pView)
{
    HideBar(GetBar(pView));
}

void CIncrementalSearchManager::HideBar(CISBar* pBar)
{
    if (!pBar)
        return;
    pBar->Hide();
    if (QM::SDK::IChildFrame* pFrame = pBar->GetFrame())
        pFrame->RecalcLayout();
    // The next search may be of another view; a hidden bar's text is read again when it shows.
    m_textCache.Clear();
}

void CIncrementalSearchManager::OnViewDestroyed(QM::SDK::IView* pView)
{
    if (m_pLastView == pView)
        m_pLastView = nullptr;
    m_bars.erase(pView);
}

void CIncrementalSearchManager::OnFrameDestroyed(QM::SDK::IChildFrame* pFrame)
{
    const auto it = m_frameConnections.find(pFrame);
    if (it == m_frameConnections.end())
        return;
    for (boost::signals2::connection& connection : it->second)
        connection.disconnect();
    m_frameConnections.erase(it);
    // Its toolbars go with it; the views' bars, which may stay a moment longer, let them be.
    const auto views = m_barViewsOf.find(pFrame);
    if (views == m_barViewsOf.end())
        return;
    for (QM::SDK::IView* pView : views->second)
        if (const auto bar = m_bars.find(pView); bar != m_bars.end() && bar->second && bar->second->GetFrame() == pFrame)
            bar->second->ForgetFrame();
    m_barViewsOf.erase(views);
}

QM::SDK::IStandartView* CIncrementalSearchManager::ActiveStandartView() const
{
    try
    {
        return dynamic_cast<QM::SDK::IStandartView*>(m_pApplication->GetActiveView());
    }
    catch (const QM::Base::CException&)
    {
        // No active view.
        return nullptr;
    }
}

void CIncrementalSearchManager::ToggleBar()
{
    QM::SDK::IStandartView* pView = ActiveStandartView();
    CISBar* pBar = pView ? BarOf(pView) : nullptr;
    if (!pBar)
        return;
    pBar->Toggle();
    if (pBar->IsShown())
        ReadTextSoon(pView);
    else
        m_textCache.Clear();
}

void CIncrementalSearchManager::ReadTextSoon(QM::SDK::IStandartView* pView)
{
    Win::PostToUIThread(
        [this, pView, pAlive = std::weak_ptr<int>(m_pAlive)]
        {
            // Only while the view is still the active one (and so alive) with its bar up.
            if (pAlive.expired() || ActiveStandartView() != pView)
                return;
            const CISBar* pBar = GetBar(pView);
            if (!pBar || !pBar->IsShown())
                return;
            try
            {
                m_textCache.TextOf(pView->GetViewEdit()->GetDocBuffer());
            }
            catch (const std::exception&)
            {
                // The first search reads it then.
            }
        });
}

void CIncrementalSearchManager::CloseActiveBar()
{
    QM::SDK::IStandartView* pView = ActiveStandartView();
    HideBar(pView ? GetBar(pView) : nullptr);
}

bool CIncrementalSearchManager::MatchCase() const
{
    return (m_pFinder->GetFindData()->m_findOptions.m_nFlags & kMatchCase) != 0;
}

void CIncrementalSearchManager::SetSearchText(const std::wstring& sText)
{
    m_sSearchText = MatchCase() ? sText : Win::ToLowerCase(sText);
}

bool CIncrementalSearchManager::OnSearchTextChanged(const std::wstring& sText)
{
    try
    {
        if (QM::SDK::IPreferenceVariable* pMarker = m_pFinder->GetMarkerTextVariable())
            pMarker->SetString(sText);
        SetSearchText(sText);
        m_pLastView = ActiveStandartView();
        if (!m_pLastView)
            return false;
        int nStart = 0, nEnd = 0;
        EditorText::GetSelection(m_pLastView->GetViewEdit(), nStart, nEnd);
        // From the selection's start: the match there stays selected while the text grows.
        return Search(nStart, true);
    }
    catch (const std::exception&)
    {
        // A view going away meanwhile: nothing is found.
        return false;
    }
}

bool CIncrementalSearchManager::SearchAgain(bool bForward)
{
    try
    {
        m_pLastView = ActiveStandartView();
        if (!m_pLastView)
            return false;
        int nStart = 0, nEnd = 0;
        EditorText::GetSelection(m_pLastView->GetViewEdit(), nStart, nEnd);
        // On past the match selected now, or back before it.
        const bool bFound = Search(bForward ? nEnd : nStart, bForward);
        m_pLastView->GetViewEdit()->GetWnd()->HideCaret();
        return bFound;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool CIncrementalSearchManager::Search(int nFrom, bool bForward)
{
    QM::Editor::IViewEdit* pEdit = m_pLastView->GetViewEdit();
    // The search text is folded already; the matcher folds the document's characters the
    // same way (the layer's case mapping, whatever the process locale) as it compares them.
    const CMatcher matcher(m_sSearchText, MatchCase() ? kMatchCase : 0);
    const SIncrementalMatch match =
        FindIncrementally(m_textCache.TextOf(pEdit->GetDocBuffer()), matcher, nFrom, bForward);
    ShowCount(match.nIndex, match.nTotal);
    if (!match.bFound)
        return false;
    EditorText::Select(pEdit, match.nStart, match.nStart + static_cast<int>(m_sSearchText.size()), true);
    m_pApplication->RedrawAllChildren();
    pEdit->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(0);
    pEdit->GetWnd()->HideCaret();
    return true;
}

void CIncrementalSearchManager::ShowCount(int nIndex, int nTotal)
{
    if (QM::SDK::IStandartView* pView = ActiveStandartView())
        if (CISBar* pBar = GetBar(pView))
            pBar->SetCounter(nIndex, nTotal);
}

} // namespace QM::Find
