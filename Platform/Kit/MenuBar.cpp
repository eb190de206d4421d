#include "Kit/MenuBar.h"

#include "Kit/KeyboardManager.h"
#include "Kit/ToolBarImages.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Mnemonic.h"
#include "Win/Gui/QtConvert.h"
#include "Win/Gui/Wnd.h"

#include <QAction>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>

#include <algorithm>
#include <utility>
#include <vector>

using namespace Win;

namespace Kit
{

namespace
{

CCommandIconLookup& IconLookup()
{
    static CCommandIconLookup lookup;
    return lookup;
}

// A command's picture: the owner's lookup when one is set, else the shared toolbar image list,
// so a menu entry shows the image its toolbar button shows.
QIcon CommandIcon(UINT nID, COLORREF crMask)
{
    if (IconLookup())
        return IconLookup()(nID);
    const CToolBarImages& images = CToolBarImages::Get();
    const int nImage = images.GetCommandImage(nID);
    if (nImage < 0)
        return {};
    const QImage image = images.GetImage(nImage, crMask);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

// The text without its mnemonic marks, for tool tips ("&&" stands for one '&').
QString PlainText(const std::wstring& sText)
{
    const std::wstring sPlain = StripMnemonics(sText);
    // A menu text may carry its own shortcut part after a tab.
    const std::size_t nTab = sPlain.find(L'\t');
    return ToQString(nTab == std::wstring::npos ? sPlain : sPlain.substr(0, nTab));
}

// A popup that shows a menu handle. It reads the handle each time it opens, so it always shows
// the model as it is then; the owner is kept by handle, as it may go first.
class CHandleMenu : public QMenu
{
public:
    CHandleMenu(HMENU hMenu, HWND hOwner, bool bOwnsHandle, QWidget* pParent, COLORREF crMask = CLR_NONE)
        : QMenu(pParent), m_hMenu(hMenu), m_hOwner(hOwner), m_bOwnsHandle(bOwnsHandle), m_crMask(crMask)
    {
        setToolTipsVisible(true);
        connect(this, &QMenu::aboutToShow, this, [this] { Refresh(); });
    }
    ~CHandleMenu() override
    {
        if (m_bOwnsHandle)
            DestroyMenu(m_hMenu);
    }
    CHandleMenu(const CHandleMenu&) = delete;
    CHandleMenu& operator=(const CHandleMenu&) = delete;

    HMENU GetHandle() const { return m_hMenu; }

    void Refresh()
    {
        // The class has no meta-object of its own, so the children are told apart by type.
        for (QMenu* pChild : findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            if (dynamic_cast<CHandleMenu*>(pChild))
                delete pChild;
        clear();
        const int nCount = GetMenuItemCount(m_hMenu);
        for (int i = 0; i < nCount; ++i)
            AddEntry(i);
    }

private:
    void AddEntry(int nPos)
    {
        const UINT nState = GetMenuState(m_hMenu, UINT(nPos), MF_BYPOSITION);
        std::wstring sText = GetMenuText(m_hMenu, UINT(nPos), MF_BYPOSITION);
        if (nState & MF_SEPARATOR)
        {
            addSeparator();
            return;
        }
        if (nState & MF_POPUP)
        {
            const HMENU hSub = GetSubMenu(m_hMenu, nPos);
            auto* pSub = new CHandleMenu(hSub, m_hOwner, false, this, m_crMask);
            pSub->setTitle(ToQString(sText));
            QAction* pAction = addMenu(pSub);
            pAction->setEnabled(hSub && !(nState & (MF_GRAYED | MF_DISABLED)));
            return;
        }
        const UINT nID = GetMenuItemID(m_hMenu, nPos);
        bool bEnabled = !(nState & (MF_GRAYED | MF_DISABLED));
        int nCheck = (nState & MF_CHECKED) ? 1 : 0;
        const SCommandState state = QueryCommandState(CWnd::FromHandle(m_hOwner), nID);
        if (state.bAnswered)
        {
            bEnabled = state.bEnabled;
            nCheck = state.nCheck;
            if (state.bTextChanged)
                sText = state.sText;
        }
        // Qt shows what follows a tab right-aligned as the shortcut, without binding the key:
        // the keyboard manager's shortcuts do that.
        const std::wstring sKey = CKeyboardManager::Get().FindShortcutText(nID);
        if (!sKey.empty() && sText.find(L'\t') == std::wstring::npos)
            sText += L'\t' + sKey;
        QAction* pAction = addAction(ToQString(sText));
        pAction->setData(nID);
        pAction->setEnabled(bEnabled);
        pAction->setCheckable(nCheck != 0);
        pAction->setChecked(nCheck != 0);
        pAction->setToolTip(PlainText(sText));
        if (nState & MF_DEFAULT)
        {
            QFont font = pAction->font();
            font.setBold(true);
            pAction->setFont(font);
        }
        pAction->setIcon(CommandIcon(nID, m_crMask));
        const HWND hOwner = m_hOwner;
        connect(pAction, &QAction::triggered, this,
                [hOwner, nID]
                {
                    if (CWnd* pOwner = CWnd::FromHandle(hOwner))
                        pOwner->SendMessage(WM_COMMAND, MAKEWPARAM(int(nID), 0), 0);
                });
    }

    HMENU m_hMenu;
    HWND m_hOwner;
    bool m_bOwnsHandle;
    COLORREF m_crMask;
};

} // namespace

void SetCommandIconLookup(CCommandIconLookup lookup)
{
    IconLookup() = std::move(lookup);
}

SCommandState QueryCommandState(CWnd* pOwner, UINT nCommandId)
{
    SCommandState state;
    if (!pOwner || !pOwner->IsWindow())
        return state;
    CCmdUI cmdUI(nCommandId);
    state.bAnswered =
        pOwner->SendMessage(WM_UPDATECOMMANDUI, 0, LPARAM(reinterpret_cast<std::intptr_t>(&cmdUI))) != 0;
    state.bEnabled = cmdUI.m_bEnabled;
    state.nCheck = cmdUI.m_nCheck;
    state.sText = cmdUI.m_sText;
    state.bTextChanged = cmdUI.m_bTextChanged;
    return state;
}

void RefreshPopup(QMenu* pMenu)
{
    if (auto* pHandleMenu = dynamic_cast<CHandleMenu*>(pMenu))
        pHandleMenu->Refresh();
}

// ---- Menu bar -------------------------------------------------------------------------------------

namespace
{

// A popup the bar no longer shows goes once control is back in the event loop: a command chosen
// in it (or in a submenu of it) runs while the popup still handles the key or click, and the
// command may change the bar's menus (a project closing its documents and opening them again
// switches between the menus of no document and of a document). Deleted at once, the popup was
// freed under its own event handler.
void RetirePopup(QPointer<CHandleMenu>& pPopup)
{
    if (pPopup)
    {
        pPopup->hide();
        pPopup->deleteLater();
    }
    pPopup = nullptr;
}

} // namespace

struct CMenuBar::SPrivate
{
    HWND hOwner = nullptr;
    QPointer<QMenuBar> pBar;
    HMENU hMenu = nullptr;
    HMENU hDefault = nullptr;
    struct SButton
    {
        HMENU hPopup = nullptr;
        std::wstring sText;
        QPointer<CHandleMenu> pPopup;
    };
    std::vector<SButton> buttons;
    // The bar's size follows its buttons: false once they change, true after AdjustLayout.
    bool bSized = false;

    void Rebuild()
    {
        if (!pBar)
            return;
        bSized = false;
        pBar->clear();
        for (SButton& button : buttons)
            pBar->addMenu(Popup(button));
    }

    // Whether the bar shows the buttons' popups, each once and in their order.
    bool ShowsButtons() const
    {
        const QList<QAction*> aActions = pBar->actions();
        if (aActions.size() != qsizetype(buttons.size()))
            return false;
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (!buttons[i].pPopup || aActions[qsizetype(i)] != buttons[i].pPopup->menuAction())
                return false;
        return true;
    }

    // The button at nAt just joined the others: only its menu goes into the bar (a program fills
    // the bar one button at a time, and each rebuild would lay out every menu again).
    void ShowInserted(std::size_t nAt)
    {
        if (!pBar)
            return;
        if (pBar->actions().size() + 1 != qsizetype(buttons.size()) ||
            (nAt + 1 < buttons.size() && !buttons[nAt + 1].pPopup))
        {
            Rebuild();
            return;
        }
        QAction* pBefore = nAt + 1 < buttons.size() ? buttons[nAt + 1].pPopup->menuAction() : nullptr;
        bSized = false;
        pBar->insertMenu(pBefore, Popup(buttons[nAt]));
    }

    CHandleMenu* Popup(SButton& button)
    {
        // Not the bar's child: a command chosen in the popup may destroy the window and its bar
        // (File > Exit), and the popup would go with them while it still handles the key or
        // click that chose the command. The bar's object retires it.
        if (!button.pPopup)
            button.pPopup = new CHandleMenu(button.hPopup, hOwner, false, nullptr);
        const QString sTitle = ToQString(button.sText);
        if (button.pPopup->title() != sTitle)
        {
            button.pPopup->setTitle(sTitle);
            bSized = false;
        }
        return button.pPopup;
    }
};

CMenuBar::CMenuBar(CWnd* pOwner) : m_p(std::make_unique<SPrivate>())
{
    m_p->hOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    // The bar exists before it is shown on a window, so programs can fill it first.
    m_p->pBar = new QMenuBar();
    m_p->pBar->setObjectName(QStringLiteral("MenuBar"));
}

CMenuBar::~CMenuBar()
{
    // A bar shown on a window belongs to it and goes with it; its popups are this object's.
    for (SPrivate::SButton& button : m_p->buttons)
        RetirePopup(button.pPopup);
    if (m_p->pBar && !m_p->pBar->parent())
        delete m_p->pBar.data();
}

bool CMenuBar::Create(QMainWindow* pMainWindow)
{
    if (!pMainWindow || !m_p->pBar)
        return false;
    pMainWindow->setMenuBar(m_p->pBar);
    return true;
}

void CMenuBar::CreateFromMenu(HMENU hMenu, bool bDefault, bool bForceUpdate)
{
    if (bDefault)
        m_p->hDefault = hMenu;
    if (hMenu == m_p->hMenu && !bForceUpdate)
        return;
    m_p->hMenu = hMenu;
    RemoveAllButtons();
    const int nCount = GetMenuItemCount(hMenu);
    for (int i = 0; i < nCount; ++i)
        if (const HMENU hSub = GetSubMenu(hMenu, i))
            InsertButton(hSub, GetMenuText(hMenu, UINT(i), MF_BYPOSITION));
}

HMENU CMenuBar::GetHMenu() const
{
    return m_p->hMenu;
}

HMENU CMenuBar::GetDefaultMenu() const
{
    return m_p->hDefault;
}

void CMenuBar::RemoveAllButtons()
{
    for (SPrivate::SButton& button : m_p->buttons)
        RetirePopup(button.pPopup);
    m_p->buttons.clear();
    m_p->Rebuild();
}

int CMenuBar::InsertButton(HMENU hPopup, const std::wstring& sText, int nPos)
{
    const int nCount = int(m_p->buttons.size());
    const int nAt = (nPos < 0 || nPos > nCount) ? nCount : nPos;
    m_p->buttons.insert(m_p->buttons.begin() + nAt, SPrivate::SButton{hPopup, sText, nullptr});
    m_p->ShowInserted(std::size_t(nAt));
    return nAt;
}

void CMenuBar::SetButtons(const std::vector<std::pair<HMENU, std::wstring>>& aButtons)
{
    std::vector<SPrivate::SButton> old = std::move(m_p->buttons);
    m_p->buttons.clear();
    for (const auto& [hPopup, sText] : aButtons)
    {
        QPointer<CHandleMenu> pPopup;
        const auto it =
            std::find_if(old.begin(), old.end(),
                         [hPopup = hPopup](const SPrivate::SButton& b) { return b.hPopup == hPopup; });
        if (it != old.end())
            pPopup = std::exchange(it->pPopup, nullptr);
        m_p->buttons.push_back(SPrivate::SButton{hPopup, sText, pPopup});
    }
    for (SPrivate::SButton& button : old)
        RetirePopup(button.pPopup);
    // The same popups in the same order (the frame sets its menu again once the components
    // have filled it): only changed texts change, and the bar keeps its layout.
    if (m_p->pBar && m_p->ShowsButtons())
    {
        for (SPrivate::SButton& button : m_p->buttons)
            m_p->Popup(button);
        return;
    }
    m_p->Rebuild();
}

int CMenuBar::GetCount() const
{
    return int(m_p->buttons.size());
}

std::wstring CMenuBar::GetButtonText(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return {};
    return m_p->buttons[std::size_t(nIndex)].sText;
}

HMENU CMenuBar::GetButtonMenu(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return nullptr;
    return m_p->buttons[std::size_t(nIndex)].hPopup;
}

QMenu* CMenuBar::GetButtonPopup(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return nullptr;
    return m_p->buttons[std::size_t(nIndex)].pPopup.data();
}

void CMenuBar::AdjustLayout()
{
    // Measuring every button again is the costly part; a bar whose buttons did not change since
    // keeps its size.
    if (m_p->pBar && !m_p->bSized)
    {
        m_p->pBar->adjustSize();
        m_p->pBar->update();
        m_p->bSized = true;
    }
}

QMenuBar* CMenuBar::GetWidget() const
{
    return m_p->pBar.data();
}

// ---- Popup menus -------------------------------------------------------------------------------------

QMenu* TrackPopupMenu(HMENU hMenu, POINT ptScreen, CWnd* pOwner, COLORREF crMask)
{
    const HMENU hCopy = CopyMenu(hMenu);
    if (!hCopy)
        return nullptr;
    QWidget* pParent = pOwner ? pOwner->GetWidget() : nullptr;
    auto* pPopup = new CHandleMenu(hCopy, pOwner ? pOwner->GetSafeHwnd() : nullptr, true, pParent, crMask);
    pPopup->setAttribute(Qt::WA_DeleteOnClose);
    pPopup->popup(ToQPoint(ptScreen));
    pPopup->setFocus(Qt::PopupFocusReason);
    return pPopup;
}

} // namespace Kit
