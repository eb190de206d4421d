#include "Plugins/MySQL/SQLDataView.h"

#include "Interface/IBCG/IBCGControls.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IGridControl.h"
#include "Interface/SDK/IHotKeyManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IToolBar.h"
#include "Kit/MDIFrameWnd.h"
#include "Kit/ToolBar.h"
#include "Kit/ToolBarImages.h"
#include "Lib/helpers/LeadingNumber.h"
#include "Plugins/MySQL/Components/MyDbDesk.h"
#include "Plugins/MySQL/Components/SQLBase.h"
#include "Plugins/MySQL/Components/SQLTable.h"
#include "Plugins/MySQL/SQLFileDocImpl.h"
#include "Plugins/MySQL/SQLTableDocument.h"
#include "Plugins/MySQL/ToolbarButtoms.h"
#include "Polyglot/Polyglot.h"
#include "Win/Gui/Keys.h"
#include "Win/Gui/MessageBox.h"

#include <boost/bind/bind.hpp>

#include <algorithm>

namespace DbDesk
{

namespace
{

constexpr wchar_t kLimitSection[] = L"MySQL";
constexpr wchar_t kLimitValue[] = L"Limit";
constexpr wchar_t kDefaultLimit[] = L"100";
// How often the records text looks for a row count that has not landed (ms).
constexpr Win::UINT kCountTick = 100;

// A row limit the box accepts: at least 1, and nothing but digits besides blanks.
bool IsValidLimit(const std::wstring& s, int nValue)
{
    if (nValue < 1)
        return false;
    return std::all_of(s.begin(), s.end(), [](wchar_t c) { return c == L' ' || (c >= L'0' && c <= L'9'); });
}

template <class TButtom>
TButtom* MakeGrid(QM::SDK::IApplication* pApplication, CSQLFileDocImpl* pController, QM::SDK::IGridControl* pGrid,
                  QM::SDK::IChildFrame* pFrame, QM::SDK::IDocument* pDocument, const wchar_t* pszCaption, int nBitmap)
{
    if (pController)
        return new TButtom(pApplication, static_cast<ISQLQueryController*>(pController), pGrid, pFrame, pDocument,
                           pszCaption, nBitmap);
    return new TButtom(pApplication, pGrid, pFrame, pDocument, pszCaption, nBitmap);
}

} // namespace

CSQLDataView::CSQLDataView() = default;

CSQLDataView::~CSQLDataView()
{
    m_aLinks.clear();
    if (m_pLimitBox)
        m_pLimitBox->Release();
    if (m_pConnectionSelector)
        m_pConnectionSelector->Release();
}

QM::SDK::IDocument* CSQLDataView::GetDocument()
{
    if (m_pQueryDocument)
        return m_pQueryDocument;
    return CSQLBaseView::GetDocument();
}

// Creation ---------------------------------------------------------------------------------------

int CSQLDataView::OnCreate()
{
    NoteParentFrame();
    if (!m_pApplication)
        if (auto* pDocument = dynamic_cast<CDbDeskDocument*>(GetDocumentObject()))
            m_pApplication = pDocument->GetApplication();
    if (QM::SDK::IMainFrame* pMain = m_pApplication ? m_pApplication->GetMainFrame() : nullptr)
        if (Kit::CMDIFrameWnd* pWnd = pMain->GetFrameWnd())
            g_hMainWnd = pWnd->GetSafeHwnd();
    if (auto* pFrame = dynamic_cast<QM::SDK::IChildFrame*>(GetParentFrame()))
    {
        m_pGrid = pFrame->CreateGridControl(this);
        m_aLinks.emplace_back(pFrame->sigActivated.connect(
            boost::bind(&CSQLDataView::OnFrameActivated, this, boost::placeholders::_1)));
        m_aLinks.emplace_back(pFrame->sigDeactivated.connect(
            boost::bind(&CSQLDataView::OnFrameDeactivated, this, boost::placeholders::_1)));
    }
    return 0;
}

void CSQLDataView::Initialize(CSQLFileDocImpl* pSqlController)
{
    m_pSqlController = pSqlController;
    // A result is read, never edited.
    if (m_pGrid && m_pSqlController)
        m_pGrid->SetReadOnly(true);
    BuildCommands();
}

void CSQLDataView::BuildCommands()
{
    QM::SDK::IChildFrame* pFrame = GetChildFrame();
    QM::SDK::IDocument* pDocument = GetDocument();
    QM::SDK::IApplication* pApp = m_pApplication;
    CSQLFileDocImpl* pQuery = m_pSqlController;
    using namespace ButtomBitmap;
    const Win::RECT none{};
    m_pToolbar = pFrame->AddToolBar(kToolbarId, L"Table Toolbar");
    const auto grid = [&](auto* pButtom) { m_pToolbar->AddButton(pButtom, -1, none, 0); };
    // The record moves, and the limit moves around the row-limit box, in both modes.
    const auto records = [&](const wchar_t* pszNextPage)
    {
        grid(MakeGrid<CFirstRecordButtom>(pApp, pQuery, m_pGrid, pFrame, pDocument, L"First Record", kFirstRecord));
        grid(MakeGrid<CPriorPageButtom>(pApp, pQuery, m_pGrid, pFrame, pDocument, L"Prior Page", kPriorPage));
        grid(MakeGrid<CPriorRecordButtom>(pApp, pQuery, m_pGrid, pFrame, pDocument, L"Prior Record", kPriorRecord));
        grid(MakeGrid<CNextRecordButtom>(pApp, pQuery, m_pGrid, pFrame, pDocument, L"Next Record", kNextRecord));
        grid(MakeGrid<CNextPageButtom>(pApp, pQuery, m_pGrid, pFrame, pDocument, pszNextPage, kNextPage));
        grid(MakeGrid<CLastRecordButtom>(pApp, pQuery, m_pGrid, pFrame, pDocument, L"Last Record", kLastRecord));
        m_pToolbar->InsertSeparator(-1);
    };
    const auto limits = [&](int nLeft)
    {
        grid(MakeGrid<CStartLimitButtom>(pApp, pQuery, m_pGrid, pFrame, pDocument, L"Start Limit", kStartLimit));
        grid(MakeGrid<CPrevLimitButtom>(pApp, pQuery, m_pGrid, pFrame, pDocument, L"Prior Limit", kPriorLimit));
        m_pLimitBox = m_pToolbar->AddEditBox(kLimitBoxId, Win::RECT{nLeft, 0, nLeft + 40, 23}, -1, -1, Win::ES_AUTOHSCROLL);
        grid(MakeGrid<CNextLimitButtom>(pApp, pQuery, m_pGrid, pFrame, pDocument, L"Next Limit", kNextLimit));
        grid(MakeGrid<CEndLimitButtom>(pApp, pQuery, m_pGrid, pFrame, pDocument, L"End Limit", kEndLimit));
    };
    if (m_pToolbar && !pQuery)
    {
        AddTableSelector();
        records(L"Nex Page");
        grid(MakeGrid<CAddRecordButtom>(pApp, nullptr, m_pGrid, pFrame, pDocument, L"Insert Record", kInsertRecord));
        grid(MakeGrid<CDeleteRecordButtom>(pApp, nullptr, m_pGrid, pFrame, pDocument, L"Delete Record", kDeleteRecord));
        grid(MakeGrid<CEditRecordButtom>(pApp, nullptr, m_pGrid, pFrame, pDocument, L"Edit Record", kEditRecord));
        grid(MakeGrid<CPostEditButtom>(pApp, nullptr, m_pGrid, pFrame, pDocument, L"Post Edit", kPostEdit));
        grid(MakeGrid<CCancelEditButtom>(pApp, nullptr, m_pGrid, pFrame, pDocument, L"Cancel Edit", kCancelEdit));
        m_pToolbar->InsertSeparator(-1);
        limits(495);
        m_pToolbar->InsertSeparator(-1);
        m_pToolbar->AddButton(new CRefreshButtom(pApp, pFrame, pDocument, L"Refresh", kRefresh), -1, none, 0);
    }
    else if (m_pToolbar)
    {
        m_nExecuteButton = m_pToolbar->GetButtonCount();
        grid(MakeGrid<CExecuteButtom>(pApp, pQuery, m_pGrid, pFrame, pDocument, L"Execute", kExecute));
        m_pToolbar->InsertSeparator(-1);
        m_pConnectionSelector = m_pToolbar->AddComboBox(kConnectionSelectorId, Win::RECT{30, 1, 250, 23}, -1, -1,
                                                        Win::CBS_DROPDOWNLIST, 150);
        if (m_pConnectionSelector)
            pQuery->FillConnections(m_pConnectionSelector);
        m_pToolbar->InsertSeparator(-1);
        records(L"Next Page");
        limits(443);
    }
    if (m_pLimitBox)
    {
        m_pLimitBox->sigControlMessage.connect(boost::bind(&CSQLDataView::OnLimitBoxEvent, this,
                                                           boost::placeholders::_1, boost::placeholders::_2,
                                                           boost::placeholders::_3));
        m_pLimitBox->SetText(ReadLimitText(), 0);
    }
    CreateContextMenu();
    if (!m_pContextMenu)
        return;
    boost::shared_ptr<QM::SDK::IMenuItem> pRoot = m_pContextMenu->GetItem({});
    const auto item = [&](auto* pButtom) { pRoot->AddCommand(pButtom, -1, 0); };
    if (!pQuery)
    {
        item(MakeGrid<CAddRecordButtom>(pApp, nullptr, m_pGrid, pFrame, pDocument, L"Insert Record", kNone));
        item(MakeGrid<CDeleteRecordButtom>(pApp, nullptr, m_pGrid, pFrame, pDocument, L"Delete Record", kNone));
        item(MakeGrid<CEditRecordButtom>(pApp, nullptr, m_pGrid, pFrame, pDocument, L"Edit Record", kNone));
        item(MakeGrid<CPostEditButtom>(pApp, nullptr, m_pGrid, pFrame, pDocument, L"Post Edit", kNone));
        item(MakeGrid<CCancelEditButtom>(pApp, nullptr, m_pGrid, pFrame, pDocument, L"Cancel Edit", kNone));
        pRoot->AddSeparator(-1);
        item(MakeGrid<CCopyDataButtom>(pApp, nullptr, m_pGrid, pFrame, pDocument, L"Copy Data", kCopy));
        pRoot->AddSeparator(-1);
        item(new CRefreshButtom(pApp, pFrame, pDocument, L"Refresh", kRefresh));
        return;
    }
    item(MakeGrid<CExecuteButtom>(pApp, pQuery, m_pGrid, pFrame, pDocument, L"Execute", kNone));
    // Alt+F9 runs the window's text wherever the keyboard is in its frame.
    pFrame->AddCommand(MakeGrid<CExecuteButtom>(pApp, pQuery, m_pGrid, pFrame, pDocument, L"Execute", kExecute));
    if (QM::SDK::IMainFrame* pMain = pFrame->GetMainFrame())
        if (QM::SDK::IHotKeyManager* pKeys = pMain->GetHotKeyManager())
            pKeys->RebuildAccelerators();
    pRoot->AddSeparator(-1);
    item(MakeGrid<CCopyDataButtom>(pApp, pQuery, m_pGrid, pFrame, pDocument, L"Copy Data", kCopy));
}

void CSQLDataView::ShowRunning(bool bRunning)
{
    auto* pBar = dynamic_cast<Kit::CToolBar*>(m_pToolbar);
    Kit::CToolBarButton* pButton =
        pBar && m_nExecuteButton >= 0 ? pBar->GetButton(m_nExecuteButton) : nullptr;
    if (!pButton)
        return;
    if (bRunning && m_nStopImage < 0)
    {
        m_nExecuteImage = pButton->GetImage();
        Win::CBitmap stop;
        if (stop.LoadBitmap(Win::UINT(ButtomBitmap::kStop), L"MySQL"))
            m_nStopImage = Kit::CToolBarImages::Get().AddBitmap(&stop);
    }
    pButton->SetStopsWaits(bRunning);
    pButton->SetShownText(QM::Polyglot::CPolyglot::LoadStr(bRunning ? L"Cancel" : L"Execute"));
    if (m_nStopImage >= 0)
        pButton->SetImage(bRunning ? m_nStopImage : m_nExecuteImage);
}

// Rows and the records text ----------------------------------------------------------------------

std::wstring CSQLDataView::ReadLimitText() const
{
    QM::SDK::IQMRegistryManager* pRegistry = m_pApplication ? m_pApplication->GetRegistryManager() : nullptr;
    std::wstring s = pRegistry ? pRegistry->ReadString(kLimitSection, kLimitValue) : std::wstring();
    return s.empty() ? std::wstring(kDefaultLimit) : s;
}

int CSQLDataView::ReadLimitSetting() const
{
    return QM::Helpers::LeadingInt(ReadLimitText());
}

void CSQLDataView::LoadData(bool bForce)
{
    if (m_bLoaded && !bForce)
        return;
    Win::CWaitCursor wait;
    if (CSQLTableDocument* pDocument = GetTableDocument())
    {
        pDocument->SetLimit(ReadLimitSetting(), false);
        pDocument->AttachGrid(m_pGrid);
        UpdateRecordsText(nullptr);
    }
    m_bLoaded = 1;
}

void CSQLDataView::ReleaseStatusText()
{
    m_pStatusText.reset();
}

bool CSQLDataView::MakeRecordsText(CSQLTable* pTable, bool& bCountPending)
{
    bCountPending = false;
    std::int64_t nStart = 0, nTotal = 0;
    int nLimit = 0;
    int nPageRows = 0;
    if (!pTable)
        if (CSQLTableDocument* pDocument = GetTableDocument())
            pTable = pDocument->FindTable();
    if (!pTable && m_pSqlController)
        pTable = m_pSqlController->ResultTable();
    // A statement without a result set (or one that failed) has no records to tell of.
    if (pTable && pTable->GetColumnCount() == 0)
        return false;
    if (pTable)
    {
        const SSQLPaging paging = pTable->GetPaging();
        nStart = paging.nOffset;
        nLimit = paging.nLimit;
        nTotal = paging.nTotal;
        nPageRows = paging.nRows;
        // A table's count lands after its page: the text is made again then.
        bCountPending = nTotal < 0 && GetTableDocument() != nullptr;
    }
    else if (auto* pSql = dynamic_cast<ISQLDocument*>(GetDocument()))
    {
        nTotal = -2;
        pSql->GetLimitState(nStart, nLimit, nTotal);
        if (nTotal == -2)
            return false; // no table to tell of
    }
    else
        return false;
    // The rows of the page: the limit, or what is left after the start on the last page; a
    // result not read to its end yet has a size nobody knows.
    const std::int64_t nShown = nTotal >= 0 ? std::clamp<std::int64_t>(nTotal - nStart, 0, nLimit) : nPageRows;
    const std::wstring sTotal = nTotal >= 0 ? std::to_wstring(nTotal) : std::wstring(L"?");
    m_sRecordsText = L"Records " + std::to_wstring(nShown) + L" from " + sTotal + L" (" + std::to_wstring(nStart + 1) +
                     L" - " + std::to_wstring(nStart + nShown) + L")";
    return true;
}

void CSQLDataView::UpdateRecordsText(CSQLTable* pTable)
{
    ReleaseStatusText();
    bool bCountPending = false;
    if (!MakeRecordsText(pTable, bCountPending))
        return;
    m_pStatusText = std::make_unique<CStatusText>(m_pApplication, m_sRecordsText, 2);
    if (bCountPending && IsWindow() && !m_bCountTimer)
    {
        m_bCountTimer = true;
        SetTimer(kCountTimer, kCountTick);
    }
}

void CSQLDataView::OnTimer(Win::UINT_PTR nIDEvent)
{
    if (nIDEvent != kCountTimer)
        return;
    bool bCountPending = false;
    if (MakeRecordsText(nullptr, bCountPending) && bCountPending)
        return;
    KillTimer(kCountTimer);
    m_bCountTimer = false;
    // Only where the text shows: a hidden face or a frame behind others keeps out of the bar.
    if (m_pStatusText)
        m_pStatusText = std::make_unique<CStatusText>(m_pApplication, m_sRecordsText, 2);
}

void CSQLDataView::ShowView(int nShowCommand)
{
    if (nShowCommand == Win::SW_SHOW)
    {
        ShowToolbar(true);
        UpdateRecordsText(nullptr);
        ResetTableSelector();
        ShowWindow(Win::SW_SHOW);
    }
    else
    {
        ShowToolbar(false);
        ReleaseStatusText();
        ShowWindow(Win::SW_HIDE);
    }
}

// The row-limit box ------------------------------------------------------------------------------

void CSQLDataView::OnLimitBoxEvent(Win::UINT nMessage, Win::LPARAM, Win::WPARAM nKey)
{
    if (!m_pLimitBox)
        return;
    if (nMessage == Win::WM_KEYDOWN && nKey == Win::VK_ESCAPE)
    {
        m_pLimitBox->SetText(ReadLimitText(), 0);
        return;
    }
    if (!(nMessage == Win::WM_KEYDOWN && nKey == Win::VK_RETURN) && nMessage != Win::WM_KILLFOCUS)
        return;
    if (m_bLimitEventSuppressed)
    {
        m_bLimitEventSuppressed = 0;
        return;
    }
    const std::wstring sText = m_pLimitBox->GetText();
    const int nValue = QM::Helpers::LeadingInt(sText);
    if (!IsValidLimit(sText, nValue))
    {
        // The box itself loses the focus to the message: that event is not the user's.
        m_bLimitEventSuppressed = 1;
        Win::MessageBox(nullptr, QM::Polyglot::CPolyglot::LoadStr(std::string("Invalid format!")), std::wstring(),
                        Win::MB_OK | Win::MB_ICONWARNING);
        m_pLimitBox->SetFocus();
        return;
    }
    if (QM::SDK::IQMRegistryManager* pRegistry = m_pApplication ? m_pApplication->GetRegistryManager() : nullptr)
        pRegistry->WriteString(kLimitSection, kLimitValue, std::to_wstring(nValue));
    if (CSQLTableDocument* pDocument = GetTableDocument())
        pDocument->SetLimit(nValue, true);
    else if (m_pSqlController)
        m_pSqlController->SetLimit(nValue);
    UpdateRecordsText(nullptr);
}

// Frame, keys, messages --------------------------------------------------------------------------

void CSQLDataView::OnFrameActivated(QM::SDK::IChildFrame*)
{
    if (m_pSqlController && m_pConnectionSelector)
        m_pSqlController->SelectCurrentConnection(m_pConnectionSelector);
    // A hidden face keeps out of the status bar.
    if (IsWindow() && IsWindowVisible())
        UpdateRecordsText(nullptr);
}

void CSQLDataView::OnFrameDeactivated(QM::SDK::IChildFrame*)
{
    ReleaseStatusText();
}

bool CSQLDataView::PreTranslateMessage(Win::MSG* pMsg)
{
    const bool bKeyDown = pMsg->message == Win::WM_KEYDOWN || pMsg->message == Win::WM_SYSKEYDOWN;
    if (bKeyDown && (pMsg->wParam == Win::VK_LEFT || pMsg->wParam == Win::VK_RIGHT) &&
        (Win::GetKeyState(Win::VK_MENU) & 0x8000) != 0)
    {
        if (CSQLTableDocument* pDocument = GetTableDocument())
        {
            if (pMsg->wParam == Win::VK_LEFT)
                pDocument->ShowFields();
            else
                pDocument->ShowData();
        }
        return true;
    }
    return CSQLBaseView::PreTranslateMessage(pMsg);
}

void CSQLDataView::OnSize(Win::UINT nType, int cx, int cy)
{
    CSQLBaseView::OnSize(nType, cx, cy);
    if (m_pGrid)
        m_pGrid->Move(0, 0, cx, cy);
}

void CSQLDataView::OnContextMenu(Win::CWnd*, Win::POINT)
{
    ShowContextMenu(-1);
}

Win::LRESULT CSQLDataView::WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (message == QM::SDK::kGridDataHandlerSetMessage)
    {
        // A hidden face keeps out of the status bar.
        if (IsWindowVisible())
            UpdateRecordsText(nullptr);
        return 0;
    }
    return CSQLBaseView::WindowProc(message, wParam, lParam);
}

} // namespace DbDesk
