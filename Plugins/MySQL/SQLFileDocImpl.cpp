#include "Plugins/MySQL/SQLFileDocImpl.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/IBCG/IBCGControls.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IFileType.h"
#include "Interface/SDK/IGridControl.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/helpers/ScopeExit.h"
#include "Plugins/MySQL/Components/MySQLConnection.h"
#include "Plugins/MySQL/Components/MySQLDatabase.h"
#include "Plugins/MySQL/Components/SQLBase.h"
#include "Plugins/MySQL/Components/SQLTable.h"
#include "Plugins/MySQL/DbDeskViewCtrl.h"
#include "Plugins/MySQL/SQLDataView.h"
#include "Win/Gui/Splitter.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <atomic>
#include <cwctype>

namespace DbDesk
{

namespace
{

constexpr wchar_t kQuerySection[] = L"MySQL";
constexpr wchar_t kQueryDefConnection[] = L"DefConnection";
constexpr Win::UINT kMainPaneId = Win::CSplitterWnd::kFirstPaneId;
constexpr int kMinPane = 30;

std::atomic<int> g_nNextKey{1};

std::wstring Lower(std::wstring s)
{
    for (wchar_t& c : s)
        c = wchar_t(std::towlower(static_cast<wint_t>(c)));
    return s;
}

// The extension of a path with its dot ("" when its name has none).
std::wstring ExtensionOf(const std::wstring& sPath)
{
    const std::size_t nSlash = sPath.find_last_of(L"/\\");
    const std::size_t nDot = sPath.rfind(L'.');
    if (nDot == std::wstring::npos || (nSlash != std::wstring::npos && nDot < nSlash))
        return {};
    return sPath.substr(nDot);
}

} // namespace

std::wstring QueryConnectionLabel(const CSQLConnection& connection)
{
    return connection.m_info.GetDisplayName() + L":" + connection.m_info.Database;
}

// A controller -----------------------------------------------------------------------------------

CSQLFileDocImpl::CSQLFileDocImpl(QM::SDK::IChildFrame* pFrame, QM::SDK::IDocument* pDocument,
                                 CDbDeskViewCtrl* pConnections, QM::SDK::IApplication* pApplication)
    : m_pFrame(pFrame), m_pDocument(pDocument), m_pConnections(pConnections), m_pApplication(pApplication),
      m_nKey(g_nNextKey++)
{
    if (!m_pFrame)
        return;
    m_aLinks.emplace_back(m_pFrame->sigCreateClient.connect(
        [this](QM::SDK::IChildFrame* p, QM::SDK::CCreateContext* pContext, int& nHandled)
        { CreateClient(p, pContext, nHandled); }));
    m_aLinks.emplace_back(m_pFrame->sigDestroying.connect([this](QM::SDK::IChildFrame*) { Detach(); }));
}

CSQLFileDocImpl::~CSQLFileDocImpl()
{
    m_aLinks.clear();
    // A splitter whose window still lives belongs to a frame that outlives the list (a host
    // torn down around it): its window takes the object's widget with it.
    if (m_pSplitter && m_pSplitter->IsWindow())
        (void)m_pSplitter.release();
}

void CSQLFileDocImpl::Detach()
{
    m_aLinks.clear();
    if (m_pDataView)
        m_pDataView->ForgetSqlController();
    m_pDataView = nullptr;
    m_pConnectionBox = nullptr;
    m_pFrame = nullptr;
    m_pDocument = nullptr;
    m_pResultTable = nullptr;
    m_pResultConnection = nullptr;
}

void CSQLFileDocImpl::CreateClient(QM::SDK::IChildFrame* pFrame, QM::SDK::CCreateContext* pContext, int& nHandled)
{
    if (nHandled || pFrame != m_pFrame || !pContext || !pContext->m_newView || m_pSplitter)
        return;
    Win::CWnd* pMade = pFrame->CreateSplitter(2, 1);
    auto* pSplitter = dynamic_cast<Win::CSplitterWnd*>(pMade);
    if (!pSplitter)
    {
        delete pMade;
        return; // the frame shows its own view alone
    }
    std::unique_ptr<Win::CSplitterWnd> pOwned(pSplitter);
    // The editor: the frame's own view, made into the upper cell (its identifier is that cell's).
    if (!pContext->m_newView(pSplitter))
    {
        pSplitter->DestroyWindow();
        return;
    }
    auto* pView = new CSQLDataView;
    pView->SetParentFrame(dynamic_cast<Win::CWnd*>(pFrame));
    pView->SetApplication(m_pApplication);
    pView->SetQueryDocument(m_pDocument);
    if (!pView->Create(pSplitter, Win::CSplitterWnd::IdFromRowCol(1, 0), Win::RECT{0, 0, 1024, kPaneHeight},
                       Win::WS_CHILD | Win::WS_VISIBLE))
    {
        delete pView;
        pSplitter->DestroyWindow();
        return;
    }
    m_pDataView = pView;
    m_pSplitter = std::move(pOwned);
    nHandled = 1;
    pView->Initialize(this);
    pSplitter->SetRowInfo(0, kPaneHeight, kMinPane);
    pSplitter->SetRowInfo(1, kPaneHeight, kMinPane);
    // The main pane's identifier: the frame gives the splitter its client area.
    pSplitter->SetDlgCtrlID(kMainPaneId);
    pSplitter->ShowWindow(Win::SW_SHOW);
    pSplitter->RecalcLayout();
}

// The connection box -----------------------------------------------------------------------------

void CSQLFileDocImpl::FillConnections(QM::IBCG::IBCGComboBoxHL* pBox)
{
    m_pConnectionBox = pBox;
    if (!pBox)
        return;
    if (m_pConnections)
    {
        m_aLinks.emplace_back(m_pConnections->sigConnectionsChanged.connect([this] { Refill(); }));
        m_aLinks.emplace_back(m_pConnections->sigConnectionClosed.connect(
            [this](QM::SDK::ISQLConnection* p) { OnConnectionClosed(p); }));
    }
    m_aLinks.emplace_back(pBox->sigControlMessage.connect(
        [this](Win::UINT nMessage, Win::LPARAM l, Win::WPARAM w) { OnBoxMessage(nMessage, l, w); }));
    m_aLinks.emplace_back(pBox->sigControlNotify.connect([this](int nCode) { OnBoxNotify(nCode); }));
    Refill();
}

void CSQLFileDocImpl::Refill()
{
    if (!m_pConnectionBox)
        return;
    m_bFilling = true;
    m_pConnectionBox->ClearItems();
    if (m_pConnections)
        for (CSQLConnection* pConnection : m_pConnections->GetConnections())
            m_pConnectionBox->AddItem(QueryConnectionLabel(*pConnection).c_str(), 0);
    QM::SDK::IQMRegistryManager* pRegistry = m_pApplication ? m_pApplication->GetRegistryManager() : nullptr;
    m_sCurrentLabel = pRegistry ? pRegistry->ReadString(kQuerySection, kQueryDefConnection) : std::wstring();
    SelectCurrentConnection(m_pConnectionBox);
    m_bFilling = false;
    // A result whose connection left the list is gone with it.
    if (m_pResultConnection && m_pConnections)
    {
        const std::vector<CSQLConnection*> aAll = m_pConnections->GetConnections();
        if (std::find(aAll.begin(), aAll.end(), m_pResultConnection) == aAll.end())
            OnConnectionClosed(m_pResultConnection);
    }
}

void CSQLFileDocImpl::SelectCurrentConnection(QM::IBCG::IBCGComboBoxHL* pBox)
{
    if (!pBox)
        return;
    // A label the list lacks (an empty default too) leaves the box empty: nothing runs then.
    if (m_sCurrentLabel.empty() || !pBox->SelectItem(m_sCurrentLabel.c_str()))
        pBox->SetText(std::wstring(), 0);
}

void CSQLFileDocImpl::StoreSelection()
{
    if (!m_pConnectionBox || m_bFilling)
        return;
    const std::wstring sText = m_pConnectionBox->GetText();
    // Only a label of the list becomes the default: a text that names no connection would make
    // every later window choose nothing.
    bool bListed = false;
    if (m_pConnections && !sText.empty())
        for (CSQLConnection* pConnection : m_pConnections->GetConnections())
            bListed = bListed || QueryConnectionLabel(*pConnection) == sText;
    if (!bListed)
    {
        SelectCurrentConnection(m_pConnectionBox);
        return;
    }
    if (QM::SDK::IQMRegistryManager* pRegistry = m_pApplication ? m_pApplication->GetRegistryManager() : nullptr)
        pRegistry->WriteString(kQuerySection, kQueryDefConnection, sText);
    m_sCurrentLabel = sText;
}

void CSQLFileDocImpl::OnBoxMessage(unsigned nMessage, std::intptr_t, std::uintptr_t nKey)
{
    if (nMessage == Win::WM_KEYDOWN && nKey == Win::VK_RETURN)
        StoreSelection();
}

void CSQLFileDocImpl::OnBoxNotify(int nCode)
{
    if (nCode == QM::IBCG::kComboSelEndOk)
        StoreSelection();
}

void CSQLFileDocImpl::SelectConnection(const std::wstring& sConnection, const std::wstring& sDatabase)
{
    if (sConnection.empty() || sDatabase.empty())
        return;
    m_sCurrentLabel = sConnection + L":" + sDatabase;
    SelectCurrentConnection(m_pConnectionBox);
}

void CSQLFileDocImpl::OnConnectionClosed(QM::SDK::ISQLConnection* pConnection)
{
    if (!pConnection || pConnection != static_cast<QM::SDK::ISQLConnection*>(m_pResultConnection))
        return;
    // Its databases, and the result's table with them, go at the connection's next listing:
    // the grid lets go of the rows now.
    m_pResultTable = nullptr;
    m_pResultConnection = nullptr;
    if (QM::SDK::IGridControl* pGrid = m_pDataView ? m_pDataView->GetGrid() : nullptr)
    {
        pGrid->SetDataHandler(0, nullptr);
        pGrid->Clear();
    }
}

CSQLDatabase* CSQLFileDocImpl::FindQueryDatabase(bool bConnect)
{
    if (!m_pConnectionBox || !m_pConnections)
        return nullptr;
    const std::wstring sLabel = m_pConnectionBox->GetText();
    if (sLabel.empty())
        return nullptr;
    CSQLConnection* pFound = nullptr;
    for (CSQLConnection* pConnection : m_pConnections->GetConnections())
        if (QueryConnectionLabel(*pConnection) == sLabel)
        {
            pFound = pConnection;
            break;
        }
    if (!pFound)
        return nullptr;
    if (bConnect)
    {
        const bool bOpen = pFound->m_bConnected && pFound->GetHandle() && pFound->GetHandle()->IsOpen();
        if (!bOpen)
        {
            CSQLConnectionStore* pStore = m_pConnections->GetStore();
            // A failed open has shown the server's text itself.
            if (!pStore || !pStore->Connect(pFound))
                return nullptr;
            pStore->m_sigChanged(pFound);
        }
        pFound->FetchDatabases();
    }
    return pFound->FindDatabase(pFound->m_info.Database);
}

// Running ----------------------------------------------------------------------------------------

void CSQLFileDocImpl::Output(const std::wstring& sText, int nKind, bool bShowBar)
{
    QM::SDK::IMainFrame* pMain = nullptr;
    try
    {
        pMain = m_pApplication ? m_pApplication->GetMainFrame() : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        return;
    }
    QM::SDK::IOutputBar* pBar = pMain ? pMain->GetOutputBar() : nullptr;
    if (!pBar)
        return;
    pBar->AddLine(sText, nKind);
    if (bShowBar)
        if (QM::SDK::IDocBarManager* pBars = pMain->GetDocBarManager())
            pBars->ShowBar(pBar->GetBar(), 1);
}

void CSQLFileDocImpl::Execute()
{
    auto* pText = dynamic_cast<QM::SDK::IStandartDocument*>(m_pDocument);
    QM::Editor::IController* pController = pText ? pText->GetController() : nullptr;
    QM::Editor::IDocBuffer* pBuffer = pController ? pController->GetDocBuffer() : nullptr;
    if (!pBuffer || !m_pDataView)
        return;
    const std::wstring sQuery = pBuffer->GetText(L"\n");
    CSQLDatabase* pDatabase = FindQueryDatabase(true);
    if (!pDatabase || !m_pDataView)
        return;
    CSQLConnection* pConnection = nullptr;
    for (CSQLConnection* p : m_pConnections->GetConnections())
        if (p->FindDatabase(pDatabase->GetName()) == pDatabase)
            pConnection = p;
    CSQLTable* pTable = nullptr;
    try
    {
        pTable = pDatabase->OpenTable(m_nKey);
    }
    catch (const CSQLException& e)
    {
        Output(e.GetMessage(), 1, true);
        return;
    }
    CSQLConnectionThread* pHandle = pTable->GetHandle();
    pTable->SetPageSize(m_pDataView->ReadLimitSetting());
    if (pHandle)
        pHandle->ClearCancelled();
    std::wstring sError;
    bool bOk = false;
    {
        m_pDataView->ShowRunning(true);
        // Execute again on every way out; a window closed meanwhile has no button left.
        const QM::Base::CScopeExit done(
            [this]
            {
                if (m_pDataView)
                    m_pDataView->ShowRunning(false);
            });
        bOk = pTable->SetQuery(sQuery, &sError);
    }
    // The wait kept the program running: the window may have closed meanwhile.
    if (IsDetached())
        return;
    // A server may end a stopped statement as if it had finished (MySQL's SLEEP does): the
    // user's Escape is what counts.
    if (pHandle && pHandle->WasCancelled())
        Output(L"Query cancelled.", 1, true);
    else if (bOk)
        Output(pTable->GetStatusText(), -1, false);
    else
        Output(sError, 1, true);
    m_pResultConnection = pConnection;
    m_pResultTable = pTable;
    ShowResult(pTable);
    m_bExecuted = 1;
}

void CSQLFileDocImpl::ShowResult(CSQLTable* pTable)
{
    if (!m_pDataView)
        return;
    if (pTable)
        pTable->ShowIn(m_pDataView->GetGrid());
    m_pDataView->UpdateRecordsText(pTable);
}

CSQLTable* CSQLFileDocImpl::ResultTable()
{
    return m_pDataView ? m_pResultTable : nullptr;
}

void CSQLFileDocImpl::MovePage(bool (CSQLTable::*move)())
{
    if (CSQLTable* pTable = ResultTable())
    {
        (pTable->*move)();
        ShowResult(pTable);
    }
}

void CSQLFileDocImpl::StartLimit()
{
    MovePage(&CSQLTable::FirstPage);
}

void CSQLFileDocImpl::PrevLimit()
{
    MovePage(&CSQLTable::PreviousPage);
}

void CSQLFileDocImpl::NextLimit()
{
    MovePage(&CSQLTable::NextPage);
}

void CSQLFileDocImpl::EndLimit()
{
    MovePage(&CSQLTable::LastPage);
}

void CSQLFileDocImpl::GetLimitState(std::int64_t& nOffset, int& nLimit, std::int64_t& nTotal)
{
    CSQLTable* pTable = ResultTable();
    if (!pTable)
        return;
    const SSQLPaging paging = pTable->GetPaging();
    nOffset = paging.nOffset;
    nLimit = paging.nLimit;
    nTotal = paging.nTotal;
}

void CSQLFileDocImpl::SetLimit(int nRows)
{
    CSQLTable* pTable = ResultTable();
    if (!pTable)
        return;
    pTable->SetPageSize(nRows);
    // A statement that changes data is not sent again for a new page size: its result stands.
    if (IsReadOnlyStatement(pTable->GetQuery()))
        Execute();
}

// The list ---------------------------------------------------------------------------------------

CSQLFileDocImplList::~CSQLFileDocImplList() = default;

void CSQLFileDocImplList::Init(QM::SDK::IApplication* pApplication, CDbDeskViewCtrl* pConnections)
{
    m_pApplication = pApplication;
    m_pConnections = pConnections;
}

void CSQLFileDocImplList::Clear()
{
    m_aControllers.clear();
    m_sPendingPath.clear();
}

void CSQLFileDocImplList::OnDocumentFrameCreated(QM::SDK::IChildFrame* pFrame, QM::SDK::IDocument* pDocument)
{
    // Controllers whose frames went are let go here, where none of theirs runs.
    std::erase_if(m_aControllers, [](const std::unique_ptr<CSQLFileDocImpl>& p) { return p->IsDetached(); });
    std::wstring sExtension;
    if (auto* pText = dynamic_cast<QM::SDK::IStandartDocument*>(pDocument))
        if (QM::SDK::IFileType* pType = pText->GetFileType())
            if (const std::vector<std::wstring>* pExtensions = pType->GetExtensions();
                pExtensions && !pExtensions->empty())
                sExtension = L"." + pExtensions->front();
    if (sExtension.empty())
        sExtension = ExtensionOf(m_sPendingPath);
    m_sPendingPath.clear();
    if (!pFrame || !pDocument || Lower(sExtension) != L".sql")
        return;
    m_aControllers.push_back(std::make_unique<CSQLFileDocImpl>(pFrame, pDocument, m_pConnections, m_pApplication));
}

void CSQLFileDocImplList::SelectConnectionForDocument(QM::SDK::IDocument* pDocument, const std::wstring& sConnection,
                                                      const std::wstring& sDatabase)
{
    for (const auto& p : m_aControllers)
        if (!p->IsDetached() && p->GetDocument() == pDocument)
            p->SelectConnection(sConnection, sDatabase);
}

CSQLFileDocImpl* CSQLFileDocImplList::Find(QM::SDK::IDocument* pDocument) const
{
    for (const auto& p : m_aControllers)
        if (!p->IsDetached() && p->GetDocument() == pDocument)
            return p.get();
    return nullptr;
}

} // namespace DbDesk
