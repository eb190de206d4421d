#include "Editor/Components/View/viewbuffer/ViewBufferNew.h"

#include "Editor/LoggedStep.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/ICodeColapsingManager.h"
#include "Logger/Logger.h"
#include "Win/Gui/CatchUp.h"
#include "Win/Gui/Wnd.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace QM::Editor
{

using QM::Base::CException;
using QM::Base::CTextPoint;
using namespace boost::placeholders;

namespace
{

constexpr const wchar_t* kDeleteLabel = L"error text delete ViewBuffer ";
constexpr const wchar_t* kAfterDeleteLabel = L"error text delete ViewBufferAfterTextDelete ";

// A document of more lines than this is laid out a part at a time: its lines first stand in for
// their document lines unmeasured, those on screen are laid out before each paint and the rest in
// slices between the window's events, so that opening a large file never holds the window long.
constexpr int kLinesLaidOutAtOnce = 20000;
// How long a slice may hold the window, and the most stand-in lines laid out between two looks
// at the clock.
constexpr auto kLayoutSlice = std::chrono::milliseconds(20);
constexpr int kStandInRun = 2048;
// The lines the search for the widest line compares between two looks at the clock, and at most
// in one turn of the event loop (some milliseconds' worth).
constexpr int kWidestScanStep = 4096;
constexpr int kWidestScanTurn = 16384;
// While a view that is not shown yet makes the stand-ins of a large file, the other windows
// repaint this often (the user's input, timers and sockets wait).
constexpr auto kCatchUpEvery = std::chrono::milliseconds(40);

} // namespace

// The character sizes of the view as stand-in lines hold them: a line holding these is a stand-in.
// Their cells, built when read, measure through the view's own.
class CViewBufferNew::CStandInSizes : public ICharSizeInfo
{
public:
    explicit CStandInSizes(ITextSettings* pSettings) : m_pSettings(pSettings) {}
    Win::SIZE GetDefaultCharSize() override { return Sizes()->GetDefaultCharSize(); }
    Win::SIZE GetCharSize(wchar_t ch, int x) override { return Sizes()->GetCharSize(ch, x); }
    Win::SIZE GetCharSizeAt(const SDocCharData& cell, int x) override { return Sizes()->GetCharSizeAt(cell, x); }
    void WriteCrashDump(const std::wstring& sPath, IDocBuffer* pBuffer) override
    {
        Sizes()->WriteCrashDump(sPath, pBuffer);
    }

private:
    ICharSizeInfo* Sizes() { return m_pSettings->GetCharSizeInfo(); }

    ITextSettings* m_pSettings;
};

namespace
{

// A view line standing in for a whole document line that is not laid out yet: one line without
// word wrap, laid out on demand, its right edge taken as one column a character (its characters
// are not measured). Reading its cells gives the plain layout of the text.
CViewLine* MakeStandIn(const CTextIterator& lineBegin, int nLength, ICharSizeInfo* pSizes, int nColumn)
{
    const int nLine = lineBegin.GetPos().y;
    auto pLine = std::make_unique<CViewLine>(lineBegin, pSizes);
    pLine->SetLaidOutOnDemand(nLength, nLength * nColumn);
    pLine->SetPlainZones();
    pLine->m_eolAttr1 = nLength;
    pLine->SetEolAttr2(nLine);
    return pLine.release();
}

// Line moves noted and not yet taken by every line: past this many the lines take them all (a
// read takes those it has not seen, one comparison each).
constexpr std::size_t kMovesWaiting = 256;
// Lines a move waits for, past which a group of lines works its moves out together (a pass over
// a group halves its lines once for each move, against a walk over the moves for each line).
constexpr std::size_t kLinesAMoveTogether = 8;
// Line objects made from the store's records (for a paint, a hit test, a caret's line) past which
// the view turns its plain lines back into records from the event loop: some hundreds of
// kilobytes, a scroll through a large file's pages.
constexpr std::size_t kObjectsKept = 4096;

} // namespace

CViewBufferNew::CViewBufferNew(IDocBuffer* pDoc, ITextSettings* pTextSettings,
                               QM::SDK::ICodeColapsingManager* pManager, IViewEdit* pView)
    : m_pManager(pManager), m_pDoc(pDoc), m_pTextSettings(pTextSettings), m_pView(pView), m_widest(m_Text),
      m_pStandInSizes(std::make_unique<CStandInSizes>(pTextSettings))
{
    if (m_pManager)
        m_pManager->sigBlockChanged.connect(boost::bind(&CViewBufferNew::OnBlockChanged, this, _1));
    m_pDoc->sigBeforeTextInsert.connect(boost::bind(&CViewBufferNew::OnBeforeTextInsert, this, _1, _2));
    m_pDoc->sigAfterTextInsert.connect(boost::bind(&CViewBufferNew::OnAfterTextInsert, this, _1, _2));
    m_pDoc->sigBeforeTextDelete.connect(boost::bind(&CViewBufferNew::OnBeforeTextDelete, this, _1, _2));
    m_pDoc->sigAfterTextDelete.connect(boost::bind(&CViewBufferNew::OnAfterTextDelete, this, _1, _2));
    m_pDoc->sigTextReset.connect(boost::bind(&CViewBufferNew::OnTextReset, this));
    m_pDoc->sigChangeComplete.connect(boost::bind(&CViewBufferNew::RunQueuedRelayout, this));
    m_Text.CallWhenManyMade(kObjectsKept, [this] { ScheduleTurnBack(); });
}

CViewBufferNew::~CViewBufferNew()
{
    m_nValid2 = QM::Base::kValidDestroyed;
}

// ---------------------------------------------------------------------------
// Positions

CTextIterator CViewBufferNew::DocAt(int x, int nLine)
{
    CTextIterator it = m_pDoc->Begin();
    it.SetPos(x, nLine);
    return it;
}

CTextIterator CViewBufferNew::DocLineEnd(int nLine)
{
    const CLineIterator line = m_pDoc->LineBegin() + nLine;
    return DocAt((*line).GetLength(), nLine);
}

int CViewBufferNew::ViewLineOf(const CTextIterator& docPos)
{
    CViewTextIterator it = Begin();
    it.SetDocPos(docPos);
    return it.GetPos().y;
}

CTextPoint CViewBufferNew::DocStartOf(int nViewLine)
{
    CViewTextIterator it = Begin();
    it.SetPos(0, nViewLine);
    return it.GetDocPos().GetPos();
}

CTextPoint CViewBufferNew::DocEndOf(int nViewLine)
{
    CViewTextIterator it = Begin();
    it.SetPos(m_Text.LengthAt(static_cast<std::size_t>(nViewLine)), nViewLine);
    return it.GetDocPos().GetPos();
}

int CViewBufferNew::FirstOfRegion(int nDocLine)
{
    int nView = ViewLineOf(DocAt(0, nDocLine));
    for (int i = 0; i < 2; ++i)
        nView = ViewLineOf(DocAt(0, DocStartOf(nView).y));
    return nView;
}

int CViewBufferNew::LastOfRegion(int nDocLine)
{
    int nView = ViewLineOf(DocLineEnd(nDocLine));
    for (int i = 0; i < 2; ++i)
        nView = ViewLineOf(DocLineEnd(DocEndOf(nView).y));
    return nView;
}

// ---------------------------------------------------------------------------
// Filling

std::unique_ptr<IFiller, void (*)(IFiller*)> CViewBufferNew::CreateFiller()
{
    const bool bWrap = m_pTextSettings->GetWordWrap() && !m_bUnwrappedUntilShown;
    IFiller* pFiller = m_pManager ? m_pManager->CreateFiller(bWrap) : nullptr;
    if (!pFiller)
        pFiller =
            new CLineFiller(m_pTextSettings->GetCharSizeInfo(), bWrap ? m_pTextSettings->GetTextWidth() : 0);
    return {pFiller, [](IFiller* p)
            {
                if (p && p->m_nValid == QM::Base::kValidAlive)
                    delete p;
            }};
}

int CViewBufferNew::FillRange(IFiller* pFiller, int nFirst, int nLast, int nIndex)
{
    const int nStart = nIndex;
    // Our own filler makes lines laid out on demand; another one (folding)
    // builds every cell, and its lines that are plain text are turned into
    // lines laid out on demand here, so a view holds cells only for the
    // lines it reads.
    const bool bForeign = dynamic_cast<CLineFiller*>(pFiller) == nullptr;
    // The new lines go into the view in one insertion at the end: one per document line would
    // move every line below the range once for each of them.
    std::vector<CViewLine*> aNew;
    auto insertNew = [&]
    {
        for (CViewLine* pLine : aNew)
            pLine->FollowMoves(&m_moves);
        m_Text.insert(m_Text.begin() + nIndex, aNew.begin(), aNew.end());
        // Nobody holds the new lines yet: the plain ones are kept as records from the start.
        m_Text.TurnBack(static_cast<std::size_t>(nIndex), static_cast<std::size_t>(nIndex) + aNew.size());
        nIndex += static_cast<int>(aNew.size());
        aNew.clear();
    };
    try
    {
        CLineIterator line = m_pDoc->LineBegin() + nFirst;
        for (int nLine = nFirst; nLine <= nLast; ++nLine)
        {
            CViewLine* pPrev = !aNew.empty()                  ? aNew.back()
                               : nIndex > 0 && !m_Text.empty() ? m_Text[nIndex - 1]
                                                                : nullptr;
            std::vector<CViewLine*>& aLines = pFiller->Fill(line, pPrev, 0);
            if (bForeign)
            {
                // The filler may have appended the rest of a collapsed block's
                // last line to the previous line.
                if (pPrev)
                    pPrev->KeepCellsIfChanged();
                for (CViewLine* pLine : aLines)
                    pLine->TryLayOutOnDemand();
            }
            aNew.insert(aNew.end(), aLines.begin(), aLines.end());
            m_nLinesLaidOut += static_cast<long long>(aLines.size());
            aLines.clear();
            ++line;
        }
    }
    catch (...)
    {
        // What was laid out before the failure stays the view's, as when each line went in at once.
        insertNew();
        throw;
    }
    insertNew();
    return nIndex - nStart;
}

void CViewBufferNew::DeleteTracked(int nStart, int nEnd)
{
    int& nMax = m_widest.m_nMaxLineNum;
    if (nMax >= nStart && nMax < nEnd)
    {
        m_bWidestLost = true;
        m_nLostWidth = m_widest.WidthAt(nMax);
    }
    else if (nMax >= nEnd)
        nMax -= nEnd - nStart;
    if (m_bWidestScan)
        ScanDeleted(nStart, nEnd);
    DeleteLines(nStart, nEnd);
}

void CViewBufferNew::InsertedTracked(int nIndex, int nCount)
{
    // Only the new lines are compared with the widest one. When that one was
    // among the lines thrown away, a new line at least as wide takes its
    // place (no line before it was as wide); otherwise all lines are searched.
    // While a scan runs, the widest line named is only the widest known so far, and so is what
    // these steps make of it.
    if (m_bWidestScan)
        ScanInserted(nIndex, nCount);
    if (m_bWidestLost && nCount > 0 &&
        m_widest.WidthAt(m_widest.Find(nIndex, nCount)) >= m_nLostWidth)
        m_widest.m_nMaxLineNum = m_widest.Find(nIndex, nCount);
    else if (m_bWidestLost || m_widest.m_nMaxLineNum < 0)
    {
        if (DefersWidestScan())
        {
            int nKnown = nCount > 0 ? m_widest.Find(nIndex, nCount) : -1;
            if (m_bWidestScan && m_nScanBest >= 0 &&
                (nKnown < 0 || m_widest.WidthAt(m_nScanBest) >= m_widest.WidthAt(nKnown)))
                nKnown = m_nScanBest;
            m_widest.m_nMaxLineNum = nKnown >= 0 || GetLinesCount() == 0 ? nKnown : 0;
            StartWidestScan();
        }
        else
        {
            m_bWidestScan = false;
            m_widest.Recompute();
        }
    }
    else
        m_widest.OnInserted(nIndex, nCount);
    m_bWidestLost = false;
}

bool CViewBufferNew::DefersWidestScan()
{
    // As the stand-in lines: only a view on the window's thread has an event loop to slice in.
    return m_pView && Win::IsUIThread() && GetLinesCount() > kLinesLaidOutAtOnce;
}

void CViewBufferNew::StartWidestScan()
{
    if (!m_bWidestScan)
    {
        m_bWidestScan = true;
        m_nScanNext = 0;
        m_nScanBest = -1;
    }
    ScheduleWidestSlice();
}

void CViewBufferNew::ScanDeleted(int nStart, int nEnd)
{
    if (nStart >= m_nScanNext)
        return;
    if (m_nScanBest >= nStart && m_nScanBest < nEnd)
    {
        // The widest line compared went: the lines compared before it may hold the next widest.
        m_nScanNext = 0;
        m_nScanBest = -1;
        return;
    }
    if (m_nScanBest >= nEnd)
        m_nScanBest -= nEnd - nStart;
    m_nScanNext -= std::min(nEnd, m_nScanNext) - nStart;
}

void CViewBufferNew::ScanInserted(int nIndex, int nCount)
{
    // Lines inserted where the scan has not got to yet are compared when it gets there.
    if (nCount <= 0 || nIndex >= m_nScanNext)
        return;
    if (m_nScanBest >= nIndex)
        m_nScanBest += nCount;
    m_nScanNext += nCount;
    const int nLocal = m_widest.Find(nIndex, nCount);
    if (m_nScanBest < 0)
    {
        m_nScanBest = nLocal;
        return;
    }
    const int nOld = m_widest.WidthAt(m_nScanBest);
    const int nNew = m_widest.WidthAt(nLocal);
    if (nNew > nOld || (nNew == nOld && nLocal < m_nScanBest))
        m_nScanBest = nLocal;
}

void CViewBufferNew::ScheduleWidestSlice()
{
    if (m_bWidestSliceQueued || !m_bWidestScan)
        return;
    // Without an event loop to come back from, the scan is made now.
    if (!PostOnce(m_bWidestSliceQueued, &CViewBufferNew::RunWidestSlice))
    {
        m_bWidestScan = false;
        m_widest.Recompute();
    }
}

void CViewBufferNew::RunWidestSlice()
{
    if (!m_bWidestScan)
        return;
    // Inside a change (a dialog it shows runs a loop) the lines may be half replaced: the scan
    // goes on once the change is complete.
    if (IsChanging())
    {
        m_bWidestWaitsForChange = true;
        return;
    }
    // Stand-in lines are measured by their length: the widest of them would go as the layout
    // gets to it, and the scan would begin again after each of its slices. It waits until the
    // layout is done (the layout's end schedules it).
    if (m_bStandInsLeft)
        return;
    const auto deadline = std::chrono::steady_clock::now() + kLayoutSlice;
    const int nCount = GetLinesCount();
    int i = std::min(m_nScanNext, nCount);
    int nBest = m_nScanBest;
    int nBestWidth = nBest >= 0 ? m_widest.WidthAt(nBest) : -1;
    const int nTurnEnd = i + std::min(kWidestScanTurn, nCount - i);
    while (i < nTurnEnd)
    {
        const int nStop = std::min(nTurnEnd, i + kWidestScanStep);
        for (; i < nStop; ++i)
        {
            const int nWidth = m_widest.WidthAt(i);
            if (nWidth > nBestWidth)
            {
                nBest = i;
                nBestWidth = nWidth;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
    }
    m_nScanNext = i;
    m_nScanBest = nBest;
    if (i < nCount)
    {
        ScheduleWidestSlice();
        return;
    }
    m_bWidestScan = false;
    const int nKnown = m_widest.m_nMaxLineNum;
    const bool bSameWidth = nKnown >= 0 && nKnown < nCount && nBest >= 0 &&
                            m_widest.WidthAt(nKnown) == nBestWidth;
    if (bSameWidth || nBest < 0)
    {
        m_widest.m_nMaxLineNum = nBest;
        return;
    }
    // A new width of the text: the scroll bars hear of it as of any change of the lines.
    try
    {
        BetweenChangeSignals([&] { m_widest.m_nMaxLineNum = nBest; });
    }
    catch (const CException& e)
    {
        QM::Log::CSpecialMessageWriter(L"error ViewBuffer widest line - " + e.GetMessage());
    }
}

void CViewBufferNew::FillAll()
{
    MarkChanged(0, INT_MAX);
    m_widest.m_nMaxLineNum = -1;
    m_bWidestScan = false;
    m_bStandInsLeft = false;
    if (!m_Text.empty())
        DeleteLines(0, static_cast<int>(m_Text.size()));
    // No line is left that has not taken the moves.
    m_moves.Forget();
    auto pFiller = CreateFiller();
    m_Text.reserve(m_pDoc->GetLinesCount());
    if (StandsIn())
    {
        FillStandIns(pFiller.get());
        m_bStandInsLeft = true;
        m_nSliceScan = 0;
        m_bFoundInPass = false;
        ScheduleLayoutSlice();
    }
    else
    {
        FillRange(pFiller.get(), 0, m_pDoc->GetLinesCount() - 1, 0);
        m_widest.Recompute();
    }
}

bool CViewBufferNew::StandsIn()
{
    // Stand-in lines are laid out later by the view, from the event loop; a buffer of its own
    // (without a view, or off the window's thread) lays everything out at once.
    if (!m_pView || !Win::IsUIThread())
        return false;
    return (m_bUnwrappedUntilShown && m_pTextSettings->GetWordWrap()) ||
           m_pDoc->GetLinesCount() > kLinesLaidOutAtOnce;
}

bool CViewBufferNew::WaitsForWidth()
{
    return m_bUnwrappedUntilShown && m_pTextSettings->GetWordWrap();
}

void CViewBufferNew::FillStandIns(IFiller* pFiller)
{
    const int nColumn = m_pTextSettings->GetCharSizeInfo()->GetDefaultCharSize().cx;
    const int nCount = m_pDoc->GetLinesCount();
    // Hundreds of thousands of line records take the memory they need page by page: the windows
    // catch up meanwhile. Only while this one is not shown, so that nothing paints the lines
    // half made.
    const bool bCatchUp = m_bUnwrappedUntilShown && nCount > kLinesLaidOutAtOnce;
    auto nextCatchUp = std::chrono::steady_clock::now() + kCatchUpEvery;
    // The widest line is found as the lines are made: a scan after them would read every line
    // again from memory.
    int nWidest = -1;
    int nWidestWidth = -1;
    const auto compare = [&](int nFrom)
    {
        for (int i = nFrom; i < GetLinesCount(); ++i)
            if (const int nWidth = m_widest.WidthAt(i); nWidth > nWidestWidth)
            {
                nWidest = i;
                nWidestWidth = nWidth;
            }
    };
    CLineIterator line = m_pDoc->LineBegin();
    for (int n = 0; n < nCount; ++n, ++line)
    {
        if (bCatchUp && (n & 1023) == 0 && std::chrono::steady_clock::now() >= nextCatchUp)
        {
            Win::LetWindowsCatchUp();
            nextCatchUp = std::chrono::steady_clock::now() + kCatchUpEvery;
        }
        const int nFrom = GetLinesCount();
        if (m_pManager && !m_pManager->IsLineWhole(n))
            FillRange(pFiller, n, n, nFrom);
        else
        {
            std::unique_ptr<CViewLine> pLine(
                MakeStandIn(line.GetLineBegin(), (*line).GetLength(), m_pStandInSizes.get(), nColumn));
            pLine->FollowMoves(&m_moves);
            m_Text.push_back(pLine.get());
            pLine.release();
            m_Text.TurnBack(static_cast<std::size_t>(nFrom), static_cast<std::size_t>(nFrom) + 1);
        }
        compare(nFrom);
    }
    m_widest.m_nMaxLineNum = nWidest;
}

bool CViewBufferNew::IsStandIn(int nLine) const
{
    return m_Text.CharSizeAt(static_cast<std::size_t>(nLine)) == m_pStandInSizes.get();
}

int CViewBufferNew::LayOutStandIns(int nFrom, int nEnd, const std::chrono::steady_clock::time_point* pDeadline)
{
    auto pFiller = CreateFiller();
    int i = std::max(0, nFrom);
    bool bLaidOut = false;
    while (i < std::min(nEnd, GetLinesCount()))
    {
        if (!IsStandIn(i))
        {
            ++i;
            continue;
        }
        // At least one run a call, so that every slice gets on.
        if (bLaidOut && pDeadline && std::chrono::steady_clock::now() >= *pDeadline)
            break;
        // A run of stand-ins for consecutive document lines.
        const int nDocFirst = m_Text.DocStartAt(i).y;
        const int nLimit = std::min({nEnd, GetLinesCount(), i + kStandInRun});
        int j = i + 1;
        while (j < nLimit && IsStandIn(j) && m_Text.DocStartAt(j).y == nDocFirst + (j - i))
            ++j;
        m_bFoundInPass = true;
        DeleteTracked(i, j);
        const int nInserted = FillRange(pFiller.get(), nDocFirst, nDocFirst + (j - i) - 1, i);
        InsertedTracked(i, nInserted);
        MarkChanged(i, nInserted == j - i ? i + nInserted - 1 : INT_MAX);
        i += nInserted;
        bLaidOut = true;
    }
    return i;
}

void CViewBufferNew::LayOutShownStandIns()
{
    if (!m_bStandInsLeft || WaitsForWidth() || !m_pView || IsChanging())
        return;
    try
    {
        IVisible* pVisible = m_pView->GetTextProcessor()->GetVisible();
        const int nFirst = pVisible->GetFirstVisibleLine().GetPos();
        const int nEnd = std::min(GetLinesCount(), pVisible->GetLastVisibleLine().GetPos() + 2);
        bool bAny = false;
        for (int i = std::max(0, nFirst); i < nEnd && !bAny; ++i)
            bAny = IsStandIn(i);
        if (bAny)
            BetweenChangeSignals([&] { LayOutStandIns(nFirst, nEnd, nullptr); });
    }
    catch (const CException& e)
    {
        // The lines show as they stand until the slices get to them.
        QM::Log::CSpecialMessageWriter(L"error ViewBuffer layout of the lines shown - " + e.GetMessage());
    }
}

void CViewBufferNew::ScheduleLayoutSlice()
{
    if (m_bSliceQueued || !m_bStandInsLeft || WaitsForWidth())
        return;
    PostOnce(m_bSliceQueued, &CViewBufferNew::RunLayoutSlice);
}

void CViewBufferNew::RunLayoutSlice()
{
    if (!m_bStandInsLeft || WaitsForWidth())
        return;
    // In a loop run inside a change (a dialog it shows): the slices go on once it is complete.
    if (IsChanging())
    {
        m_bSliceWaitsForChange = true;
        return;
    }
    try
    {
        int i = m_nSliceScan;
        const int nCount = GetLinesCount();
        while (i < nCount && !IsStandIn(i))
            ++i;
        if (i >= nCount)
        {
            // An edit may have moved lines across the place a slice stopped: done only when a pass
            // over every line finds none.
            m_nSliceScan = 0;
            if (!m_bFoundInPass)
            {
                StandInsDone();
                return;
            }
            m_bFoundInPass = false;
        }
        else
        {
            const auto deadline = std::chrono::steady_clock::now() + kLayoutSlice;
            BetweenChangeSignals([&] { m_nSliceScan = LayOutStandIns(i, INT_MAX, &deadline); });
        }
    }
    catch (const CException& e)
    {
        // The lines left show as they stand; a relayout (a new width, the settings) starts again.
        QM::Log::CSpecialMessageWriter(L"error ViewBuffer layout slice - " + e.GetMessage());
        StandInsDone();
        return;
    }
    ScheduleLayoutSlice();
}

void CViewBufferNew::LayOutOnceShown()
{
    m_bUnwrappedUntilShown = false;
    if (!m_bStandInsLeft)
    {
        // Laid out without wrapping while hidden: wrapped now.
        if (m_pTextSettings->GetWordWrap())
            OnTextSettingsChanged();
        return;
    }
    m_nWrapWidth = m_pTextSettings->GetTextWidth();
    if (IsChanging())
    {
        m_bRelayoutQueued = true;
        return;
    }
    if (GetLinesCount() > kLinesLaidOutAtOnce)
    {
        ScheduleLayoutSlice();
        return;
    }
    BetweenChangeSignals([this] { LayOutStandIns(0, INT_MAX, nullptr); });
    StandInsDone();
}

void CViewBufferNew::StandInsDone()
{
    m_bStandInsLeft = false;
    m_Text.Trim();
    ScheduleWidestSlice();
}

void CViewBufferNew::RebuildAll()
{
    // Outside a change of the document no edit is under way: what a change
    // that failed half way left of its bookkeeping goes (this is also how a
    // view recovers after a failed check).
    if (!m_pDoc->IsChanging())
    {
        m_nChangeDepth = 0;
        m_bRebuildAllAfter = false;
        if (m_pTextSettings->GetWordWrap())
            m_nWrapWidth = m_pTextSettings->GetTextWidth();
    }
    FillAll();
}

void CViewBufferNew::OnTextReset()
{
    m_nChangeDepth = 0;
    m_bRebuildAllAfter = false;
    RebuildAll();
}

void CViewBufferNew::BetweenChangeSignals(const std::function<void()>& fnRebuild)
{
    {
        struct SDepth
        {
            int& n;
            ~SDepth() { --n; }
        } depth{++m_nOwnChangeDepth};
        // The after-signal comes even when the rebuild fails: whoever saved a
        // position before it must get the chance to let it go.
        try
        {
            sigBeforeChange();
            fnRebuild();
        }
        catch (...)
        {
            try
            {
                sigAfterChange();
            }
            catch (...)
            {
            }
            throw;
        }
        sigAfterChange();
    }
    // A listener of this change may have moved the text area meanwhile.
    RunQueuedRelayout();
}

bool CViewBufferNew::IsChanging() const
{
    return m_nOwnChangeDepth > 0 || m_pDoc->IsChanging();
}

void CViewBufferNew::OnTextSettingsChanged()
{
    // Laying everything out in the middle of a change, the document's or our
    // own, would pull the lines from under those told of it after us: the
    // relayout waits until the change is complete.
    if (IsChanging())
    {
        m_bRelayoutQueued = true;
        return;
    }
    m_bRelayoutQueued = false;
    m_nWrapWidth = m_pTextSettings->GetTextWidth();
    BetweenChangeSignals([this] { FillAll(); });
}

bool CViewBufferNew::PostOnce(bool& bQueued, void (CViewBufferNew::*pRun)())
{
    if (bQueued)
        return true;
    const std::weak_ptr<char> alive = m_pAlive;
    bool* pQueued = &bQueued;
    bQueued = Win::PostToUIThread(
        [this, alive, pQueued, pRun]
        {
            if (alive.expired())
                return;
            *pQueued = false;
            (this->*pRun)();
        });
    return bQueued;
}

void CViewBufferNew::ScheduleTurnBack()
{
    PostOnce(m_bTurnBackQueued, &CViewBufferNew::RunTurnBack);
}

void CViewBufferNew::RunTurnBack()
{
    // From the event loop nothing holds a line, unless a change shows a dialog that runs a loop of
    // its own: then the lines wait until it is complete.
    if (IsChanging())
    {
        m_bTurnBackWaitsForChange = true;
        return;
    }
    m_Text.TurnBack();
}

void CViewBufferNew::RunQueuedRelayout()
{
    if (m_bTurnBackWaitsForChange && !IsChanging())
    {
        m_bTurnBackWaitsForChange = false;
        ScheduleTurnBack();
    }
    if (m_bSliceWaitsForChange && !IsChanging())
    {
        m_bSliceWaitsForChange = false;
        ScheduleLayoutSlice();
    }
    if (m_bWidestWaitsForChange && !IsChanging())
    {
        m_bWidestWaitsForChange = false;
        ScheduleWidestSlice();
    }
    // One queued relayout at a time: a width that kept changing with every
    // relayout waits for the next change instead of looping here.
    if (!m_bRelayoutQueued || IsChanging() || m_bRunningQueued)
        return;
    struct SRunning
    {
        bool& b;
        ~SRunning() { b = false; }
    } running{m_bRunningQueued = true};
    try
    {
        OnTextSettingsChanged();
    }
    catch (const CException& e)
    {
        // The lines stay as they were; the next change of the width lays them out again.
        QM::Log::CSpecialMessageWriter(L"error ViewBuffer relayout - " + e.GetMessage());
    }
}

void CViewBufferNew::OnTextWidthChanged()
{
    if (!m_pTextSettings->GetWordWrap())
        return;
    const int nWidth = m_pTextSettings->GetTextWidth();
    if (nWidth == m_nWrapWidth && !m_bUnwrappedUntilShown)
        return;
    if (m_bUnwrappedUntilShown)
    {
        LayOutOnceShown();
        return;
    }
    m_nWrapWidth = nWidth;
    OnTextSettingsChanged();
}

void CViewBufferNew::LayOutUnwrappedUntilShown()
{
    m_bUnwrappedUntilShown = true;
}

void CViewBufferNew::EnsureShownLayout()
{
    if (m_bUnwrappedUntilShown)
        LayOutOnceShown();
    LayOutShownStandIns();
}

void CViewBufferNew::RegisterSettingsUser()
{
    m_pTextSettings->AddUser(this);
    m_nWrapWidth = m_pTextSettings->GetTextWidth();
}

Win::SIZE CViewBufferNew::GetTextSize()
{
    try
    {
        const CViewLine& line = *m_Text[m_widest.Get()];
        int nWidth = 0;
        const auto& cells = line.Cells();
        const int nCount = line.GetLength();
        for (int i = std::max(0, nCount - 3); i < nCount; ++i)
            nWidth = std::max(nWidth, static_cast<int>(cells[i].rc.right));
        const int nHeight = line.CharSize() ? line.CharSize()->GetDefaultCharSize().cy : 0;
        return Win::SIZE{nWidth, GetLinesCount() * nHeight};
    }
    catch (const CException&)
    {
        return Win::SIZE{0, 0};
    }
}

void CViewBufferNew::MarkChanged(int nFirst, int nLast)
{
    m_nChangedFirst = std::min(m_nChangedFirst, std::max(0, nFirst));
    m_nChangedLast = std::max(m_nChangedLast, nLast);
}

bool CViewBufferNew::TakeChangedLines(int* pnFirst, int* pnLast)
{
    const bool bAny = m_nChangedLast >= m_nChangedFirst;
    *pnFirst = m_nChangedFirst;
    *pnLast = m_nChangedLast;
    m_nChangedFirst = INT_MAX;
    m_nChangedLast = -1;
    return bAny;
}

// ---------------------------------------------------------------------------
// Renumbering and fake lines

void CViewBufferNew::Renumber(int nIndex, int nDelta, int nLine, int nNewFirst)
{
    const int nCount = GetLinesCount();
    int i = nIndex;
    for (; i < nCount; ++i)
    {
        const auto n = static_cast<std::size_t>(i);
        const bool bPhantom = m_Text.IsPhantomAt(n);
        const int nStart = m_Text.DocStartAt(n).y;
        if (nDelta == 0)
        {
            if (!bPhantom && nStart > nLine)
                break;
            if (bPhantom && nStart == nLine)
                m_Text[n]->SetDocStart(DocLineEnd(nLine));
            continue;
        }
        // The lines after the edited ones move as a whole, noted once; fake lines anchored to
        // the edited text (at the end of a line that may have changed) are anchored anew.
        if (!bPhantom && nStart > nLine)
            break;
        if (bPhantom)
        {
            m_Text[n]->SetDocStart(DocLineEnd(nStart + nDelta));
            continue;
        }
        m_Text.MoveByAt(n, nDelta);
    }
    if (nDelta == 0 || i >= nCount)
        return;
    const int nFirstMoved = m_Text.DocStartAt(static_cast<std::size_t>(i)).y;
    m_moves.Add(nFirstMoved, nDelta);
    // The lines laid out for the edit, and those anchored anew, stand where the move takes them.
    for (int j = std::max(0, nNewFirst); j < i; ++j)
        m_Text.FollowMovesAt(static_cast<std::size_t>(j), &m_moves);
    if (m_moves.Waiting() > kMovesWaiting)
        TakeAllMoves();
}

void CViewBufferNew::TakeAllMoves()
{
    // Lines that took the same moves (nearly all of a large file's lines took none since the
    // last time) work theirs out together, each group in one pass over its lines; a group of few
    // lines gains nothing by it, and its lines take theirs one by one. The lines are asked by
    // index: most are records, which need no object for it.
    using CGroup = std::pair<std::vector<std::size_t>, std::vector<int>>;
    std::map<std::uint32_t, CGroup> groups;
    // Neighbouring lines mostly took the same moves: the group of the line before serves first.
    CGroup* pLast = nullptr;
    std::uint32_t nLast = 0;
    const std::size_t nCount = m_Text.size();
    for (std::size_t i = 0; i < nCount; ++i)
        if (m_Text.FollowedMovesAt(i) == &m_moves && m_Text.MovesTakenAt(i) != m_moves.Count())
        {
            if (!pLast || nLast != m_Text.MovesTakenAt(i))
            {
                nLast = m_Text.MovesTakenAt(i);
                const bool bFirst = groups.empty();
                pLast = &groups[nLast];
                // The first is nearly always the large one: the lines none has read since the last time.
                if (bFirst)
                {
                    pLast->first.reserve(nCount);
                    pLast->second.reserve(nCount);
                }
            }
            pLast->first.push_back(i);
            pLast->second.push_back(m_Text.DocLineAsTakenAt(i));
        }
    std::vector<int> aDeltas;
    for (const auto& [nTaken, group] : groups)
    {
        const auto& [aGroup, aLines] = group;
        if (aGroup.size() < kLinesAMoveTogether * (m_moves.Count() - nTaken) ||
            !m_moves.DeltasSince(nTaken, aLines, aDeltas))
            continue;
        for (std::size_t i = 0; i < aGroup.size(); ++i)
            m_Text.TakeMovesAsAt(aGroup[i], aDeltas[i]);
    }
    for (std::size_t i = 0; i < nCount; ++i)
        m_Text.TakeMovesAt(i);
    m_moves.Forget();
}

CViewLine* CViewBufferNew::MakeFakeLine(const CTextIterator& docPos)
{
    auto* pLine = new CViewLine(docPos, m_pTextSettings->GetCharSizeInfo());
    pLine->m_bPhantom = true;
    pLine->FollowMoves(&m_moves);
    return pLine;
}

void CViewBufferNew::InsertFakeLine(const CTextIterator& docPos, bool bAtTop)
{
    const int nIndex = bAtTop ? 0 : ViewLineOf(docPos) + 1;
    MarkChanged(nIndex, INT_MAX);
    m_Text.insert(m_Text.begin() + nIndex, MakeFakeLine(docPos));
    InsertedTracked(nIndex, 1);
}

void CViewBufferNew::RemoveFakeLines()
{
    // A change of the view lines like any other: the selection and the top
    // line are kept at their document positions over it.
    BetweenChangeSignals(
        [this]
        {
            MarkChanged(0, INT_MAX);
            for (int i = GetLinesCount() - 1; i >= 0; --i)
                if (IsFake(i))
                    DeleteLines(i, i + 1);
            m_bWidestScan = false;
            m_widest.Recompute();
        });
    if (m_pView)
        m_pView->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(0);
}

// ---------------------------------------------------------------------------
// Rebuilds

void CViewBufferNew::OnBlockChanged(QM::SDK::CccBlock& block)
{
    BetweenChangeSignals([&] { RebuildBlock(block); });
}

void CViewBufferNew::RebuildBlock(const QM::SDK::CccBlock& block)
{
    const int a = block.nStartY;
    const int b = std::min(static_cast<int>(block.nEndY), m_pDoc->GetLinesCount() - 1);
    const int nFirst = ViewLineOf(DocAt(0, a));
    int nLast = 0;
    if (block.nCollapsed && b == m_pDoc->GetLinesCount() - 1)
        nLast = GetLinesCount() - 1;
    else
    {
        // The block's last character; an empty last line has none, and stepping back from its
        // start would end the rebuild on the line before, leaving the last line's old view line
        // beside the new one.
        CTextIterator end = DocLineEnd(b);
        if (end.GetPos().x > 0)
            --end;
        nLast = ViewLineOf(end);
    }
    // Fake lines after the block's last view line belong to the lines below.
    MarkChanged(nFirst, INT_MAX);
    DeleteTracked(nFirst, nLast + 1);
    auto pFiller = CreateFiller();
    InsertedTracked(nFirst, FillRange(pFiller.get(), a, b, nFirst));
}

bool CViewBufferNew::KeepsLayout(int nFirstView, int nLastView)
{
    const int nWrap =
        m_pTextSettings->GetWordWrap() && !m_bUnwrappedUntilShown ? m_pTextSettings->GetTextWidth() : 0;
    ICharSizeInfo* pSizes = m_pTextSettings->GetCharSizeInfo();
    const int nLast = std::min(nLastView, GetLinesCount() - 1);
    // Whether view line v is the plain layout of nLength characters of document line nDoc from
    // column nStart, its text ending at nRight.
    const auto same = [&](int v, int nDoc, int nStart, int nLength, int nRight)
    {
        if (v > nLast || IsStandIn(v))
            return false;
        const auto n = static_cast<std::size_t>(v);
        return !m_Text.IsPhantomAt(n) && !m_Text.HasFoldsAt(n) && m_Text.DocStartAt(n) == CTextPoint(nStart, nDoc) &&
               m_Text.LengthAt(n) == nLength &&
               (nLength == 0 || (m_Text.IsLaidOutOnDemandAt(n) && m_Text.RightAt(n) == nRight));
    };
    int v = std::max(0, nFirstView);
    while (v <= nLast)
    {
        if (IsStandIn(v))
        {
            ++v;
            continue;
        }
        const auto nFirst = static_cast<std::size_t>(v);
        const CTextPoint firstStart = m_Text.DocStartAt(nFirst);
        if (m_Text.IsPhantomAt(nFirst) || !m_Text.IsFirstViewLineAt(nFirst) || firstStart.x != 0)
            return false;
        // The breaks and widths the plain layout gives the line now (as FillPlainLine makes them).
        const int nDoc = firstStart.y;
        const auto& chars = (*(m_pDoc->LineBegin() + nDoc)).m_Chars;
        const int nLength = static_cast<int>(chars.size());
        int x = 0;
        int nZoneStart = 0;
        for (int nCol = 0; nCol < nLength; ++nCol)
        {
            int nWidth = pSizes->GetCharSizeAt(chars[nCol], x).cx;
            if (nWrap > 0 && nCol > nZoneStart && x + 2 * nWidth > nWrap)
            {
                if (!same(v, nDoc, nZoneStart, nCol - nZoneStart, x))
                    return false;
                ++v;
                nZoneStart = nCol;
                x = 0;
                nWidth = pSizes->GetCharSizeAt(chars[nCol], x).cx;
            }
            x += nWidth;
        }
        if (!same(v, nDoc, nZoneStart, nLength - nZoneStart, x))
            return false;
        ++v;
    }
    return true;
}

void CViewBufferNew::RebuildLines(int nFirst, int nLast)
{
    if (nFirst >= nLast)
        return;
    int nFirstView = 0;
    int nEndView = 0;
    int nFromDoc = 0;
    int nToDoc = 0;
    try
    {
        nFirstView = ViewLineOf(DocAt(0, nFirst));
        nFromDoc = DocStartOf(nFirstView).y;
        // nLast is past the last line, as the colours' writers give it: laying line nLast out
        // too laid out and painted the row below every recoloured line.
        if (nLast <= m_pDoc->GetLinesCount())
        {
            nEndView = ViewLineOf(DocLineEnd(nLast - 1));
            nToDoc = DocEndOf(nEndView).y;
        }
        else
        {
            nToDoc = m_pDoc->GetLinesCount() - 1;
            nEndView = GetLinesCount() - 1;
        }
    }
    catch (const CException&)
    {
        return;
    }
    // New colours change the layout only where a style makes a character wider or narrower:
    // lines whose breaks and widths stay (and stand-in lines, laid out with the colours they will
    // then have) are only painted again. A large file's first colours reach all of its lines.
    if (KeepsLayout(nFirstView, nEndView))
    {
        MarkChanged(nFirstView, nEndView);
        return;
    }
    struct SFake
    {
        CTextPoint anchor;
        bool bTop;
    };
    std::vector<SFake> aFakes;
    const bool bTopFake = GetLinesCount() > 0 && IsFake(0);
    for (int i = nFirstView; i <= nEndView; ++i)
        if (IsFake(i))
        {
            const CTextPoint anchor = m_Text.DocStartAt(static_cast<std::size_t>(i));
            aFakes.push_back(SFake{anchor, anchor == CTextPoint(0, 0) && bTopFake});
        }
    // Only the lines laid out again are measured: a keystroke costs the same in a file of any
    // length.
    DeleteTracked(nFirstView, nEndView + 1);
    auto pFiller = CreateFiller();
    const int nInserted = FillRange(pFiller.get(), nFromDoc, nToDoc, nFirstView);
    InsertedTracked(nFirstView, nInserted);
    // Lines below move only when the count changed.
    MarkChanged(nFirstView, nInserted == nEndView + 1 - nFirstView ? nFirstView + nInserted - 1 : INT_MAX);
    for (const SFake& fake : aFakes)
        InsertFakeLine(DocAt(fake.anchor.x, fake.anchor.y), fake.bTop);
}

// ---------------------------------------------------------------------------
// Edits

void CViewBufferNew::OnBeforeTextDelete(const CTextIterator& from, const CTextIterator& to)
{
    QM::Log::CFuncStackWriter scope("QM::Editor::CViewBufferNew::OnBeforeTextDelete");
    if (++m_nChangeDepth > 1)
    {
        m_bRebuildAllAfter = true;
        return;
    }
    try
    {
        RunLoggedStep(kDeleteLabel, 1,
                      [&]
                      {
                          if (m_pManager)
                              m_pManager->OnTextDeleted(from, to);
                      });
        RunLoggedStep(kDeleteLabel, 2, [&] { m_nFirstView = FirstOfRegion(from.GetPos().y); });
        RunLoggedStep(kDeleteLabel, 3, [&] { m_nFirstDocLine = DocStartOf(m_nFirstView).y; });
        RunLoggedStep(kDeleteLabel, 4, [&] { m_nLastView = LastOfRegion(to.GetPos().y); });
        RunLoggedStep(kDeleteLabel, 5, [&] { m_nLastDocLine = DocEndOf(m_nLastView).y; });
        RunLoggedStep(kDeleteLabel, 6, [&] { m_nRemovedBreaks = std::abs(to.GetPos().y - from.GetPos().y); });
    }
    catch (...)
    {
        m_bRebuildAllAfter = true;
        throw;
    }
}

void CViewBufferNew::OnAfterTextDelete(const CTextIterator& pos, int nCount)
{
    QM::Log::CFuncStackWriter scope("QM::Editor::CViewBufferNew::OnAfterTextDelete");
    const int nDepth = m_nChangeDepth;
    m_nChangeDepth = std::max(0, m_nChangeDepth - 1);
    if (m_bRebuildAllAfter || nDepth != 1)
    {
        if (m_pManager)
            m_pManager->RefreshVisibility(0, 0);
        if (m_nChangeDepth == 0)
            m_bRebuildAllAfter = false;
        RebuildAll();
        return;
    }
    int nStart = 0;
    int nEnd = 0;
    int nInserted = 0;
    RunLoggedStep(kAfterDeleteLabel, 1,
                  [&]
                  {
                      nStart = m_nFirstDocLine;
                      nEnd = std::min(std::max(nStart, m_nLastDocLine - m_nRemovedBreaks),
                                      m_pDoc->GetLinesCount() - 1);
                  });
    RunLoggedStep(kAfterDeleteLabel, 2, [&] { DeleteTracked(m_nFirstView, m_nLastView + 1); });
    RunLoggedStep(kAfterDeleteLabel, 3,
                  [&]
                  {
                      if (m_pManager)
                          m_pManager->RefreshVisibility(pos.GetPos().y, nCount);
                  });
    auto pFiller = CreateFiller();
    RunLoggedStep(kAfterDeleteLabel, 4,
                  [&] { nInserted = FillRange(pFiller.get(), nStart, nEnd, m_nFirstView); });
    RunLoggedStep(kAfterDeleteLabel, 5,
                  [&] { Renumber(m_nFirstView + nInserted, -m_nRemovedBreaks, pos.GetPos().y, m_nFirstView); });
    InsertedTracked(m_nFirstView, nInserted);
    MarkChanged(m_nFirstView,
                nInserted == m_nLastView + 1 - m_nFirstView ? m_nFirstView + nInserted - 1 : INT_MAX);
    RunLoggedStep(kAfterDeleteLabel, 7, [&] { pFiller.reset(); });
}

void CViewBufferNew::OnBeforeTextInsert(const CTextIterator& pos, int /*nLength*/)
{
    if (++m_nChangeDepth > 1)
    {
        m_bRebuildAllAfter = true;
        return;
    }
    try
    {
        m_fakeRun = SFakeRun();
        if (m_pView)
        {
            const SViewRange sel = m_pView->GetTextProcessor()->GetSelection()->GetSel();
            const int nCaret = sel.begin.GetPos().y;
            if (nCaret < GetLinesCount() && IsFake(nCaret))
            {
                int nFirst = nCaret;
                while (nFirst > 0 && IsFake(nFirst - 1))
                    --nFirst;
                int nAfter = nCaret;
                while (nAfter < GetLinesCount() && IsFake(nAfter))
                    ++nAfter;
                m_fakeRun = SFakeRun{nFirst, nAfter, nCaret};
            }
        }
        m_nFirstView = FirstOfRegion(pos.GetPos().y);
        if (m_nFirstView == 0 && GetLinesCount() > 0 && IsFake(0) && m_fakeRun.nFirstFake >= 0)
        {
            while (m_nFirstView < GetLinesCount() && IsFake(m_nFirstView))
                ++m_nFirstView;
        }
        m_nFirstDocLine = DocStartOf(m_nFirstView).y;
        m_nLastView = LastOfRegion(pos.GetPos().y);
        m_nLastDocLine = DocEndOf(m_nLastView).y;
    }
    catch (...)
    {
        m_bRebuildAllAfter = true;
        throw;
    }
}

void CViewBufferNew::OnAfterTextInsert(const CTextIterator& from, const CTextIterator& to)
{
    const int nDepth = m_nChangeDepth;
    m_nChangeDepth = std::max(0, m_nChangeDepth - 1);
    const int nDelta = to.GetPos().y - from.GetPos().y;
    if (m_pManager)
        m_pManager->OnTextInserted(from, to,
                                   nDelta > QM::SDK::ICodeColapsingManager::kLongEditLines
                                       ? std::wstring()
                                       : m_pDoc->GetText(from, to, L"\n"));
    // Lines enough to take a while to lay out (a whole file replaced) stand in for now and are
    // laid out from the event loop, as those of a file opened are.
    if (m_bRebuildAllAfter || nDepth != 1 || (nDelta > kLinesLaidOutAtOnce && StandsIn()))
    {
        if (m_nChangeDepth == 0)
            m_bRebuildAllAfter = false;
        RebuildAll();
        return;
    }
    int nAbove = 0;
    int nBelow = 0;
    bool bTop = false;
    CTextIterator below(to);
    const bool bRun = m_fakeRun.nFirstFake >= 0;
    if (bRun)
    {
        if (from.GetPos() == CTextPoint(0, 0) && to.GetPos() != CTextPoint(0, 0) && IsFake(0))
        {
            bTop = true;
            --below;
        }
        nAbove = m_fakeRun.nCaretLine - m_fakeRun.nFirstFake;
        nBelow = m_fakeRun.nFirstRealAfter - m_fakeRun.nCaretLine - 1;
    }
    const int nDelete = bRun ? std::min(m_fakeRun.nFirstFake, m_nFirstView) : m_nFirstView;
    const int nDeleteLast = bRun ? std::max(m_nLastView, m_fakeRun.nFirstRealAfter - 1) : m_nLastView;
    const int nDeleted = std::min(nDeleteLast, GetLinesCount() - 1) + 1 - nDelete;
    DeleteTracked(nDelete, nDelete + nDeleted);

    const int nEnd = std::min(std::max(m_nLastDocLine + nDelta, to.GetPos().y), m_pDoc->GetLinesCount() - 1);
    auto pFiller = CreateFiller();
    const int nInserted = FillRange(pFiller.get(), m_nFirstDocLine, nEnd, nDelete);
    InsertedTracked(nDelete, nInserted);
    MarkChanged(nDelete, nInserted == nDeleted && !bRun ? nDelete + nInserted - 1 : INT_MAX);
    Renumber(nDelete + nInserted, nDelta, from.GetPos().y, nDelete);
    for (int i = 0; i < nAbove; ++i)
        InsertFakeLine(from, bTop);
    for (int i = 0; i < nBelow; ++i)
        InsertFakeLine(below, false);
}

} // namespace QM::Editor
