#include "Inspecta/Components/CAErrorsBar.h"

#include "Inspecta/Components/CAComponent.h"
#include "Inspecta/Components/CAErrorsManager.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IView.h"
#include "Lib/viewcells/ViewCells.h"
#include "Polyglot/Polyglot.h"
#include "Win/CodePage.h"

#include <boost/bind/bind.hpp>

#include <cwchar>
#include <exception>

namespace QM::Inspecta
{

namespace
{

using QM::Polyglot::CPolyglot;

constexpr int kTypeColumn = 0;
constexpr int kFileColumn = 1;
constexpr int kDescriptionColumn = 2;
constexpr int kTypeWidth = 50;
constexpr int kSavedWidths = 10;

SCAErrorRow* RowOf(Win::UINT_PTR nData)
{
    return reinterpret_cast<SCAErrorRow*>(nData);
}

// -1, 0, 1 as a is before, level with or after b.
template <class T> int Compare(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int ComparePosition(const SCAErrorRow& a, const SCAErrorRow& b)
{
    if (const int n = Compare(a.nStartLine, b.nStartLine))
        return n;
    return Compare(a.nStartColumn, b.nStartColumn);
}

int CompareFile(const SCAErrorRow& a, const SCAErrorRow& b)
{
    return Compare(a.sFileKey, b.sFileKey);
}

// Whether a goes before b in the mode.
bool Before(int nMode, const SCAErrorRow& a, const SCAErrorRow& b)
{
    int n = 0;
    switch (nMode)
    {
    case 0:
    case 1:
        n = Compare(a.nKind, b.nKind);
        if (nMode == 1)
            n = -n;
        if (!n)
            n = CompareFile(a, b);
        if (!n)
            n = ComparePosition(a, b);
        break;
    case 2:
        n = CompareFile(a, b);
        if (!n)
            n = ComparePosition(a, b);
        break;
    case 3:
        n = -CompareFile(a, b);
        if (!n)
            n = -ComparePosition(a, b);
        break;
    case 4:
        n = Compare(a.nCode, b.nCode);
        break;
    case 5:
        n = -Compare(a.nCode, b.nCode);
        break;
    default:
        break;
    }
    return n < 0;
}

} // namespace

CCAErrorsBar::CCAErrorsBar(QM::SDK::IApplication* pApp, CCAComponent* pComponent, CCAErrorsManager* pManager)
    : m_pManager(pManager), m_pApp(pApp), m_pComponent(pComponent)
{
    using namespace boost::placeholders;
    if (m_pManager)
    {
        m_pManager->sigErrorsAdded.connect(boost::bind(&CCAErrorsBar::OnErrorsAdded, this, _1, _2));
        m_pManager->sigErrorsRemoved.connect(boost::bind(&CCAErrorsBar::OnErrorsRemoved, this, _1));
    }
}

CCAErrorsBar::~CCAErrorsBar()
{
    if (IsWindow())
        DestroyWindow();
}

void CCAErrorsBar::Release()
{
    if (IsWindow())
        DestroyWindow();
}

Win::BOOL CCAErrorsBar::Create(Win::CWnd* pParent)
{
    if (!CreateList(pParent, 0, Win::RECT{},
                    Win::WS_CHILD | Win::WS_VISIBLE | Kit::LVS_REPORT | Kit::LVS_SHOWSELALWAYS))
        return 0;
    InsertColumn(kTypeColumn, CPolyglot::LoadStr(std::wstring(L"Type")), 0);
    InsertColumn(kFileColumn, CPolyglot::LoadStr(std::wstring(L"File")), 0);
    InsertColumn(kDescriptionColumn, CPolyglot::LoadStr(std::wstring(L"Description")), 0);
    ReadColumnWidths();
    if (m_aColumnWidths.empty())
    {
        SetColumnWidth(kTypeColumn, kTypeWidth);
        SetColumnWidth(kFileColumn, 0);
        SetColumnWidth(kDescriptionColumn, 0);
    }
    else
        for (std::size_t i = 0; i < m_aColumnWidths.size() && int(i) < GetColumnCount(); ++i)
            SetColumnWidth(int(i), m_aColumnWidths[i] & 0xFFFF);
    SetExtendedStyle(Kit::LVS_EX_ONECLICKACTIVATE | Kit::LVS_EX_FULLROWSELECT | Kit::LVS_EX_GRIDLINES);
    m_sErrorText = CPolyglot::LoadStr(std::wstring(L"Error"));
    m_sWarningText = CPolyglot::LoadStr(std::wstring(L"Warning"));
    if (m_pManager)
        m_pManager->AttachWindow(GetSafeHwnd());
    return 1;
}

void CCAErrorsBar::ReadColumnWidths()
{
    m_aColumnWidths.clear();
    QM::SDK::IQMRegistryManager* pStore = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    // The store makes a key it is asked to read: a missing one is left missing.
    if (!pStore || !pStore->KeyExists(L"CAEBCTRL"))
        return;
    for (int i = 0; i < kSavedWidths; ++i)
    {
        const std::wstring sValue = pStore->ReadString(L"CAEBCTRL", L"column" + std::to_wstring(i));
        if (sValue.empty())
            break;
        wchar_t* pEnd = nullptr;
        const long nWidth = std::wcstol(sValue.c_str(), &pEnd, 10);
        // A value that is no number ends the list as a missing one does.
        if (pEnd == sValue.c_str())
            break;
        m_aColumnWidths.push_back(int(nWidth));
    }
}

void CCAErrorsBar::Move(int nLeft, int nTop, int nRight, int nBottom)
{
    MoveWindow(Win::RECT{nLeft, nTop, nRight, nBottom}, true);
    const int nHalf = (nRight - nLeft) / 2;
    SetColumnWidth(kTypeColumn, kTypeWidth);
    SetColumnWidth(kFileColumn, nHalf);
    SetColumnWidth(kDescriptionColumn, nHalf);
}

const SCAErrorRow* CCAErrorsBar::GetRow(int nItem) const
{
    return RowOf(GetItemData(nItem));
}

int CCAErrorsBar::FirstSelected() const
{
    // The first in the list's order, not the one selected first.
    const std::vector<int> aSelected = GetSelectedItems();
    return aSelected.empty() ? -1 : aSelected.front();
}

void CCAErrorsBar::FreeRow(int nItem)
{
    delete RowOf(GetItemData(nItem));
    SetItemData(nItem, 0);
}

void CCAErrorsBar::OnErrorsAdded(const std::wstring& sFile, const std::vector<SCAError>& aErrors)
{
    if (aErrors.empty() || !IsWindow())
        return;
    // One conversion for the batch: all its rows share the file.
    const std::string sKey = Win::WideToMultiByte(Win::CP_UTF16BE, sFile);
    SetRedraw(false);
    // The rows there are in order: the batch is sorted by itself and merged in.
    const int nFirstNew = GetItemCount();
    for (const SCAError& error : aErrors)
    {
        const int nItem = InsertItem(GetItemCount(), error.nKind == 1 ? m_sErrorText : m_sWarningText);
        auto* pRow =
            new SCAErrorRow{error.nKind,      error.nCode,      sFile,         sKey, error.nStartColumn,
                            error.nStartLine, error.nEndColumn, error.nEndLine};
        SetItemData(nItem, reinterpret_cast<Win::UINT_PTR>(pRow));
        SetItemText(nItem, kFileColumn, sFile + L" - " + std::to_wstring(error.nStartLine + 1));
        SetItemText(nItem, kDescriptionColumn, CCAErrorsManager::GetErrorText(error));
    }
    SortRows(nFirstNew);
    SetRedraw(true);
    if (m_sRememberedFile == sFile && m_nRememberedRow >= 0 && m_nRememberedRow < GetItemCount())
    {
        SelectItem(m_nRememberedRow);
        EnsureVisible(m_nRememberedRow);
    }
    m_sRememberedFile.clear();
    m_nRememberedRow = -1;
}

void CCAErrorsBar::OnErrorsRemoved(const std::wstring& sFile)
{
    if (!IsWindow())
        return;
    // A re-check removes a file's rows and adds them again: the selection comes back there.
    if (const int nSelected = FirstSelected(); nSelected >= 0)
    {
        m_sRememberedFile = sFile;
        m_nRememberedRow = nSelected;
    }
    int nItem = 0;
    while (nItem < GetItemCount())
    {
        // The row's own copy of its path: its "File" text cut at the last " -" (a path may hold
        // " - " itself), read without converting every row's text.
        const SCAErrorRow* pRow = GetRow(nItem);
        if (pRow && pRow->sFile == sFile)
        {
            FreeRow(nItem);
            DeleteItem(nItem);
        }
        else
            ++nItem;
    }
}

void CCAErrorsBar::SortRows(int nFirstNew)
{
    const int nMode = m_nSortMode;
    SortItems([nMode](Win::UINT_PTR a, Win::UINT_PTR b)
              { return RowOf(a) && RowOf(b) && Before(nMode, *RowOf(a), *RowOf(b)); },
              nFirstNew);
}

void CCAErrorsBar::OnHeaderClick(int nColumn)
{
    switch (nColumn)
    {
    case kTypeColumn:
        m_nSortMode = m_nSortMode == 0 ? 1 : 0;
        break;
    case kFileColumn:
        m_nSortMode = m_nSortMode == 2 ? 3 : 2;
        break;
    case kDescriptionColumn:
        m_nSortMode = m_nSortMode == 4 ? 5 : 4;
        break;
    default:
        break;
    }
    SortRows();
}

void CCAErrorsBar::Sort(int nColumn, bool, bool)
{
    // The header's click: the modes, not the list's own ordering by text.
    OnHeaderClick(nColumn);
}

void CCAErrorsBar::GoToError()
{
    const int nItem = FirstSelected();
    const SCAErrorRow* pRow = nItem >= 0 ? GetRow(nItem) : nullptr;
    if (!pRow || !m_pApp)
        return;
    try
    {
        QM::SDK::IDocManager* pDocs = m_pApp->GetDocManager();
        QM::SDK::IDocument* pDocument = pDocs ? pDocs->OpenAndShowDocument(pRow->sFile, nullptr) : nullptr;
        QM::SDK::IStandartView* pView = pDocument ? pDocument->GetActiveView() : nullptr;
        QM::Editor::IViewEdit* pEdit = pView ? pView->GetViewEdit() : nullptr;
        if (!pEdit)
            return;
        QM::Editor::CTextIterator docPos = pEdit->GetDocBuffer()->Begin();
        docPos.SetPos(pRow->nStartColumn, pRow->nStartLine);
        QM::Editor::ISelection* pSelection = pEdit->GetTextProcessor()->GetSelection();
        QM::Editor::SViewRange range = pSelection->GetSel();
        range.begin.SetDocPos(docPos);
        range.end = range.begin;
        pView->Activate(true);
        pSelection->SetSel(range, true);
        pEdit->GetTextProcessor()->GetVisible()->EnsureVisible(range.end, 0);
    }
    catch (const std::exception&)
    {
        // A file that cannot be opened or a view without a caret: the bar stays as it was.
    }
}

void CCAErrorsBar::OnItemAreaDoubleClick(Win::POINT pt)
{
    // Over empty space the list's own press took the selection away: nothing to go to.
    if (HitTest(pt) >= 0)
        GoToError();
}

Win::LRESULT CCAErrorsBar::WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    switch (message)
    {
    case WM_CA_ADD_ERRORS:
        if (m_pManager)
            m_pManager->AddFileErrors(reinterpret_cast<SCAPostedErrors*>(wParam));
        return 0;
    case WM_CA_PROJECT_CHECKED:
        ++m_nProjectChecks;
        if (GetItemCount() > 0 && m_pComponent)
            m_pComponent->ShowErrorPage(0);
        return 0;
    case WM_CA_REMOVE_ERRORS:
        if (m_pManager)
            m_pManager->RemovePostedFileErrors(reinterpret_cast<std::wstring*>(wParam));
        return 0;
    default:
        return Kit::CListCtrl::WindowProc(message, wParam, lParam);
    }
}

void CCAErrorsBar::OnDestroy()
{
    if (m_pManager)
        m_pManager->DetachWindow(GetSafeHwnd());
    for (int i = 0; i < GetItemCount(); ++i)
        FreeRow(i);
    DeleteAllItems();
    Kit::CListCtrl::OnDestroy();
}

} // namespace QM::Inspecta
