#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Output/FindOutput.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IController.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/EditorText.h"
#include "Win/Gui/Wnd.h"
#include "Win/Path.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <optional>

namespace QM::Find
{

namespace
{

const char* const kOutputSource = "Components\\FindReplComponent\\Finder\\Searchers\\Output\\FindOutput";
const char* const kStatusSource = "Components\\FindReplComponent\\Finder\\Searchers\\Output\\FindOutputStatus";

bool IsBufferAlive(const QM::Editor::IDocBuffer* pBuffer)
{
    return pBuffer && Win::IsMarkedAlive(pBuffer) && pBuffer->m_nValid == QM::Base::kValidAlive;
}

// The text buffer of the open document with that path; null when none is open.
QM::Editor::IDocBuffer* OpenBufferOf(QM::SDK::IApplication* pApplication, const std::wstring& sPath)
{
    if (!pApplication)
        return nullptr;
    try
    {
        QM::SDK::IDocManager* pManager = pApplication->GetDocManager();
        QM::SDK::IStandartDocument* pDocument = pManager ? pManager->FindStandartDocument(sPath) : nullptr;
        if (pDocument && pDocument->GetController())
            return pDocument->GetController()->GetDocBuffer();
    }
    catch (const QM::Base::CException&)
    {
        // Not open.
    }
    return nullptr;
}

} // namespace

// Statuses -------------------------------------------------------------------------------------

CFindOutputStatus::CFindOutputStatus(CFindOutputStatusFileGroup* pGroup, int nStart, int nColumn, int nLine)
    : m_pGroup(pGroup), m_nStart(nStart), m_nColumn(nColumn), m_nLine(nLine)
{
}

void CFindOutputStatus::BuildText(const std::wstring& sLineText)
{
    m_sText = m_pGroup->GetFileName() + L"(" + std::to_wstring(m_nLine) + L"):" + sLineText;
}

void CReplaceOutputStatus::BuildText(const std::wstring& sLineText)
{
    m_sText = m_pGroup->GetFileName() + L"(" + std::to_wstring(m_nLine) + L"," + std::to_wstring(m_nColumn) +
              L"):" + sLineText;
}

CFindOutputStatus* CFindOutputMgr::CFindOutputStatusFactory::Create(CFindOutputStatusFileGroup* pGroup,
                                                                    const std::wstring& sLineText, int nStart,
                                                                    int nColumn, int nLine)
{
    auto* pStatus = new CFindOutputStatus(pGroup, nStart, nColumn, nLine);
    pStatus->BuildText(sLineText);
    return pStatus;
}

CFindOutputStatus* CFindOutputMgr::CReplaceOutputStatusFactory::Create(CFindOutputStatusFileGroup* pGroup,
                                                                       const std::wstring& sLineText, int nStart,
                                                                       int nColumn, int nLine)
{
    CFindOutputStatus* pStatus = new CReplaceOutputStatus(pGroup, nStart, nColumn, nLine);
    pStatus->BuildText(sLineText);
    return pStatus;
}

// File groups ----------------------------------------------------------------------------------

CFindOutputStatusFileGroup::~CFindOutputStatusFileGroup()
{
    m_nValid = QM::Base::kValidDestroyed;
    for (CFindOutputStatus* pStatus : m_aStatuses)
        pStatus->Release();
}

void CFindOutputStatusFileGroup::Attach(QM::Editor::IDocBuffer* pBuffer)
{
    QM::Base::CheckAlive(IsBufferAlive(pBuffer), __LINE__, kStatusSource);
    if (m_pBuffer == pBuffer)
        return;
    m_pBuffer = pBuffer;
    m_aPoints.clear();
    for (const CFindOutputStatus* pStatus : m_aStatuses)
        m_aPoints.push_back(PointOf(pStatus));
    pBuffer->sigAfterTextChange.connect(
        boost::bind(&CFindOutputStatusFileGroup::OnBufferChanged, this, boost::placeholders::_1));
}

void CFindOutputStatusFileGroup::Add(CFindOutputStatus* pStatus)
{
    m_aStatuses.push_back(pStatus);
    if (m_pBuffer)
        m_aPoints.push_back(PointOf(pStatus));
}

QM::Base::CTextPoint CFindOutputStatusFileGroup::PointOf(const CFindOutputStatus* pStatus) const
{
    try
    {
        const QM::Editor::CTextIterator begin = m_pBuffer->Begin();
        const int nLength = m_pBuffer->End().Distance(begin);
        return (begin + std::clamp(pStatus->GetStart(), 0, nLength)).GetPos();
    }
    catch (...)
    {
        return QM::Base::CTextPoint();
    }
}

void CFindOutputStatusFileGroup::OnBufferChanged(QM::Editor::IDocBuffer::IChangeContext* pContext)
{
    QM::Base::CheckAlive(IsBufferAlive(m_pBuffer), __LINE__, kStatusSource);
    if (!pContext)
        return;
    std::optional<QM::Editor::CTextIterator> begin;
    try
    {
        begin.emplace(m_pBuffer->Begin());
    }
    catch (...)
    {
        return;
    }
    for (size_t i = 0; i < m_aStatuses.size() && i < m_aPoints.size(); ++i)
    {
        CFindOutputStatus* pStatus = m_aStatuses[i];
        try
        {
            pContext->AdjustPoint(&m_aPoints[i]);
            QM::Editor::CTextIterator at = *begin;
            at.SetPos(m_aPoints[i]);
            pStatus->SetStart(at.Distance(*begin));
        }
        catch (...)
        {
            pStatus->SetStart(0);
        }
    }
}

// The manager ----------------------------------------------------------------------------------

CFindOutputMgr::CFindOutputMgr() : m_pSelf(std::make_shared<CFindOutputMgr*>(this)) {}

CFindOutputMgr::~CFindOutputMgr()
{
    m_nValid = QM::Base::kValidDestroyed;
    *m_pSelf = nullptr;
    m_lineMap.clear();
    m_aGroups.clear();
    for (QM::SDK::IOutputStatus* pLine : m_aPlainLines)
        pLine->Release();
}

void CFindOutputMgr::Init(QM::SDK::IApplication* pApplication, QM::SDK::IOutputWnd* pWindow)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pApplication), __LINE__, kOutputSource);
    QM::Base::CheckAlive(QM::Base::IsAlive(pWindow), __LINE__, kOutputSource);
    m_pApplication = pApplication;
    m_pWindow = pWindow;
    if (QM::SDK::IDocManager* pManager = pApplication->GetDocManager())
        m_openedConnection = pManager->sigFileOpened.connect(
            boost::bind(&CFindOutputMgr::OnDocumentOpened, this, boost::placeholders::_1));
    m_clickConnection = pWindow->sigLineDoubleClicked.connect(
        boost::bind(&CFindOutputMgr::OnDoubleClick, this, boost::placeholders::_1, boost::placeholders::_2));
}

void CFindOutputMgr::CheckWindow() const
{
    QM::Base::CheckAlive(QM::Base::IsAlive(m_pWindow), __LINE__, kOutputSource);
}

void CFindOutputMgr::Clear()
{
    CheckWindow();
    // Batches of the run before this are dropped when they arrive.
    ++m_nRun;
    m_nNextLine = 0;
    m_lineMap.clear();
    m_aGroups.clear();
    for (QM::SDK::IOutputStatus* pLine : m_aPlainLines)
        pLine->Release();
    m_aPlainLines.clear();
    m_pWindow->Clear();
}

void CFindOutputMgr::AddLine(const std::wstring& sText)
{
    CheckWindow();
    auto* pLine = new CBaseOutputStatus(sText);
    m_aPlainLines.push_back(pLine);
    m_pWindow->AddStatus(pLine);
    // The window's own count decides: it keeps a text with line feeds as one line (its breaks
    // are soft), and its double click reports that numbering.
    m_nNextLine = m_pWindow->GetLineCount() - 1;
}

CFindOutputStatusFileGroup* CFindOutputMgr::GroupOf(const std::wstring& sFileName, bool bCreate)
{
    for (const auto& pGroup : m_aGroups)
        if (Win::PathsEqual(pGroup->GetFileName(), sFileName))
            return pGroup.get();
    if (!bCreate)
        return nullptr;
    m_aGroups.push_back(std::make_unique<CFindOutputStatusFileGroup>(sFileName));
    CFindOutputStatusFileGroup* pGroup = m_aGroups.back().get();
    // A document open already gets no opened signal: its results follow its edits from now.
    if (QM::Editor::IDocBuffer* pBuffer = OpenBufferOf(m_pApplication, sFileName))
        pGroup->Attach(pBuffer);
    return pGroup;
}

void CFindOutputMgr::AddResult(const std::wstring& sFileName, const std::wstring& sLineText, int nStart,
                               int nColumn, int nLine, bool bReplace)
{
    CheckWindow();
    std::wstring sName = sFileName;
    if (sName == L"****SFN****" && m_pApplication)
    {
        try
        {
            sName = m_pApplication->GetDocManager()->GetActiveDocument()->GetPathName();
        }
        catch (const QM::Base::CException&)
        {
            // No active document: the pseudo name stays.
        }
    }
    CFindOutputStatusFileGroup* pGroup = GroupOf(sName, true);
    IFindOutputStatusFactory& factory = bReplace ? static_cast<IFindOutputStatusFactory&>(m_replaceFactory)
                                                 : static_cast<IFindOutputStatusFactory&>(m_findFactory);
    CFindOutputStatus* pStatus = factory.Create(pGroup, sLineText, nStart, nColumn, nLine);
    pGroup->Add(pStatus);
    m_lineMap.emplace(m_nNextLine, pStatus);
    m_pWindow->AddStatus(pStatus);
    m_nNextLine = m_pWindow->GetLineCount() - 1;
}

CFindOutputStatus* CFindOutputMgr::GetResultAt(int nWindowLine) const
{
    const auto it = m_lineMap.find(nWindowLine);
    return it == m_lineMap.end() ? nullptr : it->second;
}

void CFindOutputMgr::GoToResult(int nWindowLine, bool bHighlight)
{
    CFindOutputStatus* pStatus = GetResultAt(nWindowLine);
    if (!pStatus)
        return;
    if (bHighlight && QM::Base::IsAlive(m_pWindow))
        m_pWindow->SetCurrentLine(nWindowLine);
    try
    {
        QM::SDK::IDocument* pDocument =
            m_pApplication->GetDocManager()->OpenDocument(pStatus->GetGroup()->GetFileName(), nullptr, true);
        if (!pDocument)
            return;
        QM::SDK::IStandartView* pView = pDocument->GetActiveView();
        if (!pView)
            throw QM::Base::CCriticalError("pView", __LINE__, kOutputSource);
        pView->Activate(false);
        QM::Editor::IViewEdit* pEdit = pView->GetViewEdit();
        const int nAt = std::clamp(pStatus->GetStart(), 0, EditorText::Length(pEdit));
        EditorText::Select(pEdit, nAt, nAt, true);
    }
    catch (const QM::Base::CException&)
    {
        // A file that cannot be opened, or a document without a text view: nothing to go to.
    }
}

void CFindOutputMgr::GoToCurrentLine()
{
    CheckWindow();
    GoToResult(m_pWindow->GetCaretLine(), false);
}

void CFindOutputMgr::OnDoubleClick(QM::SDK::IOutputWnd*, int nLine)
{
    GoToResult(nLine, true);
}

void CFindOutputMgr::OnDocumentOpened(QM::SDK::IDocument* pDocument)
{
    auto* pStandard = dynamic_cast<QM::SDK::IStandartDocument*>(pDocument);
    if (!pStandard || !pStandard->GetController())
        return;
    if (CFindOutputStatusFileGroup* pGroup = GroupOf(pStandard->GetPathName(), false))
        pGroup->Attach(pStandard->GetController()->GetDocBuffer());
}

bool CFindOutputMgr::CanGoTo()
{
    return QM::Base::IsAlive(m_pWindow) && m_pWindow->GetLineCount() > 1;
}

void CFindOutputMgr::Post(int nRun, std::vector<SOutputLine> aLines)
{
    if (aLines.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        ++m_nPending;
    }
    std::weak_ptr<CFindOutputMgr*> wpSelf = m_pSelf;
    auto fnAdd = [wpSelf, nRun, lines = std::move(aLines)]
    {
        const std::shared_ptr<CFindOutputMgr*> pSelf = wpSelf.lock();
        if (!pSelf || !*pSelf)
            return;
        CFindOutputMgr* pManager = *pSelf;
        {
            std::lock_guard<std::mutex> lock(pManager->m_pendingMutex);
            --pManager->m_nPending;
        }
        pManager->m_pendingTaken.notify_all();
        if (nRun != pManager->m_nRun.load() || !QM::Base::IsAlive(pManager->m_pWindow))
            return;
        for (const SOutputLine& line : lines)
        {
            if (line.bResult)
                pManager->AddResult(line.sFileName, line.sText, line.nStart, line.nColumn, line.nLine, false);
            else
                pManager->AddLine(line.sText);
        }
    };
    if (!Win::PostToUIThread(std::move(fnAdd)))
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        --m_nPending;
    }
}

void CFindOutputMgr::WaitForRoom(int nMax, const std::function<bool()>& fnGiveUp) const
{
    // The user-interface thread is the one that makes room.
    if (Win::IsUIThread())
        return;
    std::unique_lock<std::mutex> lock(m_pendingMutex);
    while (m_nPending >= nMax && !fnGiveUp())
        m_pendingTaken.wait_for(lock, std::chrono::milliseconds(10));
}

int CFindOutputMgr::GetPendingBatches() const
{
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    return m_nPending;
}

} // namespace QM::Find
