#include "Plugins/MySQL/SQLTableView.h"

#include "Interface/IBCG/IBCGControls.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IListControl.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IToolBar.h"
#include "Kit/ListCtrl.h"
#include "Kit/MDIFrameWnd.h"
#include "Kit/VirtualListCtrl.h"
#include "Plugins/MySQL/Components/MyDbDesk.h"
#include "Plugins/MySQL/Components/MySQLField.h"
#include "Plugins/MySQL/Components/SQLBase.h"
#include "Plugins/MySQL/Components/SQLTable.h"
#include "Plugins/MySQL/SQLTableDocument.h"
#include "Plugins/MySQL/ToolbarButtoms.h"
#include "Win/Gui/Clipboard.h"
#include "Win/Gui/Keys.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <iterator>

namespace DbDesk
{

namespace
{

constexpr Win::UINT kFieldImages = 1003;
constexpr int kFieldImage = 1;

struct SColumn
{
    const wchar_t* pszCaption;
    int nWidth;
};
const SColumn kColumns[] = {{L"Field Name", 200}, {L"Field Type", 130}, {L"Size", 80},
                            {L"Precision", 80},   {L"Not Null", 80},    {L"Default", 130}};
constexpr int kColumnCount = int(std::size(kColumns));

template <class TButtom>
TButtom* Make(QM::SDK::IApplication* pApplication, QM::SDK::IChildFrame* pFrame, QM::SDK::IDocument* pDocument,
              const wchar_t* pszCaption, int nBitmap)
{
    return new TButtom(pApplication, pFrame, pDocument, pszCaption, nBitmap);
}

} // namespace

CSQLTableView::CSQLTableView() = default;

CSQLTableView::~CSQLTableView()
{
    m_aFrameLinks.clear();
}

// Creation ---------------------------------------------------------------------------------------

int CSQLTableView::OnCreate()
{
    auto* pDocument = dynamic_cast<CDbDeskDocument*>(GetDocumentObject());
    m_pApplication = pDocument ? pDocument->GetApplication() : nullptr;
    NoteParentFrame();
    // The plug-in's "SQL Error" boxes belong to the main window.
    if (QM::SDK::IMainFrame* pMain = m_pApplication ? m_pApplication->GetMainFrame() : nullptr)
        if (Kit::CMDIFrameWnd* pWnd = pMain->GetFrameWnd())
            g_hMainWnd = pWnd->GetSafeHwnd();
    if (auto* pFrame = dynamic_cast<QM::SDK::IChildFrame*>(GetParentFrame()))
    {
        m_pListWnd.reset(pFrame->CreateListControl(this));
        m_pListControl = dynamic_cast<QM::SDK::IListControl*>(m_pListWnd.get());
        m_pFieldList = m_pListControl ? m_pListControl->GetListCtrl() : nullptr;
        if (m_pFieldList)
        {
            m_pFieldList->SetExtendedStyle(m_pFieldList->GetExtendedStyle() | Kit::LVS_EX_FULLROWSELECT);
            m_pFieldList->ShowWindow(Win::SW_SHOW);
            if (m_fieldImages.Create(16, 16, Win::ILC_COLORDDB | Win::ILC_MASK, 10, 10))
            {
                Win::CBitmap strip;
                if (strip.LoadBitmap(kFieldImages, L"MySQL"))
                    m_fieldImages.Add(&strip, Win::COLORREF(0));
                m_pFieldList->SetImageList(&m_fieldImages);
            }
            for (int i = 0; i < kColumnCount; ++i)
                m_pFieldList->InsertColumn(i, kColumns[i].pszCaption, kColumns[i].nWidth);
            SizeLastColumn();
            if (m_listFont.CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0, L"Arial"))
                m_pFieldList->SendMessage(Win::WM_SETFONT, reinterpret_cast<Win::WPARAM>(m_listFont.GetSafeHandle()), 0);
        }
        m_aFrameLinks.emplace_back(
            pFrame->sigToolTip.connect(boost::bind(&CSQLTableView::OnTooltipRequest, this, boost::placeholders::_1,
                                                   boost::placeholders::_2, boost::placeholders::_3)));
        m_aFrameLinks.emplace_back(pFrame->sigKeyDown.connect(
            boost::bind(&CSQLTableView::OnFrameKeyDown, this, boost::placeholders::_1, boost::placeholders::_2)));
    }
    // Without a child frame this raises the access violation the frame's absence is.
    BuildCommands();
    return 0;
}

void CSQLTableView::BuildCommands()
{
    QM::SDK::IChildFrame* pFrame = GetChildFrame();
    QM::SDK::IDocument* pDocument = GetDocument();
    m_pToolbar = pFrame->AddToolBar(kToolbarId, L"Table Toolbar");
    using namespace ButtomBitmap;
    QM::SDK::IApplication* pApp = m_pApplication;
    if (m_pToolbar)
    {
        AddTableSelector();
        const Win::RECT none{};
        m_pToolbar->AddButton(Make<CBitmapImplButtom>(pApp, pFrame, pDocument, L"New Field...", kNewField), -1, none, 0);
        m_pToolbar->InsertSeparator(-1);
        m_pToolbar->AddButton(Make<CCompeteButtom>(pApp, pFrame, pDocument, L"Compile", kCompile), -1, none, 0);
        m_pToolbar->InsertSeparator(-1);
        m_pToolbar->AddButton(Make<CRemoveButtom>(pApp, pFrame, pDocument, L"Remove", kRemove), -1, none, 0);
        m_pToolbar->InsertSeparator(-1);
        m_pToolbar->AddButton(Make<CRefreshButtom>(pApp, pFrame, pDocument, L"Refresh", kRefresh), -1, none, 0);
    }
    CreateContextMenu();
    if (!m_pContextMenu)
        return;
    boost::shared_ptr<QM::SDK::IMenuItem> pRoot = m_pContextMenu->GetItem({});
    pRoot->AddCommand(Make<CEditFieldButtom>(pApp, pFrame, pDocument, L"Edit...", kNone), -1, 0);
    pRoot->AddSeparator(-1);
    pRoot->AddCommand(Make<CBitmapImplButtom>(pApp, pFrame, pDocument, L"New Field...", kNone), -1, 0);
    pRoot->AddSeparator(-1);
    pRoot->AddCommand(Make<CCompeteButtom>(pApp, pFrame, pDocument, L"Compile", kNone), -1, 0);
    pRoot->AddSeparator(-1);
    pRoot->AddCommand(Make<CCopyFieldButtom>(pApp, pFrame, pDocument, L"Copy", kCopy), -1, 0);
    pRoot->AddSeparator(-1);
    pRoot->AddCommand(Make<CRemoveButtom>(pApp, pFrame, pDocument, L"Remove", kNone), -1, 0);
    pRoot->AddSeparator(-1);
    pRoot->AddCommand(Make<CRefreshButtom>(pApp, pFrame, pDocument, L"Refresh", kRefresh), -1, 0);
}

// Layout, keys, menu -----------------------------------------------------------------------------

void CSQLTableView::SizeLastColumn()
{
    if (!m_pFieldList || !IsWindow())
        return;
    int nOthers = 0;
    for (int i = 0; i + 1 < kColumnCount; ++i)
        nOthers += m_pFieldList->GetColumnWidth(i);
    const Win::RECT rc = GetClientRect();
    m_pFieldList->SetColumnWidth(kColumnCount - 1, std::max(kColumns[kColumnCount - 1].nWidth, int(rc.right) - nOthers));
}

void CSQLTableView::OnSize(Win::UINT nType, int cx, int cy)
{
    CSQLBaseView::OnSize(nType, cx, cy);
    if (m_pFieldList && m_pFieldList->IsWindow())
    {
        m_pFieldList->MoveWindow(Win::RECT{0, 0, cx, cy});
        SizeLastColumn();
    }
}

void CSQLTableView::OnContextMenu(Win::CWnd*, Win::POINT)
{
    // "Edit..." is the default entry.
    ShowContextMenu(0);
}

Win::LRESULT CSQLTableView::WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (message == Win::WM_NOTIFY && wParam == kListId && lParam)
    {
        const auto* pHeader = reinterpret_cast<const Kit::NMHDR*>(lParam);
        if (pHeader->code == Kit::NM_DBLCLK)
        {
            EditFocusedField();
            return 0;
        }
    }
    return CSQLBaseView::WindowProc(message, wParam, lParam);
}

void CSQLTableView::OnFrameKeyDown(Win::MSG* pMsg, int& nHandled)
{
    // Only keys meant for the list: the toolbar's selector keeps its own.
    if (!pMsg || pMsg->message != Win::WM_KEYDOWN || !IsWindow() || !IsWindowVisible() || !m_pFieldList ||
        (pMsg->hwnd != m_pFieldList->GetSafeHwnd() && pMsg->hwnd != GetSafeHwnd()))
        return;
    const bool bCtrl = (Win::GetKeyState(Win::VK_CONTROL) & 0x8000) != 0;
    const Win::UINT nKey = Win::UINT(pMsg->wParam);
    if (bCtrl && (nKey == 'C' || nKey == Win::VK_INSERT))
        CopySelection();
    else if (!bCtrl && nKey == Win::VK_DELETE)
        RemoveSelectedFields();
    else if (!bCtrl && nKey == Win::VK_RETURN)
        EditFocusedField();
    else
        return;
    nHandled = 1;
}

void CSQLTableView::OnTooltipRequest(Win::UINT nId, std::wstring& sText, int& nHandled)
{
    if (nId != kTableSelectorId || !m_pTableSelector || !m_pTableSelector->IsTextClipped())
        return;
    sText = m_pTableSelector->GetText();
    nHandled = 1;
}

void CSQLTableView::ShowView(int nShowCommand)
{
    if (nShowCommand == Win::SW_SHOW)
    {
        ShowToolbar(true);
        ResetTableSelector();
        ShowWindow(Win::SW_SHOW);
    }
    else
    {
        ShowToolbar(false);
        ShowWindow(Win::SW_HIDE);
    }
}

void CSQLTableView::Close()
{
    CSQLTableDocument* pDocument = GetTableDocument();
    if (!pDocument || !pDocument->CanClose())
        return;
    CSQLBaseView::Close();
}

// Rows -------------------------------------------------------------------------------------------

void CSQLTableView::SetRowTexts(int nRow, const CSQLField& field)
{
    m_pFieldList->SetItemText(nRow, 0, field.m_sName);
    m_pFieldList->SetItemText(nRow, 1, field.m_sType);
    m_pFieldList->SetItemText(nRow, 2, std::to_wstring(field.m_nSize));
    m_pFieldList->SetItemText(nRow, 3, std::to_wstring(field.m_nPrecision));
    m_pFieldList->SetItemText(nRow, 4, field.m_bNotNull ? L"YES" : L"NO");
    m_pFieldList->SetItemText(nRow, 5, field.m_sDefault);
}

void CSQLTableView::FillFields(CSQLTable* pTable)
{
    if (!m_pFieldList)
        return;
    m_pFieldList->DeleteAllItems();
    if (!pTable)
        return;
    for (int i = 0; i < pTable->GetStructureCount(); ++i)
    {
        const CSQLField* pField = pTable->GetStructureColumn(i);
        const int nRow = m_pFieldList->InsertItem(i, pField->m_sName, kFieldImage);
        m_pFieldList->SetItemData(nRow, Win::UINT_PTR(i));
        SetRowTexts(nRow, *pField);
    }
    if (m_pListControl)
        m_pListControl->Resort(true);
}

void CSQLTableView::AddFieldRow(const CSQLField& field)
{
    if (!m_pFieldList)
        return;
    const int nIndex = m_pFieldList->GetItemCount();
    const int nRow = m_pFieldList->InsertItem(nIndex, field.m_sName, kFieldImage);
    m_pFieldList->SetItemData(nRow, Win::UINT_PTR(nIndex));
    SetRowTexts(nRow, field);
}

int CSQLTableView::RowOfField(int nIndex) const
{
    for (int nRow = m_pFieldList->GetItemCount() - 1; nRow >= 0; --nRow)
        if (m_pFieldList->GetItemData(nRow) == Win::UINT_PTR(nIndex))
            return nRow;
    return -1;
}

void CSQLTableView::UpdateFieldRow(const CSQLField& field, int nIndex)
{
    if (!m_pFieldList)
        return;
    const int nRow = RowOfField(nIndex);
    SetRowTexts(nRow >= 0 ? nRow : nIndex, field);
}

void CSQLTableView::RemoveFieldRow(int nRow)
{
    if (!m_pFieldList || nRow < 0 || nRow >= m_pFieldList->GetItemCount())
        return;
    // The columns after the removed one move up in the column list, wherever their rows stand
    // in a sorted list.
    const Win::UINT_PTR nIndex = m_pFieldList->GetItemData(nRow);
    m_pFieldList->DeleteItem(nRow);
    for (int i = 0; i < m_pFieldList->GetItemCount(); ++i)
        if (const Win::UINT_PTR n = m_pFieldList->GetItemData(i); n > nIndex)
            m_pFieldList->SetItemData(i, n - 1);
    const int nCount = m_pFieldList->GetItemCount();
    if (nCount > 0)
        m_pFieldList->SelectItem(std::min(nRow, nCount - 1));
}

int CSQLTableView::GetFocusedField() const
{
    const int nRow = m_pFieldList ? m_pFieldList->GetSelectedItem() : -1;
    return nRow < 0 ? -1 : int(m_pFieldList->GetItemData(nRow));
}

bool CSQLTableView::HasSelectedField() const
{
    return m_pFieldList && !m_pFieldList->GetSelectedItems().empty();
}

void CSQLTableView::GetSelectedFields(std::vector<int>& aRows) const
{
    aRows.clear();
    if (!m_pFieldList)
        return;
    const std::vector<int> aSelected = m_pFieldList->GetSelectedItems();
    aRows.assign(aSelected.rbegin(), aSelected.rend());
}

std::wstring CSQLTableView::GetSelectionText() const
{
    std::wstring sText;
    if (!m_pFieldList)
        return sText;
    for (const int nRow : m_pFieldList->GetSelectedItems())
    {
        if (!sText.empty())
            sText += L"\n";
        for (int c = 0; c < kColumnCount; ++c)
        {
            if (c > 0 && !sText.empty())
                sText += L", ";
            sText += m_pFieldList->GetItemText(nRow, c);
        }
    }
    return sText;
}

void CSQLTableView::CopySelection()
{
    const std::wstring sText = GetSelectionText();
    // Nothing selected keeps what the user had on the clipboard.
    if (!sText.empty())
        Win::SetClipboardText(sText);
}

void CSQLTableView::EditFocusedField()
{
    const int nField = GetFocusedField();
    CSQLTableDocument* pDocument = GetTableDocument();
    if (nField >= 0 && pDocument)
        pDocument->EditField(nField);
}

void CSQLTableView::RemoveSelectedFields()
{
    CSQLTableDocument* pDocument = GetTableDocument();
    if (!pDocument || !m_pFieldList)
        return;
    std::vector<int> aRows;
    GetSelectedFields(aRows);
    int nSelect = aRows.empty() ? 0 : aRows.back();
    // Each removed row leaves the list at once, so that the rows of a sorted list keep naming
    // their columns for the removals after it.
    for (std::size_t i = 0; i < aRows.size(); ++i)
        if (!pDocument->RemoveField(aRows[i], i == 0, true))
        {
            nSelect = aRows[i];
            break;
        }
    FillFields(pDocument->FindTable());
    const int nCount = m_pFieldList->GetItemCount();
    if (nCount > 0)
    {
        m_pFieldList->SelectItem(std::min(nSelect, nCount - 1));
        m_pFieldList->EnsureVisible(std::min(nSelect, nCount - 1));
    }
    m_pFieldList->SetFocus();
}

} // namespace DbDesk
