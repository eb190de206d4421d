#include "Kit/MDIFrameWnd.h"

#include "Kit/MDIChildWnd.h"
#include "Kit/TabGroup.h"
#include "Kit/VisualManager.h"
#include "Win/Gui/QtConvert.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <unordered_map>
#include <utility>

using namespace Win;

namespace Kit
{

namespace
{

// The document area's least height: its tab strip and a few lines, in lines of the frame's font.
constexpr int kMinDocumentLines = 8;

// A tab strip reads '&' as a mnemonic mark; document names show it as it is.
QString TabText(const std::wstring& sTitle)
{
    QString s = Win::ToQString(sTitle);
    s.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return s;
}

} // namespace

// Owns the frame's toolkit connections and filters. It lives with the frame object, not with
// its widget, so nothing reaches a frame that is being destroyed.
class CMDIFrameHub : public QObject
{
public:
    explicit CMDIFrameHub(CMDIFrameWnd* pFrame) : m_pFrame(pFrame) {}

    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::ContextMenu)
            return OnContextMenu(qobject_cast<QMainWindow*>(pObject),
                                 static_cast<QContextMenuEvent*>(pEvent));
        if (pEvent->type() != QEvent::ToolTip)
            return false;
        auto* pBar = qobject_cast<CTabStrip*>(pObject);
        if (!pBar)
            return false;
        auto* pHelp = static_cast<QHelpEvent*>(pEvent);
        const int nIndex = pBar->tabAt(pHelp->pos());
        CMDIChildWnd* pChild = m_pFrame->ChildAt(qobject_cast<CTabGroup*>(pBar->parentWidget()), nIndex);
        if (!pChild)
            return false;
        const QString sText = Win::ToQString(m_pFrame->OnTabTooltip(pChild));
        if (sText.isEmpty())
            QToolTip::hideText();
        else
        {
            // Plain text: names may hold anything that looks like markup.
            QString sHtml = sText.toHtmlEscaped();
            sHtml.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
            QToolTip::showText(pHelp->globalPos(), QStringLiteral("<qt>") + sHtml + QStringLiteral("</qt>"),
                               pBar, pBar->tabRect(nIndex));
        }
        return true;
    }

private:
    // A context menu asked for on the bar area (a toolbar, the menu bar or a docking bar's
    // caption) goes to the frame; what the windows inside a docking bar do not answer is theirs.
    bool OnContextMenu(QMainWindow* pMain, QContextMenuEvent* pEvent)
    {
        if (!pMain || !IsBarArea(pMain, pMain->childAt(pEvent->pos())))
            return false;
        if (!m_pFrame->OnBarAreaContextMenu(ToPOINT(pEvent->globalPos())))
            return false;
        pEvent->accept();
        return true;
    }
    static bool IsBarArea(const QMainWindow* pMain, QWidget* pWidget)
    {
        bool bBar = false;
        for (; pWidget && pWidget != pMain; pWidget = pWidget->parentWidget())
        {
            // Inside a docking bar's contents, even on a toolbar of its own.
            if (auto* pDock = qobject_cast<QDockWidget*>(pWidget->parentWidget()))
                if (pWidget == pDock->widget())
                    return false;
            bBar = bBar || qobject_cast<QToolBar*>(pWidget) || qobject_cast<QMenuBar*>(pWidget) ||
                   qobject_cast<QDockWidget*>(pWidget);
        }
        return bBar;
    }

    CMDIFrameWnd* m_pFrame;
};

struct CMDIFrameWnd::SPrivate
{
    std::unique_ptr<CMDIFrameHub> pHub;
    QPointer<QMainWindow> pMain;
    QPointer<QSplitter> pSplitter;
    std::vector<CTabGroup*> groups;
    std::vector<CMDIChildWnd*> children; // every child, hidden ones too, in creation order
    // The same children by their pages: with thousands of documents, finding the child of a tab
    // or of the focus among all of them on every activation cost the square of their number.
    std::unordered_map<const QWidget*, CMDIChildWnd*> byPage;
    CMDIChildWnd* pActive = nullptr;
    int nActiveGroup = 0;
    int nQuiet = 0; // while the frame rearranges tabs itself, the strips' own signals are ignored
    int nBatch = 0; // tab batches running (BeginTabBatch)
    bool bDestroying = false;
    bool bFocusHooked = false;
    Qt::WindowStates normalState;

    int IndexOf(const CTabGroup* pGroup) const
    {
        const auto it = std::find(groups.begin(), groups.end(), pGroup);
        return it == groups.end() ? -1 : int(it - groups.begin());
    }
    bool Owns(const CMDIChildWnd* pChild) const
    {
        if (!pChild)
            return false;
        const auto it = byPage.find(pChild->GetWidget());
        if (it != byPage.end() && it->second == pChild)
            return true;
        return std::find(children.begin(), children.end(), pChild) != children.end();
    }
    // The child whose page this is, if any.
    CMDIChildWnd* ChildOfPage(const QWidget* pPage) const
    {
        const auto it = byPage.find(pPage);
        if (it != byPage.end() && it->second->GetWidget() == pPage)
            return it->second;
        for (CMDIChildWnd* pChild : children)
            if (pChild->GetWidget() == pPage)
                return pChild;
        return nullptr;
    }
    void Forget(CMDIChildWnd* pChild)
    {
        std::erase(children, pChild);
        const auto it = byPage.find(pChild->GetWidget());
        if (it != byPage.end() && it->second == pChild)
            byPage.erase(it);
        else
            std::erase_if(byPage, [pChild](const auto& entry) { return entry.second == pChild; });
    }
};

namespace
{
struct SQuiet
{
    explicit SQuiet(int& n) : m_n(n) { ++m_n; }
    ~SQuiet() { --m_n; }
    SQuiet(const SQuiet&) = delete;
    SQuiet& operator=(const SQuiet&) = delete;
    int& m_n;
};
} // namespace

CMDIFrameWnd::CMDIFrameWnd() : m_p(std::make_unique<SPrivate>())
{
    m_p->pHub = std::make_unique<CMDIFrameHub>(this);
}

CMDIFrameWnd::~CMDIFrameWnd()
{
    // The children may outlive the frame object; they must not call back into it.
    m_p->bDestroying = true;
    for (CMDIChildWnd* pChild : m_p->children)
        pChild->m_pFrame = nullptr;
    m_p->children.clear();
    m_p->byPage.clear();
    m_p->pActive = nullptr;
    m_p->pHub.reset(); // drops every connection and filter before the widget goes
}

QWidget* CMDIFrameWnd::CreateWidget(QWidget* pParent)
{
    UseKitStyle();
    auto* pMain = new QMainWindow(pParent);
    pMain->setObjectName(QStringLiteral("MDIFrame"));
    auto* pSplitter = new QSplitter(Qt::Horizontal, pMain);
    pSplitter->setObjectName(QStringLiteral("MDITabGroups"));
    pSplitter->setChildrenCollapsible(false);
    // However small the frame, the documents keep their tabs and a few lines of text: the
    // docked bars give up their room first.
    const int nLine = QFontMetrics(pMain->font()).height();
    pSplitter->setMinimumHeight(kMinDocumentLines * nLine + 16);
    pMain->setCentralWidget(pSplitter);
    m_p->pMain = pMain;
    m_p->pSplitter = pSplitter;
    pMain->installEventFilter(m_p->pHub.get());
    m_p->groups.clear();
    m_p->pActive = nullptr;
    m_p->nActiveGroup = 0;
    m_p->bDestroying = false;
    NewGroup(0);
    if (!m_p->bFocusHooked)
    {
        // A click or focus change into a child's contents activates that child, as in MDI.
        QObject::connect(qApp, &QApplication::focusChanged, m_p->pHub.get(),
                         [this](QWidget*, QWidget* pNow) { OnFocusInto(pNow); });
        m_p->bFocusHooked = true;
    }
    return pMain;
}

QMainWindow* CMDIFrameWnd::GetMainWindow() const
{
    return m_p->pMain.data();
}

LRESULT CMDIFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
        // The creation text is the application's title, as a frame's resource title is.
        if (m_sAppTitle.empty())
            m_sAppTitle = GetWindowText();
        break;
    case WM_DESTROY:
        m_p->bDestroying = true;
        break;
    default:
        break;
    }
    const LRESULT lResult = CWnd::WindowProc(message, wParam, lParam);
    if (message == WM_DESTROY)
    {
        // The tab strips go with the window; no list may point at them afterwards.
        m_p->groups.clear();
        m_p->pActive = nullptr;
        m_p->nActiveGroup = 0;
    }
    return lResult;
}

// Groups -------------------------------------------------------------------------------------------

CTabGroup* CMDIFrameWnd::NewGroup(int nAt)
{
    auto* pGroup = new CTabGroup();
    pGroup->setObjectName(QStringLiteral("MDITabGroup"));
    pGroup->SetBatch(m_p->nBatch > 0);
    pGroup->tabBar()->SetCloseButtons(true);
    // The list of open documents, from a button at the end of every strip.
    auto* pList = new QToolButton(pGroup);
    pList->setObjectName(QStringLiteral("MDIWindowList"));
    pList->setArrowType(Qt::DownArrow);
    pList->setAutoRaise(true);
    pGroup->setCornerWidget(pList);
    QObject::connect(pList, &QToolButton::clicked, m_p->pHub.get(),
                     [this, pList]
                     {
                         if (!m_p->bDestroying)
                             OnWindowListRequest(
                                 Win::ToPOINT(pList->mapToGlobal(pList->rect().bottomLeft())));
                     });
    CTabStrip* pBar = pGroup->tabBar();
    pBar->setContextMenuPolicy(Qt::CustomContextMenu);
    pBar->installEventFilter(m_p->pHub.get());
    CMDIFrameHub* pHub = m_p->pHub.get();
    QObject::connect(pGroup, &CTabGroup::currentChanged, pHub,
                     [this, pGroup](int nIndex) { OnTabSelected(pGroup, nIndex); });
    QObject::connect(pGroup, &CTabGroup::tabBarClicked, pHub,
                     [this, pGroup](int nIndex) { OnTabSelected(pGroup, nIndex); });
    // The group passes its strip's close requests on only for the toolkit's own buttons.
    QObject::connect(pBar, &CTabStrip::tabCloseRequested, pHub,
                     [this, pGroup](int nIndex) { OnTabCloseButton(pGroup, nIndex); });
    QObject::connect(pBar, &QWidget::customContextMenuRequested, pHub,
                     [this, pGroup, pBar](const QPoint& pt)
                     { OnTabMenu(pGroup, pBar->tabAt(pt), Win::ToPOINT(pBar->mapToGlobal(pt))); });

    nAt = std::clamp(nAt, 0, int(m_p->groups.size()));
    m_p->groups.insert(m_p->groups.begin() + nAt, pGroup);
    m_p->pSplitter->insertWidget(nAt, pGroup);
    // Groups share the width evenly when one is added.
    const int nWidth = std::max(m_p->pSplitter->width(), 1);
    m_p->pSplitter->setSizes(QList<int>(qsizetype(m_p->groups.size()), nWidth / int(m_p->groups.size())));
    return pGroup;
}

void CMDIFrameWnd::RemoveEmptyGroups()
{
    for (std::size_t i = m_p->groups.size(); i-- > 0 && m_p->groups.size() > 1;)
    {
        CTabGroup* pGroup = m_p->groups[i];
        if (pGroup->count() != 0)
            continue;
        m_p->groups.erase(m_p->groups.begin() + std::ptrdiff_t(i));
        // Later: this may run inside one of the strip's own signals.
        pGroup->hide();
        pGroup->deleteLater();
    }
    m_p->nActiveGroup = m_p->pActive ? std::max(GroupOf(m_p->pActive), 0)
                                     : std::clamp(m_p->nActiveGroup, 0, int(m_p->groups.size()) - 1);
}

int CMDIFrameWnd::GroupCount() const
{
    return int(m_p->groups.size());
}

int CMDIFrameWnd::ActiveGroup() const
{
    return m_p->nActiveGroup;
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::ChildrenOfGroup(int nGroup) const
{
    std::vector<CMDIChildWnd*> result;
    if (nGroup < 0 || nGroup >= GroupCount())
        return result;
    const CTabGroup* pGroup = m_p->groups[std::size_t(nGroup)];
    for (int i = 0; i < pGroup->count(); ++i)
        if (CMDIChildWnd* pChild = ChildAt(pGroup, i))
            result.push_back(pChild);
    return result;
}

CMDIChildWnd* CMDIFrameWnd::ActiveOfGroup(int nGroup) const
{
    if (nGroup < 0 || nGroup >= GroupCount())
        return nullptr;
    const CTabGroup* pGroup = m_p->groups[std::size_t(nGroup)];
    return ChildAt(pGroup, pGroup->currentIndex());
}

int CMDIFrameWnd::GroupOf(const CMDIChildWnd* pChild) const
{
    if (!m_p->Owns(pChild) || pChild->m_bHidden || !pChild->GetWidget())
        return -1;
    // A group's pages are the children of its page stack (a page taken out is parked on the
    // frame), so the page's parents name its group: asking each group for the page's index
    // walked all of its pages, on every activation.
    const QWidget* pStack = pChild->GetWidget()->parentWidget();
    if (!qobject_cast<const QStackedWidget*>(pStack))
        return -1;
    const auto* pGroup = qobject_cast<const CTabGroup*>(pStack->parentWidget());
    return pGroup ? m_p->IndexOf(pGroup) : -1;
}

CMDIChildWnd* CMDIFrameWnd::ChildAt(const CTabGroup* pGroup, int nIndex) const
{
    if (!pGroup || nIndex < 0 || m_p->IndexOf(pGroup) < 0)
        return nullptr;
    const QWidget* pPage = pGroup->widget(nIndex);
    return pPage ? m_p->ChildOfPage(pPage) : nullptr;
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::GetChildFrames() const
{
    std::vector<CMDIChildWnd*> result;
    for (int g = 0; g < GroupCount(); ++g)
    {
        const auto group = ChildrenOfGroup(g);
        result.insert(result.end(), group.begin(), group.end());
    }
    return result;
}

// Children -----------------------------------------------------------------------------------------

CMDIChildWnd* CMDIFrameWnd::ActiveChild() const
{
    return m_p->pActive;
}

void CMDIFrameWnd::BeginTabBatch()
{
    if (m_p->nBatch++ == 0)
        for (CTabGroup* pGroup : m_p->groups)
            pGroup->SetBatch(true);
}

void CMDIFrameWnd::EndTabBatch()
{
    if (m_p->nBatch == 0 || --m_p->nBatch > 0)
        return;
    {
        SQuiet quiet(m_p->nQuiet);
        for (CTabGroup* pGroup : m_p->groups)
            pGroup->SetBatch(false);
        // The active child comes to the front of its group, with the keyboard.
        const int nGroup = GroupOf(m_p->pActive);
        if (nGroup < 0)
            return;
        QWidget* pWidget = m_p->pActive->GetWidget();
        m_p->groups[std::size_t(nGroup)]->setCurrentWidget(pWidget);
        QWidget* pFocus = QApplication::focusWidget();
        if (pWidget && !(pFocus && (pFocus == pWidget || pWidget->isAncestorOf(pFocus))))
            pWidget->setFocus(Qt::OtherFocusReason);
    }
}

void CMDIFrameWnd::AddTab(CMDIChildWnd* pChild, int nGroup)
{
    SQuiet quiet(m_p->nQuiet);
    nGroup = std::clamp(nGroup, 0, GroupCount() - 1);
    CTabGroup* pGroup = m_p->groups[std::size_t(nGroup)];
    pGroup->addTab(pChild->GetWidget(), TabText(pChild->GetWindowText()));
}

void CMDIFrameWnd::AttachChild(CMDIChildWnd* pChild, bool bShow)
{
    if (m_p->Owns(pChild) || !pChild->GetWidget() || m_p->groups.empty())
        return;
    m_p->children.push_back(pChild);
    m_p->byPage[pChild->GetWidget()] = pChild;
    pChild->m_bHidden = !bShow;
    if (!bShow)
    {
        pChild->GetWidget()->hide();
        return;
    }
    AddTab(pChild, m_p->nActiveGroup);
    SetActive(pChild, false);
}

void CMDIFrameWnd::TakeTab(CMDIChildWnd* pChild, bool bNotify, bool bPark)
{
    const int nGroup = GroupOf(pChild);
    if (nGroup < 0)
        return;
    CTabGroup* pGroup = m_p->groups[std::size_t(nGroup)];
    const int nIndex = pGroup->indexOf(pChild->GetWidget());
    {
        SQuiet quiet(m_p->nQuiet);
        pGroup->removeTab(nIndex);
        // Parked on the frame, out of sight, until it is shown again or destroyed. A child that
        // is being destroyed is only hidden (moving each widget of thousands closing at exit to
        // another parent cost a twentieth of the closing).
        pChild->GetWidget()->hide();
        if (bPark)
        {
            pChild->GetWidget()->setParent(m_p->pMain.data());
            pChild->GetWidget()->hide();
        }
    }
    if (m_p->pActive != pChild)
    {
        RemoveEmptyGroups();
        return;
    }
    // The next active child: the front tab of the same group, else of the group to its left.
    RemoveEmptyGroups();
    CMDIChildWnd* pNext = nullptr;
    // In a batch the strip's front tab is not the active child's: the one that takes its place
    // is, as the strip would have chosen (the tab to its right, else the one to its left).
    if (m_p->IndexOf(pGroup) >= 0)
        pNext = ChildAt(pGroup, m_p->nBatch > 0 ? std::min(nIndex, pGroup->count() - 1) : pGroup->currentIndex());
    else
        pNext = ActiveOfGroup(std::max(nGroup - 1, 0));
    if (bNotify)
        pChild->OnMDIActivate(false, pNext, pChild);
    m_p->pActive = nullptr;
    SetActive(pNext, true);
}

void CMDIFrameWnd::DetachChild(CMDIChildWnd* pChild, bool bNotify)
{
    if (!m_p->Owns(pChild))
        return;
    if (m_p->bDestroying)
    {
        // The whole frame is going: no tabs to tidy, no one to activate.
        if (m_p->pActive == pChild)
            m_p->pActive = nullptr;
        m_p->Forget(pChild);
        return;
    }
    if (!pChild->m_bHidden)
        TakeTab(pChild, bNotify, false);
    m_p->Forget(pChild);
}

bool CMDIFrameWnd::ActivateChild(CMDIChildWnd* pChild)
{
    if (!m_p->Owns(pChild) || pChild->m_bHidden || GroupOf(pChild) < 0 || m_p->bDestroying)
        return false;
    SetActive(pChild, false);
    return true;
}

namespace
{

bool TakesKeys(QWidget* pWidget, QWidget* pInside)
{
    return pWidget->isVisibleTo(pInside) && pWidget->isEnabled() && pWidget->focusPolicy() != Qt::NoFocus;
}

// The window inside pPage that had the keyboard last, if it is still there to take it.
QWidget* LastFocusIn(QWidget* pPage)
{
    QWidget* pLast = pPage->focusWidget();
    return pLast && pPage->isAncestorOf(pLast) && TakesKeys(pLast, pPage) ? pLast : nullptr;
}

// Where the keyboard goes in a pane: the window in it that had it last, the pane itself if it
// takes keys, else the first window in it that does (a pane may be a mere container).
QWidget* FocusTargetIn(QWidget* pPane)
{
    if (QWidget* pLast = LastFocusIn(pPane))
        return pLast;
    if (TakesKeys(pPane, pPane))
        return pPane;
    for (QWidget* pNext = pPane->nextInFocusChain(); pNext && pNext != pPane; pNext = pNext->nextInFocusChain())
        if (pPane->isAncestorOf(pNext) && TakesKeys(pNext, pPane))
            return pNext;
    return pPane;
}

} // namespace

void CMDIFrameWnd::SetActive(CMDIChildWnd* pNew, bool bOldGone)
{
    CMDIChildWnd* pOld = bOldGone ? nullptr : m_p->pActive;
    if (pNew)
    {
        const int nGroup = GroupOf(pNew);
        m_p->nActiveGroup = std::max(nGroup, 0);
        // In a batch the page shown changes once, at its end: each change walks every page
        // of the group (their updates, the focus chain).
        if (nGroup >= 0 && m_p->nBatch == 0)
        {
            SQuiet quiet(m_p->nQuiet);
            m_p->groups[std::size_t(nGroup)]->setCurrentWidget(pNew->GetWidget());
        }
    }
    if (pNew == pOld && !bOldGone)
        return;
    m_p->pActive = pNew;
    if (pOld)
        pOld->OnMDIActivate(false, pNew, pOld);
    // A deactivation handler may have closed the new one.
    if (pNew && m_p->pActive == pNew)
    {
        pNew->OnMDIActivate(true, pNew, pOld);
        // The keyboard follows the active document, unless it is already inside it: to the
        // document's window that had it last, else to the one the child names (its view).
        QWidget* pWidget = pNew->GetWidget();
        QWidget* pFocus = QApplication::focusWidget();
        if (m_p->nBatch == 0 && pWidget && !(pFocus && (pFocus == pWidget || pWidget->isAncestorOf(pFocus))))
        {
            SQuiet quiet(m_p->nQuiet);
            QWidget* pTarget = LastFocusIn(pWidget);
            if (!pTarget)
            {
                CWnd* pView = pNew->GetFocusWnd();
                QWidget* pPane = pView ? pView->GetWidget() : nullptr;
                pTarget = pPane && pWidget->isAncestorOf(pPane) ? FocusTargetIn(pPane) : pWidget;
            }
            pTarget->setFocus(Qt::OtherFocusReason);
        }
    }
    if (m_p->pActive != pNew)
        return;
    UpdateFrameTitle();
    UpdateFrameMenu();
    OnActiveTabChanged(pNew, pOld);
}

void CMDIFrameWnd::SetFrameMenus(Win::HMENU hDefault, Win::HMENU hDocument)
{
    m_hDefaultMenu = hDefault;
    m_hDocumentMenu = hDocument;
    UpdateFrameMenu();
}

void CMDIFrameWnd::UpdateFrameMenu()
{
    const Win::HMENU hMenu = m_p->pActive ? m_hDocumentMenu : m_hDefaultMenu;
    if (hMenu == m_hFrameMenu)
        return;
    m_hFrameMenu = hMenu;
    OnFrameMenuChanged(hMenu);
}

bool CMDIFrameWnd::ShowChild(CMDIChildWnd* pChild, bool bShow, bool bActivate)
{
    if (!m_p->Owns(pChild) || !pChild->GetWidget() || m_p->bDestroying)
        return false;
    if (bShow == !pChild->m_bHidden)
    {
        if (bShow && bActivate)
            ActivateChild(pChild);
        return true;
    }
    if (bShow)
    {
        pChild->m_bHidden = false;
        AddTab(pChild, m_p->nActiveGroup);
        if (bActivate || !m_p->pActive)
            SetActive(pChild, false);
    }
    else
    {
        TakeTab(pChild, true);
        pChild->m_bHidden = true;
    }
    return true;
}

bool CMDIFrameWnd::MoveActiveToGroup(int nTarget, bool bNewGroup)
{
    CMDIChildWnd* pChild = m_p->pActive;
    const int nGroup = GroupOf(pChild);
    if (nGroup < 0 || m_p->bDestroying)
        return false;
    CTabGroup* pFrom = m_p->groups[std::size_t(nGroup)];
    if (bNewGroup)
    {
        if (pFrom->count() < 2)
            return false;
        nTarget = nGroup + 1;
        SQuiet quiet(m_p->nQuiet);
        NewGroup(nTarget);
    }
    else if (nTarget < 0 || nTarget >= GroupCount() || nTarget == nGroup)
        return false;
    CTabGroup* pTo = m_p->groups[std::size_t(nTarget)];
    {
        SQuiet quiet(m_p->nQuiet);
        pFrom->removeTab(pFrom->indexOf(pChild->GetWidget()));
        pTo->addTab(pChild->GetWidget(), TabText(pChild->GetWindowText()));
        pTo->setCurrentWidget(pChild->GetWidget());
    }
    RemoveEmptyGroups();
    m_p->nActiveGroup = std::max(GroupOf(pChild), 0);
    if (QWidget* pWidget = pChild->GetWidget())
    {
        SQuiet quiet(m_p->nQuiet);
        pWidget->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

bool CMDIFrameWnd::NewVerticalGroup()
{
    return MoveActiveToGroup(0, true);
}

bool CMDIFrameWnd::MoveToNextGroup()
{
    return MoveActiveToGroup(GroupOf(m_p->pActive) + 1, false);
}

bool CMDIFrameWnd::MoveToPrevGroup()
{
    const int nGroup = GroupOf(m_p->pActive);
    return nGroup > 0 && MoveActiveToGroup(nGroup - 1, false);
}

// Tab-strip events ------------------------------------------------------------------------------------

void CMDIFrameWnd::OnTabSelected(CTabGroup* pGroup, int nIndex)
{
    if (m_p->nQuiet || m_p->bDestroying)
        return;
    if (CMDIChildWnd* pChild = ChildAt(pGroup, nIndex))
        ActivateChild(pChild);
}

void CMDIFrameWnd::OnTabCloseButton(CTabGroup* pGroup, int nIndex)
{
    if (m_p->bDestroying)
        return;
    CMDIChildWnd* pChild = ChildAt(pGroup, nIndex);
    if (!pChild || !OnTabCloseRequest(pChild))
        return;
    // The child decides: its WM_CLOSE handler may keep it open.
    pChild->SendMessage(WM_CLOSE, 0, 0);
}

void CMDIFrameWnd::OnTabMenu(CTabGroup* pGroup, int nIndex, POINT ptScreen)
{
    if (m_p->bDestroying)
        return;
    CMDIChildWnd* pChild = ChildAt(pGroup, nIndex);
    if (!pChild)
        return;
    ActivateChild(pChild);
    if (m_p->Owns(pChild))
        OnTabContextMenu(pChild, ptScreen);
}

void CMDIFrameWnd::OnFocusInto(QWidget* pWidget)
{
    if (m_p->nQuiet || m_p->bDestroying || !pWidget)
        return;
    // The page the focus is in: the widget itself or one of its parents in the same window.
    for (QWidget* pPage = pWidget; pPage; pPage = pPage->isWindow() ? nullptr : pPage->parentWidget())
    {
        const auto it = m_p->byPage.find(pPage);
        if (it == m_p->byPage.end())
            continue;
        CMDIChildWnd* pChild = it->second;
        if (pChild->m_bHidden || pChild->GetWidget() != pPage)
            continue;
        if (pChild != m_p->pActive)
            ActivateChild(pChild);
        return;
    }
}

std::wstring CMDIFrameWnd::OnTabTooltip(CMDIChildWnd* pChild)
{
    return pChild ? pChild->GetWindowText() : std::wstring();
}

void CMDIFrameWnd::OnChildTitleChanged(CMDIChildWnd* pChild)
{
    if (m_p->bDestroying)
        return;
    const int nGroup = GroupOf(pChild);
    if (nGroup >= 0)
    {
        CTabGroup* pGroup = m_p->groups[std::size_t(nGroup)];
        pGroup->setTabText(pGroup->indexOf(pChild->GetWidget()), TabText(pChild->GetWindowText()));
    }
    if (pChild == m_p->pActive)
        UpdateFrameTitle();
}

// Full screen and title ----------------------------------------------------------------------------------

void CMDIFrameWnd::SetFullScreen(bool bOn)
{
    QMainWindow* pMain = m_p->pMain.data();
    if (!pMain || bOn == IsFullScreen())
        return;
    if (bOn)
    {
        m_p->normalState = pMain->windowState();
        pMain->setWindowState(m_p->normalState | Qt::WindowFullScreen);
    }
    else
        pMain->setWindowState(m_p->normalState & ~Qt::WindowFullScreen);
}

bool CMDIFrameWnd::IsFullScreen() const
{
    const QMainWindow* pMain = m_p->pMain.data();
    return pMain && (pMain->windowState() & Qt::WindowFullScreen);
}

std::wstring CMDIFrameWnd::ComposeTitle(const std::wstring& sDocument, const std::wstring& sAppTitle)
{
    if (sDocument.empty())
        return sAppTitle;
    if (sAppTitle.empty())
        return sDocument;
    return sDocument + L" - " + sAppTitle;
}

void CMDIFrameWnd::SetAppTitle(const std::wstring& sAppTitle)
{
    m_sAppTitle = sAppTitle;
    UpdateFrameTitle();
}

void CMDIFrameWnd::UpdateFrameTitle()
{
    if (!IsWindow() || m_p->bDestroying)
        return;
    const std::wstring sDocument = m_p->pActive ? m_p->pActive->GetWindowText() : std::wstring();
    const std::wstring sTitle = ComposeTitle(sDocument, m_sAppTitle);
    if (sTitle != GetWindowText())
        SetWindowText(sTitle);
}

} // namespace Kit
