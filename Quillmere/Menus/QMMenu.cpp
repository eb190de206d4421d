#include "Quillmere/Menus/QMMenu.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Kit/MenuBar.h"
#include "Polyglot/Polyglot.h"

using QM::Polyglot::CPolyglot;
using QM::SDK::CMenuException;
using QM::SDK::ICommand;
using QM::SDK::IMenuItem;
using namespace Win;

namespace
{

// Windows' rule for an insertion position: -1 (and anything past the end) appends.
UINT Position(int nPosition)
{
    return UINT(nPosition);
}

} // namespace

// ---- Items over popups ----------------------------------------------------------------------------------

CMenuItem::CMenuItem(HMENU hMenu, QM::SDK::ICommandsStorage* pStorage) : m_hMenu(hMenu), m_pStorage(pStorage)
{
}

std::wstring CMenuItem::TakeCaption(ICommand* pCaption)
{
    QM_CHECK_ALIVE(pCaption);
    const std::wstring sCaption = pCaption->GetCaption();
    QM::Base::SafeRelease(pCaption);
    return sCaption;
}

void CMenuItem::InsertCommand(HMENU hMenu, QM::SDK::ICommandsStorage* pStorage, ICommand*& pCmd, int nPosition)
{
    QM_CHECK_ALIVE(pStorage);
    const int nId = pStorage->AddCommand(pCmd, 0).m_nId; // pCmd may now be the registered one
    if (!InsertMenu(hMenu, Position(nPosition), MF_BYPOSITION | MF_STRING, UINT_PTR(nId),
                    CPolyglot::LoadStr(pCmd->GetCaption())))
        throw CMenuException(L"Cant't Insert Menu Item!!!", __FILE__, __LINE__);
}

HMENU CMenuItem::InsertPopup(HMENU hMenu, const std::wstring& sCaption, int nPosition)
{
    const HMENU hPopup = CreatePopupMenu();
    if (!InsertMenu(hMenu, Position(nPosition), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(hPopup),
                    CPolyglot::LoadStr(sCaption)))
    {
        DestroyMenu(hPopup);
        throw CMenuException(L"Cant't Insert Popup Menu!!!", __FILE__, __LINE__);
    }
    return hPopup;
}

void CMenuItem::InsertSeparator(HMENU hMenu, int nPosition)
{
    if (!InsertMenu(hMenu, Position(nPosition), MF_BYPOSITION | MF_SEPARATOR, 0, L""))
        throw CMenuException(L"Cant't Insert Menu Item!!!", __FILE__, __LINE__);
}

std::wstring CMenuItem::EntryText(HMENU hMenu, int nPos)
{
    wchar_t szText[255];
    GetMenuString(hMenu, UINT(nPos), szText, 255, MF_BYPOSITION);
    return szText;
}

void CMenuItem::RemoveByCaption(HMENU hMenu, const std::wstring& sCaption)
{
    const std::wstring sText = CPolyglot::LoadStr(sCaption);
    const int nCount = GetMenuItemCount(hMenu);
    for (int i = 0; i < nCount; ++i)
    {
        if (EntryText(hMenu, i) != sText)
            continue;
        if (!DeleteMenu(hMenu, UINT(i), MF_BYPOSITION))
            throw CMenuException(L"Cant't Delete Menu Item!!!", __FILE__, __LINE__);
        return;
    }
    throw CMenuException(L"Invalid Menu Name!!!", __FILE__, __LINE__);
}

void CMenuItem::RemoveEvery(HMENU hMenu)
{
    const int nCount = GetMenuItemCount(hMenu);
    for (int i = 0; i < nCount; ++i)
        if (!DeleteMenu(hMenu, 0, MF_BYPOSITION))
            throw CMenuException(L"Cant't Delete Menu Item!!!", __FILE__, __LINE__);
}

void CMenuItem::AddCommand(ICommand* pCmd, int nPosition, int)
{
    InsertCommand(m_hMenu, m_pStorage, pCmd, nPosition);
}

boost::shared_ptr<IMenuItem> CMenuItem::AddSubMenu(ICommand* pCaption, int nPosition)
{
    const HMENU hPopup = InsertPopup(m_hMenu, TakeCaption(pCaption), nPosition);
    return boost::shared_ptr<IMenuItem>(new CMenuItem(hPopup, m_pStorage));
}

void CMenuItem::AddSeparator(int nPosition)
{
    InsertSeparator(m_hMenu, nPosition);
}

void CMenuItem::RemoveItem(const std::wstring& sCaption)
{
    RemoveByCaption(m_hMenu, sCaption);
}

void CMenuItem::RemoveAll()
{
    RemoveEvery(m_hMenu);
}

int CMenuItem::GetItemCount()
{
    return GetMenuItemCount(m_hMenu);
}

CMFMenuItem::CMFMenuItem(HMENU hDefault, HMENU hDocument, QM::SDK::ICommandsStorage* pStorage)
    : CMenuItem(hDefault, pStorage), m_hDocument(hDocument)
{
}

void CMFMenuItem::AddCommand(ICommand* pCmd, int nPosition, int)
{
    // The second registration finds the command held since the first and gives its identifier.
    InsertCommand(m_hMenu, m_pStorage, pCmd, nPosition);
    InsertCommand(m_hDocument, m_pStorage, pCmd, nPosition);
}

boost::shared_ptr<IMenuItem> CMFMenuItem::AddSubMenu(ICommand* pCaption, int nPosition)
{
    const std::wstring sCaption = TakeCaption(pCaption);
    const HMENU hDefault = InsertPopup(m_hMenu, sCaption, nPosition);
    const HMENU hDocument = InsertPopup(m_hDocument, sCaption, nPosition);
    return boost::shared_ptr<IMenuItem>(new CMFMenuItem(hDefault, hDocument, m_pStorage));
}

void CMFMenuItem::AddSeparator(int nPosition)
{
    InsertSeparator(m_hMenu, nPosition);
    InsertSeparator(m_hDocument, nPosition);
}

void CMFMenuItem::RemoveItem(const std::wstring& sCaption)
{
    RemoveByCaption(m_hDocument, sCaption);
    RemoveByCaption(m_hMenu, sCaption);
}

void CMFMenuItem::RemoveAll()
{
    RemoveEvery(m_hDocument);
    RemoveEvery(m_hMenu);
}

// ---- The main menu ---------------------------------------------------------------------------------------

CQMMenu::SRecord::SRecord(const std::wstring& sName_, int nPos_)
    : hMenu(CreateMenu()), sName(sName_), nPos(nPos_)
{
}

CQMMenu::SRecord::~SRecord()
{
    DestroyMenu(hMenu);
}

CQMMenu::CQMMenu(QM::SDK::ICommandsStorage* pStorage, Kit::CMenuBar* pMenuBar)
    : m_pStorage(pStorage), m_pMenuBar(pMenuBar)
{
}

CQMMenu::~CQMMenu()
{
    // The bar's buttons point at the popups that go with the records.
    if (m_pMenuBar)
        m_pMenuBar->RemoveAllButtons();
}

void CQMMenu::SetRootItem(const boost::shared_ptr<CQMMenu>& pSelf)
{
    m_pSelf = pSelf;
}

HMENU CQMMenu::Find(const CList& list, const std::list<std::wstring>& path)
{
    const HMENU hMenu = TryFind(list, path);
    if (!hMenu)
        throw CMenuException(L"Invalid Menu Path!!!", __FILE__, __LINE__);
    return hMenu;
}

HMENU CQMMenu::TryFind(const CList& list, const std::list<std::wstring>& path)
{
    QM_CHECK_MSG(!path.empty(), L"!vPath.empty()");
    const auto itRecord =
        std::find_if(list.begin(), list.end(),
                     [&](const std::unique_ptr<SRecord>& pRecord)
                     {
                         return pRecord->sName == path.front(); // the untranslated name, exactly
                     });
    if (itRecord == list.end())
        return nullptr;
    HMENU hMenu = (*itRecord)->hMenu;
    for (auto it = std::next(path.begin()); it != path.end(); ++it)
    {
        const std::wstring sText = CPolyglot::LoadStr(*it);
        HMENU hFound = nullptr;
        const int nCount = GetMenuItemCount(hMenu);
        for (int i = 0; i < nCount && !hFound; ++i)
            if (CMenuItem::EntryText(hMenu, i) == sText)
                hFound = GetSubMenu(hMenu, i);
        if (!hFound)
            return nullptr;
        hMenu = hFound;
    }
    return hMenu;
}

boost::shared_ptr<IMenuItem> CQMMenu::GetItem(std::list<std::wstring> path)
{
    if (path.empty())
    {
        if (boost::shared_ptr<CQMMenu> pSelf = m_pSelf.lock())
            return boost::shared_ptr<IMenuItem>(pSelf, static_cast<IMenuItem*>(this));
        // A menu no shared pointer holds: the root is handed out without ownership.
        return boost::shared_ptr<IMenuItem>(static_cast<IMenuItem*>(this), [](IMenuItem*) {});
    }
    const HMENU hDocument = Find(m_documentList, path);
    if (m_nFillMode == kModeDocument)
        return boost::shared_ptr<IMenuItem>(new CMenuItem(hDocument, m_pStorage));
    const HMENU hDefault = Find(m_defaultList, path);
    return boost::shared_ptr<IMenuItem>(new CMFMenuItem(hDefault, hDocument, m_pStorage));
}

HMENU CQMMenu::Insert(CList& list, const std::wstring& sName, int nPos)
{
    auto pRecord = std::make_unique<SRecord>(sName, nPos);
    const HMENU hMenu = pRecord->hMenu;
    // A position means "before the popup now at that index"; -1 on a non-empty list is not
    // greater than any index and so puts the popup first.
    if (!list.empty() && nPos <= list.back()->nPos)
    {
        const auto it = std::find_if(list.begin(), list.end(),
                                     [&](const std::unique_ptr<SRecord>& p) { return p->nPos >= nPos; });
        list.insert(it, std::move(pRecord));
    }
    else
        list.push_back(std::move(pRecord));
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i]->nPos = int(i);
    return hMenu;
}

boost::shared_ptr<IMenuItem> CQMMenu::AddSubMenu(ICommand* pCaption, int nPosition)
{
    const std::wstring sCaption = CMenuItem::TakeCaption(pCaption);
    // A popup of that name already there is the one to fill (asked without an exception: every
    // component adds its popups this way at start).
    if (TryFind(m_documentList, {sCaption}) &&
        (m_nFillMode == kModeDocument || TryFind(m_defaultList, {sCaption})))
        return GetItem({sCaption});
    const HMENU hDocument = Insert(m_documentList, sCaption, nPosition);
    if (m_nFillMode == kModeDocument)
        return boost::shared_ptr<IMenuItem>(new CMenuItem(hDocument, m_pStorage));
    const HMENU hDefault = Insert(m_defaultList, sCaption, nPosition);
    return boost::shared_ptr<IMenuItem>(new CMFMenuItem(hDefault, hDocument, m_pStorage));
}

void CQMMenu::SelectMenu(HMENU hMenu, bool bForce)
{
    if (!m_hFirstMenu)
        m_hFirstMenu = hMenu;
    m_pCurrentList = hMenu == m_hFirstMenu ? &m_defaultList : &m_documentList;
    if (!bForce && m_hCurrentMenu && m_hCurrentMenu == hMenu)
        return;
    m_hCurrentMenu = hMenu;
    if (bForce && hMenu && m_pMenuBar)
        m_pMenuBar->CreateFromMenu(hMenu, false, false);
    Rebuild();
}

void CQMMenu::Rebuild()
{
    if (!m_pMenuBar)
        return;
    // Each entry goes in at its position among those before it, as when they were added.
    std::vector<std::pair<HMENU, std::wstring>> aButtons;
    for (const std::unique_ptr<SRecord>& pRecord : *m_pCurrentList)
    {
        const int nCount = int(aButtons.size());
        const int nAt = pRecord->nPos < 0 || pRecord->nPos > nCount ? nCount : pRecord->nPos;
        aButtons.insert(aButtons.begin() + nAt, {pRecord->hMenu, CPolyglot::LoadStr(pRecord->sName)});
    }
    m_pMenuBar->SetButtons(aButtons);
    m_pMenuBar->AdjustLayout();
}

int CQMMenu::GetItemCount()
{
    return m_hCurrentMenu ? GetMenuItemCount(m_hCurrentMenu) : -1;
}

// Top-level entries of the bar are always popups.
void CQMMenu::AddCommand(ICommand*, int, int)
{
    throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
}
void CQMMenu::AddSeparator(int)
{
    throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
}
void CQMMenu::RemoveItem(const std::wstring&)
{
    throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
}
void CQMMenu::RemoveAll()
{
    throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
}
