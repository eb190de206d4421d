#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Output/FindOutput.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Lib/navigator/FileLink.h"
#include "Win/File.h"
#include "Quillmere/Components/FindReplComponent/Finder/Files/FileList.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/EditorText.h"
#include "Win/Gui/Wnd.h"
#include "Win/Path.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <cwchar>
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
        if (!pManager)
            return nullptr;
        // Asked of the open documents themselves: the manager's lookup of a path raises an
        // exception when no document has it, as for most results' files, and a search of a
        // large folder makes a thousand groups and more.
        for (QM::SDK::IDocument* pOpen : pManager->GetDocuments())
            if (auto* pDocument = dynamic_cast<QM::SDK::IStandartDocument*>(pOpen);
                pDocument && pDocument->GetController() && Win::PathsEqual(pDocument->GetPathName(), sPath))
                return pDocument->GetController()->GetDocBuffer();
    }
    catch (const QM::Base::CException&)
    {
        // A document going meanwhile: none to attach.
    }
    return nullptr;
}

// The order in which to visit the values so that they come in ascending order.
template <class T> std::vector<size_t> AscendingOrder(const std::vector<T>& a)
{
    std::vector<size_t> aOrder(a.size());
    for (size_t i = 0; i < aOrder.size(); ++i)
        aOrder[i] = i;
    if (!std::is_sorted(a.begin(), a.end()))
        std::stable_sort(aOrder.begin(), aOrder.end(), [&](size_t i, size_t j) { return a[i] < a[j]; });
    return aOrder;
}

// Offsets of a buffer's text (each line break one character) and its points, turned into each
// other in one walk over the buffer's lines: a group's results cost the buffer's length once,
// not once each. Offsets are clamped to the text; a point on no line of the buffer gives 0.
std::vector<QM::Base::CTextPoint> PointsOf(const QM::Editor::CTextIterator& begin, const std::vector<int>& aOffsets)
{
    std::vector<QM::Base::CTextPoint> aPoints(aOffsets.size());
    const int nLines = begin.GetLinesCount();
    int nLine = 0;
    int nLineStart = 0;
    for (const size_t i : AscendingOrder(aOffsets))
    {
        const int nOffset = std::max(0, aOffsets[i]);
        while (nLine + 1 < nLines && nOffset > nLineStart + begin.GetLineLength(nLine))
            nLineStart += begin.GetLineLength(nLine++) + 1;
        aPoints[i] = nLines == 0 ? QM::Base::CTextPoint()
                                 : QM::Base::CTextPoint(std::min(nOffset - nLineStart, begin.GetLineLength(nLine)), nLine);
    }
    return aPoints;
}

std::vector<int> OffsetsOf(const QM::Editor::CTextIterator& begin, const std::vector<QM::Base::CTextPoint>& aPoints)
{
    std::vector<int> aOffsets(aPoints.size(), 0);
    const int nLines = begin.GetLinesCount();
    int nLine = 0;
    int nLineStart = 0;
    for (const size_t i : AscendingOrder(aPoints))
    {
        const QM::Base::CTextPoint& pt = aPoints[i];
        if (pt.y < 0 || pt.y >= nLines)
            continue;
        for (; nLine < pt.y; ++nLine)
            nLineStart += begin.GetLineLength(nLine) + 1;
        aOffsets[i] = nLineStart + pt.x;
    }
    return aOffsets;
}

} // namespace

// Statuses -------------------------------------------------------------------------------------

CFindOutputStatus::CFindOutputStatus(CFindOutputStatusFileGroup* pGroup, int nStart, int nColumn, int nLine)
    : m_pGroup(pGroup), m_nStart(nStart), m_nColumn(nColumn), m_nLine(nLine)
{
}

namespace
{

// "file(line):text", or "file(line,column):text" with a column; made in one allocation, as a
// large result list makes thousands of them at once.
std::wstring ResultText(const std::wstring& sFile, int nLine, const int* pColumn, const std::wstring& sLineText)
{
    wchar_t place[32];
    const int nPlace = pColumn ? std::swprintf(place, 32, L"(%d,%d):", nLine, *pColumn)
                               : std::swprintf(place, 32, L"(%d):", nLine);
    std::wstring s;
    s.reserve(sFile.size() + static_cast<std::size_t>(nPlace) + sLineText.size());
    s.append(sFile).append(place, static_cast<std::size_t>(nPlace)).append(sLineText);
    return s;
}

} // namespace

void CFindOutputStatus::BuildText(const std::wstring& sLineText)
{
    m_sText = ResultText(m_pGroup->GetFileName(), m_nLine, nullptr, sLineText);
}

void CReplaceOutputStatus::BuildText(const std::wstring& sLineText)
{
    m_sText = ResultText(m_pGroup->GetFileName(), m_nLine, &m_nColumn, sLineText);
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
    AddPointsFrom(0);
    pBuffer->sigAfterTextChange.connect(
        boost::bind(&CFindOutputStatusFileGroup::OnBufferChanged, this, boost::placeholders::_1));
}

void CFindOutputStatusFileGroup::Add(CFindOutputStatus* pStatus)
{
    Add(std::vector<CFindOutputStatus*>{pStatus});
}

void CFindOutputStatusFileGroup::Add(const std::vector<CFindOutputStatus*>& aStatuses)
{
    const size_t nFirst = m_aStatuses.size();
    m_aStatuses.insert(m_aStatuses.end(), aStatuses.begin(), aStatuses.end());
    if (m_pBuffer)
        AddPointsFrom(nFirst);
}

void CFindOutputStatusFileGroup::AddPointsFrom(size_t nFirst)
{
    std::vector<int> aOffsets;
    for (size_t i = nFirst; i < m_aStatuses.size(); ++i)
        aOffsets.push_back(m_aStatuses[i]->GetStart());
    std::vector<QM::Base::CTextPoint> aPoints;
    try
    {
        aPoints = PointsOf(m_pBuffer->Begin(), aOffsets);
    }
    catch (...)
    {
        aPoints.assign(aOffsets.size(), QM::Base::CTextPoint());
    }
    m_aPoints.resize(nFirst);
    m_aPoints.insert(m_aPoints.end(), aPoints.begin(), aPoints.end());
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
    std::vector<bool> aFailed(m_aPoints.size(), false);
    for (size_t i = 0; i < m_aPoints.size(); ++i)
    {
        try
        {
            pContext->AdjustPoint(&m_aPoints[i]);
        }
        catch (...)
        {
            aFailed[i] = true;
        }
    }
    // Every start once more, in one walk over the lines: a keystroke costs the buffer's
    // length, not that length for each result.
    const std::vector<int> aOffsets = OffsetsOf(*begin, m_aPoints);
    for (size_t i = 0; i < m_aStatuses.size() && i < aOffsets.size(); ++i)
        m_aStatuses[i]->SetStart(aFailed[i] ? 0 : aOffsets[i]);
}

// The manager ----------------------------------------------------------------------------------

struct CFindOutputMgr::SClearedLines
{
    std::map<int, CFindOutputStatus*> lineMap;
    std::unordered_multimap<std::wstring, CFindOutputStatusFileGroup*> groupsByKey;
    std::vector<std::unique_ptr<CFindOutputStatusFileGroup>> aGroups;
    std::vector<QM::SDK::IOutputStatus*> aPlainLines;

    ~SClearedLines()
    {
        lineMap.clear();
        aGroups.clear();
        for (QM::SDK::IOutputStatus* pLine : aPlainLines)
            pLine->Release();
    }
};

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
    // The lines of the runs before are freed on the user-interface thread's next turn, not
    // here: thousands of them take a while, and the next run, started right after, reads its
    // first files meanwhile. Nothing reaches them from here on.
    auto pOld = std::make_shared<SClearedLines>();
    pOld->lineMap.swap(m_lineMap);
    pOld->groupsByKey.swap(m_groupsByKey);
    pOld->aGroups.swap(m_aGroups);
    pOld->aPlainLines.swap(m_aPlainLines);
    m_aUnkeyedGroups.clear();
    if (!pOld->aGroups.empty() || !pOld->aPlainLines.empty())
        Win::PostToUIThread([pOld]() mutable { pOld.reset(); });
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
    // Results come file by file: most belong to the group made last.
    if (!m_aGroups.empty() && Win::PathsEqual(m_aGroups.back()->GetFileName(), sFileName))
        return m_aGroups.back().get();
    const std::wstring sKey(Win::PathMatchKey(sFileName));
    if (!sKey.empty())
    {
        const auto range = m_groupsByKey.equal_range(sKey);
        for (auto it = range.first; it != range.second; ++it)
            if (Win::PathsEqual(it->second->GetFileName(), sFileName))
                return it->second;
    }
    // A name without a key may equal a name of any key, and a keyed one a name without.
    for (CFindOutputStatusFileGroup* pGroup : m_aUnkeyedGroups)
        if (Win::PathsEqual(pGroup->GetFileName(), sFileName))
            return pGroup;
    if (sKey.empty())
        for (const auto& pGroup : m_aGroups)
            if (Win::PathsEqual(pGroup->GetFileName(), sFileName))
                return pGroup.get();
    if (!bCreate)
        return nullptr;
    m_aGroups.push_back(std::make_unique<CFindOutputStatusFileGroup>(sFileName));
    CFindOutputStatusFileGroup* pGroup = m_aGroups.back().get();
    if (sKey.empty())
        m_aUnkeyedGroups.push_back(pGroup);
    else
        m_groupsByKey.emplace(sKey, pGroup);
    // A document open already gets no opened signal: its results follow its edits from now.
    if (QM::Editor::IDocBuffer* pBuffer = OpenBufferOf(m_pApplication, sFileName))
        pGroup->Attach(pBuffer);
    return pGroup;
}

void CFindOutputMgr::AddResult(const std::wstring& sFileName, const std::wstring& sLineText, int nStart,
                               int nColumn, int nLine, bool bReplace)
{
    SOutputLine line;
    line.bResult = true;
    line.sFileName = sFileName;
    line.sText = sLineText;
    line.nStart = nStart;
    line.nColumn = nColumn;
    line.nLine = nLine;
    AddLines({line}, bReplace);
}

void CFindOutputMgr::AddLines(const std::vector<SOutputLine>& aLines, bool bReplace)
{
    CheckWindow();
    IFindOutputStatusFactory& factory = bReplace ? static_cast<IFindOutputStatusFactory&>(m_replaceFactory)
                                                 : static_cast<IFindOutputStatusFactory&>(m_findFactory);
    std::vector<QM::SDK::IOutputStatus*> aShown;
    aShown.reserve(aLines.size());
    // The new results of each group, in the order the groups first got one.
    std::vector<std::pair<CFindOutputStatusFileGroup*, std::vector<CFindOutputStatus*>>> aAdded;
    // The window shows each status on one line of its own, after the lines it has.
    int nWindowLine = m_nNextLine;
    for (const SOutputLine& line : aLines)
    {
        if (!line.bResult)
        {
            auto* pPlain = new CBaseOutputStatus(line.sText);
            m_aPlainLines.push_back(pPlain);
            aShown.push_back(pPlain);
            ++nWindowLine;
            continue;
        }
        std::wstring sActive;
        const std::wstring* pName = &line.sFileName;
        if (line.sFileName == kSelectionFileName && m_pApplication)
        {
            try
            {
                sActive = m_pApplication->GetDocManager()->GetActiveDocument()->GetPathName();
                pName = &sActive;
            }
            catch (const QM::Base::CException&)
            {
                // No active document: the pseudo name stays.
            }
        }
        CFindOutputStatusFileGroup* pGroup = GroupOf(*pName, true);
        CFindOutputStatus* pStatus = factory.Create(pGroup, line.sText, line.nStart, line.nColumn, line.nLine);
        auto it = std::find_if(aAdded.rbegin(), aAdded.rend(), [&](const auto& added) { return added.first == pGroup; });
        if (it == aAdded.rend())
        {
            aAdded.emplace_back(pGroup, std::vector<CFindOutputStatus*>());
            it = aAdded.rbegin();
        }
        it->second.push_back(pStatus);
        m_lineMap.emplace(nWindowLine++, pStatus);
        aShown.push_back(pStatus);
    }
    for (const auto& [pGroup, aStatuses] : aAdded)
        pGroup->Add(aStatuses);
    m_pWindow->AddStatuses(aShown);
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
        // A view made for the file just now is scrolled again once it has its size.
        pEdit->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(0);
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
    if (GetResultAt(nLine) || !QM::Base::IsAlive(m_pWindow) || !QM::Base::IsAlive(m_pApplication))
    {
        GoToResult(nLine, true);
        return;
    }
    // Another line of the bar that names a file and a line (PHP's messages of a previewed page):
    // the file opens there.
    QM::SDK::CFileLink link;
    if (!QM::SDK::FindFileAndLine(m_pWindow->GetLine(nLine), link) || !Win::IsFile(link.m_sPath))
        return;
    if (QM::SDK::IPathNavigator* pNavigator = m_pApplication->GetPathNavigator())
    {
        m_pWindow->SetCurrentLine(nLine);
        pNavigator->Navigate(link, 1);
    }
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
        pManager->AddLines(lines, false);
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
