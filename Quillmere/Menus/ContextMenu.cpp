#include "Quillmere/Menus/ContextMenu.h"

#include "Interface/Base/Check.h"
#include "Kit/MenuBar.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/Menus/QMMenu.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Menu.h"

#include <algorithm>

using QM::Polyglot::CPolyglot;
using QM::SDK::CMenuException;
using QM::SDK::ICommand;
using QM::SDK::IMenuItem;
using namespace Win;

// ---- Items ---------------------------------------------------------------------------------------------

CContextMenuItem::CContextMenuItem(QM::SDK::ICommandsStorage* pStorage, const std::wstring& sCaption,
                                   const QM::SDK::SCommandRecord& record)
    : m_pStorage(pStorage), m_record(record), m_sCaption(sCaption)
{
    QM_CHECK_ALIVE(pStorage);
}

void CContextMenuItem::CheckPosition(int nPos) const
{
    if (!((nPos == -1) || ((0 <= nPos) && (nPos < (int)m_aSubItems.size()))))
        throw QM::Base::CWorkError(
            std::string("(nPos == -1) || ((0 <= nPos) && (nPos < (int) m_aSubItems.size()))"), __LINE__,
            __FILE__);
}

bool CContextMenuItem::HasCaption(const std::wstring& sCaption) const
{
    return std::any_of(m_aSubItems.begin(), m_aSubItems.end(),
                       [&](const boost::shared_ptr<CContextMenuItem>& p)
                       { return p->m_sCaption == sCaption; });
}

void CContextMenuItem::Insert(boost::shared_ptr<CContextMenuItem> pChild, int nPosition)
{
    if (nPosition < 0 || nPosition >= int(m_aSubItems.size()))
        m_aSubItems.push_back(std::move(pChild));
    else
        m_aSubItems.insert(m_aSubItems.begin() + nPosition, std::move(pChild));
}

void CContextMenuItem::AddCommand(ICommand* pCmd, int nPosition, int)
{
    CheckPosition(nPosition);
    const QM::SDK::SCommandRecord record = m_pStorage->AddCommand(pCmd, 0);
    const std::wstring sCaption = pCmd->GetCaption();
    if (HasCaption(sCaption))
        throw CMenuException(L"Cant't Insert Menu Item!!!", __FILE__, __LINE__);
    Insert(boost::shared_ptr<CContextMenuItem>(new CContextMenuItem(m_pStorage, sCaption, record)),
           nPosition);
}

boost::shared_ptr<IMenuItem> CContextMenuItem::AddSubMenu(ICommand* pCaption, int nPosition)
{
    // The menu takes the caption command over whatever becomes of the call.
    const std::wstring sCaption = CMenuItem::TakeCaption(pCaption);
    CheckPosition(nPosition);
    if (HasCaption(sCaption))
        throw CMenuException(L"Cant't Insert Menu Item!!!", __FILE__, __LINE__);
    boost::shared_ptr<CContextMenuItem> pChild(new CContextMenuItem(m_pStorage, sCaption));
    Insert(pChild, nPosition);
    return pChild;
}

void CContextMenuItem::AddSeparator(int nPosition)
{
    CheckPosition(nPosition);
    Insert(boost::shared_ptr<CContextMenuItem>(new CContextMenuItem(m_pStorage, L"")), nPosition);
}

void CContextMenuItem::BuildInto(HMENU hMenu) const
{
    for (std::size_t i = 0; i < m_aSubItems.size(); ++i)
    {
        const CContextMenuItem& child = *m_aSubItems[i];
        const UINT nPos = UINT(i);
        if (child.m_aSubItems.empty())
        {
            // Separators, and sub-menus that never got an entry, have no identifier.
            const bool bInserted =
                child.m_record.m_nId == 0
                    ? InsertMenu(hMenu, nPos, MF_BYPOSITION | MF_SEPARATOR, 0, L"")
                    : InsertMenu(hMenu, nPos, MF_BYPOSITION | MF_STRING, UINT_PTR(child.m_record.m_nId),
                                 CPolyglot::LoadStr(child.m_sCaption));
            if (!bInserted)
                throw CMenuException(L"Cant't Insert Menu Item!!!", __FILE__, __LINE__);
            continue;
        }
        const HMENU hPopup = CreatePopupMenu();
        if (!InsertMenu(hMenu, nPos, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(hPopup),
                        CPolyglot::LoadStr(child.m_sCaption)))
        {
            DestroyMenu(hPopup);
            throw CMenuException(L"Cant't Insert Popup Menu!!!", __FILE__, __LINE__);
        }
        child.BuildInto(hPopup);
    }
}

void CTemporaryContextMenuItem::AddCommand(ICommand* pCmd, int nPosition, int)
{
    CheckPosition(nPosition);
    const QM::SDK::SCommandRecord record = m_pStorage->AddCommandNoImage(pCmd);
    Insert(boost::shared_ptr<CContextMenuItem>(new CContextMenuItem(m_pStorage, pCmd->GetCaption(), record)),
           nPosition);
}

void CTemporaryContextMenuItem::RemoveAll()
{
    m_pStorage->ReleaseAll();
    m_aSubItems.clear();
}

// ---- Menus ---------------------------------------------------------------------------------------------

CContextMenu::CContextMenu(QM::SDK::ICommandsStorage* pStorage)
    : CContextMenu(pStorage, boost::shared_ptr<CContextMenuItem>(new CContextMenuItem(pStorage, L"")))
{
}

CContextMenu::CContextMenu(QM::SDK::ICommandsStorage* pStorage, boost::shared_ptr<CContextMenuItem> pRoot)
    : m_pStorage(pStorage), m_pRoot(std::move(pRoot))
{
}

CTemporaryContextMenu::CTemporaryContextMenu(QM::SDK::ICommandsStorage* pStorage)
    : CContextMenu(pStorage,
                   boost::shared_ptr<CContextMenuItem>(new CTemporaryContextMenuItem(pStorage, L"")))
{
}

boost::shared_ptr<IMenuItem> CContextMenu::GetItem(std::list<std::wstring> path)
{
    if (!path.empty())
        throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
    return m_pRoot;
}

HMENU CContextMenu::BuildWithDefault(int nDefaultItem)
{
    const HMENU hMenu = CreateMenu();
    try
    {
        m_pRoot->BuildInto(hMenu);
    }
    catch (...)
    {
        DestroyMenu(hMenu);
        throw;
    }
    if (nDefaultItem != -1)
        SetMenuDefaultItem(hMenu, UINT(nDefaultItem), 1);
    return hMenu;
}

void CContextMenu::Show(int x, int y, int nDefaultItem, COLORREF crMask)
{
    const HMENU hMenu = BuildWithDefault(nDefaultItem);
    // Pixels of the mask colour in the command images become transparent; -1 leaves them.
    CWnd* pOwner = CApp::Get() ? CApp::Get()->GetMainWnd() : nullptr;
    Kit::TrackPopupMenu(hMenu, POINT{x, y}, pOwner, crMask);
    DestroyMenu(hMenu); // the popup keeps its own copy
}

// ---- Manager --------------------------------------------------------------------------------------------

CContextMenuManager::CContextMenuManager(QM::SDK::ICommandsStorage* pStorage) : m_pStorage(pStorage)
{
    QM_CHECK_ALIVE(pStorage);
}

CContextMenuManager::~CContextMenuManager()
{
    for (QM::SDK::IContextMenu* pMenu : m_menus)
        if (QM::Base::IsAlive(pMenu))
            delete pMenu;
}

QM::SDK::IContextMenu* CContextMenuManager::CreateContextMenu(int nTemporary)
{
    QM::SDK::IContextMenu* pMenu = nTemporary
                                       ? new CTemporaryContextMenu(m_pStorage)
                                       : static_cast<QM::SDK::IContextMenu*>(new CContextMenu(m_pStorage));
    m_menus.push_back(pMenu);
    return pMenu;
}

void CContextMenuManager::ReleaseContextMenu(QM::SDK::IContextMenu* pMenu)
{
    // Only menus of this manager are destroyed: anything else would be freed by someone else
    // too, or was never made with new.
    const std::size_t nRemoved = m_menus.remove(pMenu);
    if (pMenu && nRemoved && QM::Base::IsAlive(pMenu))
        delete pMenu;
}
