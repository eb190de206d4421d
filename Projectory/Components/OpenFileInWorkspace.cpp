#include "Projectory/Components/OpenFileInWorkspace.h"

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Polyglot/Polyglot.h"
#include "Projectory/Components/Projectory.h"
#include "Win/CharType.h"
#include "Win/File.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Image.h"

namespace QM::Projectory
{

namespace
{

bool HasSeparator(const std::wstring& s)
{
    return s.find_first_of(L"/\\") != std::wstring::npos;
}

} // namespace

// COpenFileInWorkspace ------------------------------------------------------------------------

COpenFileInWorkspace::COpenFileInWorkspace(QM::SDK::IApplication* pApp)
    : QM::SDK::CEmptyCmd(L"Open File In Workspace"), m_pApp(pApp)
{
}

std::vector<QM::SDK::SHotKey> COpenFileInWorkspace::GetDefaultHotKeys()
{
    return {{'O', QM::SDK::kHotKeyShift | QM::SDK::kHotKeyAlt}, {'G', QM::SDK::kHotKeyCtrl | QM::SDK::kHotKeyAlt}};
}

void COpenFileInWorkspace::UpdateUI(Win::CCmdUI* pCmdUI)
{
    IProjectory* pProjectory = FindProjectory(m_pApp);
    if (pCmdUI)
        pCmdUI->Enable(pProjectory && pProjectory->IsOpened() ? 1 : 0);
}

void COpenFileInWorkspace::Execute(int)
{
    QM_CHECK_ALIVE(m_pApp);
    auto pComponent = std::dynamic_pointer_cast<IPMComponent>(m_pApp->GetComponent(kPMComponentName));
    IProjectory* pProjectory = pComponent ? pComponent->GetProjectory() : nullptr;
    if (!pProjectory || !pProjectory->GetProjectTree())
        return;
    COpenFileVector source;
    source.Fill(*pProjectory->GetProjectTree());
    RunQuickList(source, std::make_unique<COpenFileInWorkSpaceCtrl>(CProjectory::MainWindowOf(m_pApp), m_pApp));
}

// COpenFileVector -----------------------------------------------------------------------------

void COpenFileVector::Fill(const CProjectTree& tree)
{
    m_aItems.clear();
    tree.pre_order(
        [this](CProjectTree::sibling_iterator it)
        {
            if (it->kind != kProjectFileNode)
                return;
            const std::wstring& sPath = it->path;
            const std::size_t nSlash = sPath.find_last_of(L"/\\");
            m_aItems.push_back(Item{nSlash == std::wstring::npos ? sPath : sPath.substr(nSlash + 1), sPath, 0, 0});
        });
    SortByName();
}

// CFileWorkSpaceSpeedList ---------------------------------------------------------------------

bool CFileWorkSpaceSpeedList::IsMatch(const std::wstring& sFilter, int nIndex)
{
    const Item& lowered = m_aLowered[std::size_t(nIndex)];
    if (!HasSeparator(sFilter))
        return lowered.name.compare(0, sFilter.size(), sFilter) == 0;
    return m_aLoweredPaths[std::size_t(nIndex)].find(sFilter) != std::wstring::npos;
}

void CFileWorkSpaceSpeedList::SetItems(const std::vector<Item>& aItems)
{
    CWorkSpaceSpeedList::SetItems(aItems);
    m_aLoweredPaths.clear();
    m_aLoweredPaths.reserve(aItems.size());
    for (const Item& item : aItems)
        m_aLoweredPaths.push_back(Win::ToLowerCase(item.path));
}

std::wstring CFileWorkSpaceSpeedList::GetRowTip(int nItem) const
{
    const Item* pItem = GetShownItem(nItem);
    return pItem ? pItem->path : std::wstring();
}

std::wstring CFileWorkSpaceSpeedList::ShortenPath(const std::wstring& sPath, int nTextWidth, int nWidth)
{
    if (nTextWidth <= nWidth)
        return sPath;
    if (nWidth <= 0)
        return L"...";
    const double dRatio = double(nTextWidth) / double(nWidth);
    const long nKeep = long(double(sPath.size()) / dRatio - 3);
    if (nKeep <= 0)
        return L"...";
    return L"..." + sPath.substr(sPath.size() - std::size_t(std::min<long>(nKeep, long(sPath.size()))));
}

void CFileWorkSpaceSpeedList::DrawItem(Win::DRAWITEMSTRUCT* pDrawItem)
{
    const Item* pItem = GetShownItem(int(pDrawItem->itemID));
    Win::CDC* pDC = pDrawItem->pDC;
    if (!pItem || !pDC)
        return;
    const Win::RECT& rcRow = pDrawItem->rcItem;
    const Win::COLORREF crBack =
        Win::GetSysColor((pDrawItem->itemState & Win::ODS_SELECTED) ? Win::COLOR_BTNFACE : Win::COLOR_WINDOW);
    pDC->FillSolidRect(&rcRow, crBack);
    pDC->SetBkColor(crBack);
    pDC->SetBkMode(Win::TRANSPARENT);
    pDC->SetTextColor(Win::GetSysColor(Win::COLOR_WINDOWTEXT));

    const int nWidth0 = GetColumnWidth(0);
    if (Win::CImageList* pImages = GetImageList(); pImages && pItem->image >= 0)
        pImages->Draw(pDC, pItem->image, Win::POINT{rcRow.left, rcRow.top}, Win::ILD_TRANSPARENT);
    pDC->TextOut(rcRow.left + 18, rcRow.top, pItem->name);

    Win::RECT rcPath{nWidth0 + rcRow.left + 3, rcRow.top, 0, rcRow.bottom};
    rcPath.right = rcPath.left + GetColumnWidth(1) - 6;
    pDC->FillSolidRect(&rcPath, crBack);
    const int nTextWidth = pDC->GetTextExtent(pItem->path).cx;
    const std::wstring sShown = ShortenPath(pItem->path, nTextWidth, rcPath.right - rcPath.left);
    pDC->DrawText(sShown, &rcPath, 0);
}

// COpenFileInWorkSpaceCtrl --------------------------------------------------------------------

COpenFileInWorkSpaceCtrl::~COpenFileInWorkSpaceCtrl()
{
    if (IsWindow())
        DestroyWindow();
    for (const auto& [sName, hIcon] : m_typeIcons)
        Win::DestroyIcon(hIcon);
}

void COpenFileInWorkSpaceCtrl::SetTitle()
{
    SetWindowText(QM::Polyglot::CPolyglot::LoadStr(std::string("Open File In Workspace")));
}

void COpenFileInWorkSpaceCtrl::InsertColumns()
{
    CSpeedList* pList = GetSpeedList();
    pList->ModifyListStyle(0, Kit::LVS_OWNERDRAWFIXED);
    pList->SetExtendedStyle(pList->GetExtendedStyle() | Kit::LVS_EX_INFOTIP);
    pList->InsertColumn(0, QM::Polyglot::CPolyglot::LoadStr(std::string("File Name")));
    pList->InsertColumn(1, QM::Polyglot::CPolyglot::LoadStr(std::string("File Path")));
}

Win::HICON COpenFileInWorkSpaceCtrl::GetItemIcon(Item item)
{
    const std::size_t nDot = item.path.rfind(L'.');
    const bool bExtension = nDot != std::wstring::npos;
    const std::wstring sExtension = bExtension ? item.path.substr(nDot + 1) : std::wstring();
    if (bExtension)
        if (auto it = m_extensionIcons.find(sExtension); it != m_extensionIcons.end())
            return it->second;
    Win::HICON hIcon = Win::LoadFileIcon(item.path, 16);
    const std::wstring sType = Win::GetFileIconName(item.path);
    if (auto it = m_typeIcons.find(sType); it != m_typeIcons.end())
    {
        if (hIcon)
            Win::DestroyIcon(hIcon);
        hIcon = it->second;
    }
    else
        m_typeIcons.emplace(sType, hIcon);
    if (bExtension)
        m_extensionIcons.emplace(sExtension, hIcon);
    return hIcon;
}

std::unique_ptr<CWorkSpaceSpeedList> COpenFileInWorkSpaceCtrl::CreateSpeedList()
{
    return std::make_unique<CFileWorkSpaceSpeedList>();
}

void COpenFileInWorkSpaceCtrl::OnOK()
{
    if (const Item* pItem = GetSelectedItem())
        if (Win::FileExists(pItem->path))
            if (QM::SDK::IDocManager* pManager = m_pApp ? m_pApp->GetDocManager() : nullptr)
                if (QM::SDK::IDocument* pDocument = pManager->OpenDocument(pItem->path, nullptr, true))
                    pDocument->Activate();
    EndDialog(Win::IDOK);
}

} // namespace QM::Projectory
