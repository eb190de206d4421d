#include "Quillmere/View/CodeColapsing/CodeColapsingManager.h"

#include "Interface/Base/Check.h"
#include "Interface/Base/Exception.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/IScrollBar.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/ITextSettings.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IViewScreen.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IToolTipManager.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Logger/Logger.h"
#include "Quillmere/View/CodeColapsing/CCToolTipHandler.h"
#include "Win/Reaper.h"
#include "Quillmere/View/CodeColapsing/CccViewItem.h"
#include "Quillmere/View/CodeColapsing/CodeColapsingFiller.h"
#include "Quillmere/View/CodeColapsing/CodeCollapsingHandler.h"
#include "Win/Gui/AfterPaints.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

using QM::Base::CTextPoint;
using QM::SDK::CccBlock;
using QM::SDK::SFoldRange;
using namespace boost::placeholders;

namespace
{

const char* const kSource = "App\\View\\CodeColapsing\\CodeColapsingManager";

CTextPoint StartOf(const CccBlock& b)
{
    return CTextPoint(b.nStartX, b.nStartY);
}
CTextPoint EndOf(const CccBlock& b)
{
    return CTextPoint(b.nEndX, b.nEndY);
}
bool IsMultiLine(const CccBlock& b)
{
    return b.nStartY != b.nEndY;
}
// Whether two lists of blocks show the same in the fold margin and fold the same ranges.
bool SameBlocks(const std::vector<CccBlock>& a, const std::vector<CccBlock>& b)
{
    const auto same = [](const CccBlock& x, const CccBlock& y)
    {
        return x.nStartX == y.nStartX && x.nStartY == y.nStartY && x.nEndX == y.nEndX && x.nEndY == y.nEndY &&
               x.nFoldStartX == y.nFoldStartX && x.nFoldStartY == y.nFoldStartY && x.nFoldEndX == y.nFoldEndX &&
               x.nFoldEndY == y.nFoldEndY && x.nCollapsed == y.nCollapsed && x.nRemoved == y.nRemoved &&
               x.sPlaceholder == y.sPlaceholder;
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

bool StartsBefore(const CccBlock& a, const CccBlock& b)
{
    return StartOf(a) < StartOf(b);
}

// Hands each parser document, once it is ready, to the managers of its host document alone.
// One connection per parser-document manager: a connection per view had every new document
// call every open view, and opening thousands of files at once cost the square of their number.
class CSynxReadyHub
{
public:
    static void Add(QM::SyntaxParser::ISynxDocumentManager* pSource, QM::SDK::IDocument* pHost,
                    CCodeColapsingManager* pManager)
    {
        std::unique_ptr<CSynxReadyHub>& pHub = Hubs()[pSource];
        // A hub whose source has gone (another one may have come at its address) starts anew.
        if (pHub && !pHub->m_connection.connected())
            pHub.reset();
        if (!pHub)
        {
            pHub = std::make_unique<CSynxReadyHub>();
            CSynxReadyHub* pThis = pHub.get();
            pHub->m_connection = pSource->sigDocumentInitialized.connect(
                [pThis](std::shared_ptr<QM::SyntaxParser::ISynxDocument> pSynx) { pThis->Deliver(pSynx); });
        }
        pHub->m_managers[pHost].push_back(pManager);
        s_hosts()[pManager].push_back({pSource, pHost});
    }
    static void Remove(CCodeColapsingManager* pManager)
    {
        const auto it = s_hosts().find(pManager);
        if (it == s_hosts().end())
            return;
        for (const auto& [pSource, pHost] : it->second)
        {
            const auto itHub = Hubs().find(pSource);
            if (itHub == Hubs().end() || !itHub->second)
                continue;
            auto& managers = itHub->second->m_managers;
            const auto itHost = managers.find(pHost);
            if (itHost == managers.end())
                continue;
            std::erase(itHost->second, pManager);
            if (itHost->second.empty())
                managers.erase(itHost);
        }
        s_hosts().erase(it);
    }

private:
    void Deliver(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pSynx)
    {
        if (!pSynx)
            return;
        const auto it = m_managers.find(pSynx->GetDocument());
        if (it == m_managers.end())
            return;
        // A copy: a manager may go, or another come, while it takes the document.
        const std::vector<CCodeColapsingManager*> aManagers = it->second;
        for (CCodeColapsingManager* pManager : aManagers)
            if (s_hosts().count(pManager))
                pManager->OnSynxDocumentCreated(pSynx);
    }
    // Never freed: managers may go after the process's statics.
    static std::unordered_map<QM::SyntaxParser::ISynxDocumentManager*, std::unique_ptr<CSynxReadyHub>>& Hubs()
    {
        static auto* pHubs =
            new std::unordered_map<QM::SyntaxParser::ISynxDocumentManager*, std::unique_ptr<CSynxReadyHub>>;
        return *pHubs;
    }
    static std::unordered_map<CCodeColapsingManager*,
                              std::vector<std::pair<QM::SyntaxParser::ISynxDocumentManager*, QM::SDK::IDocument*>>>&
    s_hosts()
    {
        static auto* pHosts = new std::unordered_map<
            CCodeColapsingManager*,
            std::vector<std::pair<QM::SyntaxParser::ISynxDocumentManager*, QM::SDK::IDocument*>>>;
        return *pHosts;
    }

    boost::signals2::scoped_connection m_connection;
    std::unordered_map<QM::SDK::IDocument*, std::vector<CCodeColapsingManager*>> m_managers;
};

// Whether a handler answers yes.
template <class F> bool AnyHandler(const std::vector<std::unique_ptr<CCodeCollapsingHandler>>& aHandlers, F&& fnAsk)
{
    return std::any_of(aHandlers.begin(), aHandlers.end(), [&](const auto& pHandler) { return fnAsk(*pHandler); });
}

} // namespace

CCodeColapsingManager::CCodeColapsingManager() = default;

CCodeColapsingManager::~CCodeColapsingManager()
{
    CSynxReadyHub::Remove(this);
    if (m_pToolTip && m_pToolTip.use_count() > 1 && m_pApp)
    {
        try
        {
            if (QM::SDK::IMainFrame* pFrame = m_pApp->GetMainFrame())
                if (QM::SDK::IToolTipManager* pTips = pFrame->GetToolTipManager())
                    pTips->RemoveHandler(m_pToolTip);
        }
        catch (...)
        {
        }
    }
    for (std::unique_ptr<CCodeCollapsingHandler>& pHandler : m_aHandlers)
        if (pHandler && pHandler->m_nValid != 10)
            (void)pHandler.release();
    // The margin belongs to the view screen, which the edit view released before us.
    m_pMargin = nullptr;
    // A large file's blocks are hundreds of thousands, each with its text and placeholder, and
    // the line maps a number a line: plain memory, freed on the reaper's thread.
    Win::ReapValue(std::make_tuple(std::move(m_aBlocks), std::move(m_aVisibility), std::move(m_aLineMap),
                                   std::move(m_aRestore)));
}

void CCodeColapsingManager::Init(QM::SDK::IApplication* pApp, QM::SDK::IStandartDocument* pDocument)
{
    m_pApp = pApp;
    m_pDocument = pDocument;
    if (!pApp)
        return;
    try
    {
        auto pEditor = std::dynamic_pointer_cast<QM::Editor::IEditor>(pApp->GetComponent(L"IEditor"));
        if (!pEditor || !pEditor->GetSettings())
            return;
        QM::Editor::ISettings* pSettings = pEditor->GetSettings();
        pSettings->sigCodeFoldingChanged.connect(
            boost::bind(&CCodeColapsingManager::OnCodeFoldingChanged, this, _1));
        m_bFoldingEnabled = pSettings->GetCodeFolding() ? 1 : 0;
    }
    catch (const QM::Base::CException&)
    {
        // No editor: folding stays on, as it starts.
    }
}

void CCodeColapsingManager::OnCodeFoldingChanged(bool bOn)
{
    m_bFoldingEnabled = bOn ? 1 : 0;
    if (!bOn)
        ExpandAll();
}

// Attaching ------------------------------------------------------------------------------------

void CCodeColapsingManager::Attach(QM::Editor::IViewEdit* pView)
{
    m_pView = pView;
    // Each step stands alone: a part that is missing (no tool-tip manager yet, no parser)
    // must not leave the view without its margin and handlers.
    auto step = [](const char* szWhat, auto&& fn)
    {
        try
        {
            fn();
        }
        catch (const QM::Base::CException& e)
        {
            QM::Log::CSpecialMessageWriter(L"CCodeColapsingManager::Attach " + std::wstring(szWhat, szWhat + strlen(szWhat)) +
                                           L": " + e.GetMessage());
        }
        catch (...)
        {
        }
    };
    step("reset",
         [&]
         {
             m_pView->GetDocBuffer()->sigTextReset.connect(
                 boost::bind(&CCodeColapsingManager::OnBufferReset, this));
         });
    step("tooltip",
         [&]
         {
             m_pToolTip = std::make_shared<CCCToolTipHandler>(this, m_pView->GetApplication());
             QM::SDK::IApplication* pApp = m_pView->GetApplication();
             if (pApp && pApp->GetMainFrame())
                 if (QM::SDK::IToolTipManager* pTips = pApp->GetMainFrame()->GetToolTipManager())
                     pTips->AddHandler(m_pToolTip);
         });
    step("margin",
         [&]
         {
             if (m_pMargin)
                 return;
             auto* pMargin = new CccViewItem(this);
             m_pView->GetViewScreen()->AddItem(pMargin, 2);
             m_pMargin = pMargin;
         });
    step("handlers",
         [&]
         {
             if (!m_aHandlers.empty())
                 return;
             QM::SDK::IDocument* pDocument = m_pDocument;
             m_aHandlers.push_back(std::make_unique<CCCBracketMngr>(m_pView, pDocument));
             m_aHandlers.push_back(std::make_unique<CCSSCCHandler>(m_pView, pDocument));
             m_aHandlers.push_back(std::make_unique<CSCSSCCHandler>(m_pView, pDocument));
             m_aHandlers.push_back(std::make_unique<CLESSCCHandler>(m_pView, pDocument));
             m_aHandlers.push_back(std::make_unique<CJSCCHandler>(m_pView, pDocument));
             m_aHandlers.push_back(std::make_unique<CCCHTMLTagMngr>(m_pView, pDocument));
         });
    step("parser",
         [&]
         {
             QM::SDK::IApplication* pApp = m_pView->GetApplication();
             if (!pApp)
                 return;
             auto pComponent = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
                 pApp->GetComponent(L"IParserComponent"));
             if (!pComponent || !pComponent->GetSynxDocManager())
                 return;
             QM::SyntaxParser::ISynxDocumentManager* pManager = pComponent->GetSynxDocManager();
             if (!m_bAttached)
                 CSynxReadyHub::Add(pManager, m_pDocument, this);
             if (auto pSynx = pManager->GetDocument(m_pDocument))
                 ConnectSynxDocument(*pSynx);
         });
    m_bAttached = 1;
}

void CCodeColapsingManager::ConnectSynxDocument(QM::SyntaxParser::ISynxDocument& synx)
{
    synx.sigParsed.connect(boost::bind(&CCodeColapsingManager::OnParsed, this, _1));
}

void CCodeColapsingManager::OnSynxDocumentCreated(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pSynx)
{
    if (!pSynx || !m_pDocument || pSynx->GetDocument() != static_cast<QM::SDK::IDocument*>(m_pDocument))
        return;
    if (m_bAttached)
        ConnectSynxDocument(*pSynx);
    else if (m_pView)
        Attach(m_pView);
    if (m_pView)
        Recompute();
}

void CCodeColapsingManager::OnSynxTextReset()
{
    m_aBlocks.clear();
    m_pCollection.reset();
    m_bBlocksStale = 1;
    InvalidateView();
}

// The blocks of a large file's parse are read a slice a turn: its brace pairs number in the
// millions, and reading them at once held the window for half a second. The blocks the view has
// stay in use (moved by the edits) until the new ones are all read. An edit in between has the
// collection begin again, over the text as it is then: blocks read before it would no longer fit
// those read after.
struct CCodeColapsingManager::SCollection
{
    std::vector<CccBlock> aBlocks;
    // The handler being read, where its blocks begin in the list, and where its reading stands.
    std::size_t iHandler = 0;
    std::size_t nRunStart = 0;
    SCollectCursor cursor;
};

namespace
{

// Tree nodes a turn. Each node read looks its bracket up in the text: twice as many took 45 to 70
// ms a turn in the optimised program on a large file, and another handler's work at the parse's
// end (the File bar's update) fell into the same turn.
constexpr std::size_t kNodesPerTurn = 1 << 15;

} // namespace

namespace
{

// Whether a background pass of the document's parser is still to be told: a pass told while the
// next one waits reflects the text before the later edits, and the pass after it changes the
// brace pairs again.
bool PassPending(QM::SyntaxParser::ISynxDocument* pSynx)
{
    if (!pSynx)
        return false;
    for (const auto& pComponent : pSynx->GetComponents(L"IParser"))
        if (const auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(pComponent))
            if (pParser->IsBackgroundPending())
                return true;
    return false;
}

} // namespace

void CCodeColapsingManager::OnParsed(QM::SyntaxParser::ISynxDocument* pSynx)
{
    if (!m_bBlocksStale || !m_pView)
        return;
    // An edit from now on marks the blocks for the next parse again, whether or not this
    // collection has ended by then. A parse of older text (another pass queued behind it) is
    // collected too, so that the folds come near the text at once, but the blocks stay marked
    // for the pass that follows it: that one is told after the edit's own flag was cleared.
    m_bBlocksStale = PassPending(pSynx) ? 1 : 0;
    m_pCollection = std::make_unique<SCollection>();
    // The blocks found become the kept list: room for about as many as last time, not the up to
    // twice as many a list grown block by block holds (a large file has tens of thousands).
    m_pCollection->aBlocks.reserve(m_aBlocks.size() + m_aBlocks.size() / 32 + 16);
    ContinueCollection();
}

void CCodeColapsingManager::ContinueCollection()
{
    if (!m_pCollection || !m_pView)
        return;
    if (!CollectStep(*m_pCollection, kNodesPerTurn))
    {
        if (m_bSlicePosted)
            return;
        m_bSlicePosted = Win::PostToUIThreadAfterPaints(
            [pSelf = std::weak_ptr<CCodeColapsingManager*>(m_pSelf)]
            {
                if (const auto pAlive = pSelf.lock())
                {
                    (*pAlive)->m_bSlicePosted = false;
                    (*pAlive)->ContinueCollection();
                }
            });
        if (m_bSlicePosted)
            return;
        // No loop to take the next slice (the program ending): the rest at once.
        while (!CollectStep(*m_pCollection, SIZE_MAX))
        {
        }
    }
    const std::unique_ptr<SCollection> pDone = std::move(m_pCollection);
    // The blocks the edits moved are most often those the parse finds again (a key that adds or
    // takes away no bracket): then the margin and the folds show as they did, and the window
    // is not painted again for them.
    const bool bSame = m_bVisibilityReady && m_aRestore.empty() && SameBlocks(m_aBlocks, pDone->aBlocks);
    TakeBlocks(std::move(pDone->aBlocks));
    RecountCollapsed();
    RefreshMetrics();
    RebuildVisibility();
    m_bVisibilityReady = 1;
    if (!m_aRestore.empty())
    {
        std::vector<SFoldRange> aRanges = m_aRestore;
        CollapseStoredRanges(aRanges);
    }
    m_aRestore.clear();
    if (!bSame)
        InvalidateView();
}

void CCodeColapsingManager::OnBufferReset()
{
    m_aBlocks.clear();
    m_pCollection.reset();
    RebuildVisibility();
    m_bBlocksStale = 1;
}

// Blocks and visibility ------------------------------------------------------------------------

bool CCodeColapsingManager::CollectStep(SCollection& c, std::size_t nNodes)
{
    // Each handler gives its blocks in the order of their starts (its tree's order), mostly:
    // its run is sorted only when it is not, and merged with those before it. A sort of all of
    // them, each block with its placeholder text, took a tenth of a large file's update.
    while (c.iHandler < m_aHandlers.size())
    {
        switch (m_aHandlers[c.iHandler]->CollectSome(c.aBlocks, c.cursor, nNodes))
        {
        case CCodeCollapsingHandler::ECollect::More:
            return false;
        case CCodeCollapsingHandler::ECollect::Changed:
            c = SCollection();
            return false;
        case CCodeCollapsingHandler::ECollect::Done:
            break;
        }
        const auto itRun = c.aBlocks.begin() + static_cast<std::ptrdiff_t>(c.nRunStart);
        if (!std::is_sorted(itRun, c.aBlocks.end(), StartsBefore))
            std::sort(itRun, c.aBlocks.end(), StartsBefore);
        std::inplace_merge(c.aBlocks.begin(), itRun, c.aBlocks.end(), StartsBefore);
        ++c.iHandler;
        c.nRunStart = c.aBlocks.size();
        c.cursor = SCollectCursor();
    }
    return true;
}

std::vector<CccBlock> CCodeColapsingManager::CollectAllBlocks()
{
    SCollection c;
    // Read in one call each, a handler's tree cannot change between two slices.
    while (!CollectStep(c, SIZE_MAX))
    {
    }
    return std::move(c.aBlocks);
}

void CCodeColapsingManager::TakeBlocks(std::vector<CccBlock> aBlocks)
{
    std::vector<CccBlock> aCollapsed;
    for (const CccBlock& b : m_aBlocks)
        if (b.nCollapsed)
            aCollapsed.push_back(b);
    m_aBlocks = std::move(aBlocks);
    // A list grown block by block (the first collection of a file) keeps room for up to twice its
    // blocks for as long as the file is open; the collections after it reserve what they need.
    if (m_aBlocks.capacity() - m_aBlocks.size() > m_aBlocks.size() / 8 + 16)
        m_aBlocks.shrink_to_fit();
    // A block comes back collapsed only when it still ends where it did.
    for (const CccBlock& saved : aCollapsed)
    {
        auto it = std::lower_bound(m_aBlocks.begin(), m_aBlocks.end(), saved, StartsBefore);
        for (; it != m_aBlocks.end() && StartOf(*it) == StartOf(saved); ++it)
            if (EndOf(*it) == EndOf(saved))
                it->nCollapsed = 1;
    }
}

void CCodeColapsingManager::RecollectBlocks()
{
    TakeBlocks(CollectAllBlocks());
}

void CCodeColapsingManager::RecountCollapsed()
{
    m_nCollapsed = static_cast<int>(
        std::count_if(m_aBlocks.begin(), m_aBlocks.end(), [](const CccBlock& b) { return b.nCollapsed == 1; }));
}

void CCodeColapsingManager::RefreshMetrics()
{
    if (!m_pView)
        return;
    m_nLineHeight = m_pView->GetCharSizeInfo()->GetDefaultCharSize().cy;
    try
    {
        const Win::RECT rc = m_pView->GetViewScreen()->GetTextScreen()->GetRect();
        m_nScreenLines = m_nLineHeight > 0 ? (rc.bottom - rc.top) / m_nLineHeight : 0;
    }
    catch (const QM::Base::CException&)
    {
        m_nScreenLines = 0;
    }
}

void CCodeColapsingManager::Recompute()
{
    RecollectBlocks();
    RecountCollapsed();
    RefreshMetrics();
    RebuildVisibility();
    m_bVisibilityReady = 1;
}

void CCodeColapsingManager::RebuildVisibility()
{
    // The table is sized from the text as it is now on every change: blocks moved by an edit
    // may reach past the last line until the next parse, and their lines are left out.
    RebuildVisibility(
        std::any_of(m_aBlocks.begin(), m_aBlocks.end(), [](const CccBlock& b) { return b.nCollapsed != 0; }));
}

void CCodeColapsingManager::RebuildVisibility(bool bAnyCollapsed)
{
    const int nLines = m_pView ? m_pView->GetDocBuffer()->GetLinesCount() : 0;
    if (!bAnyCollapsed && m_bAllShown)
    {
        // Nothing is folded (the usual case while typing): every line is shown as itself, and an
        // edit changes only how long the tables are. Building them anew at every key walked every
        // line of a large file.
        m_aVisibility.resize(static_cast<size_t>(std::max(nLines, 0)), 1);
        return;
    }
    m_aVisibility.assign(static_cast<size_t>(std::max(nLines, 0)), 1);
    CTextPoint lastEnd(-1, -1);
    auto mark = [&](int nLine, int nValue)
    {
        if (nLine >= 0 && nLine < nLines)
            m_aVisibility[nLine] = nValue;
    };
    for (const CccBlock& b : m_aBlocks)
    {
        if (!b.nCollapsed || !(lastEnd < StartOf(b)))
            continue;
        lastEnd = EndOf(b);
        mark(b.nFoldStartY, 2);
        for (int nLine = std::max(b.nFoldStartY + 1, 0); nLine < std::min(b.nFoldEndY, nLines); ++nLine)
            m_aVisibility[nLine] = 0;
        if (b.nFoldEndY != b.nFoldStartY)
            mark(b.nFoldEndY, 3);
    }
    m_bAllShown = !bAnyCollapsed;
    if (m_bAllShown)
        std::vector<int>().swap(m_aLineMap);
    else
        RebuildLineMap();
}

void CCodeColapsingManager::RebuildLineMap()
{
    m_aLineMap.assign(m_aVisibility.size(), 0);
    int nIndex = 0;
    for (size_t i = 0; i < m_aVisibility.size(); ++i)
        if (m_aVisibility[i] != 0)
            m_aLineMap[i] = nIndex++;
}

void CCodeColapsingManager::RefreshVisibility(int, int)
{
    RebuildVisibility();
}

bool CCodeColapsingManager::IsLineShown(int nLine)
{
    if (m_pView && nLine >= int(m_aVisibility.size()) && nLine < m_pView->GetDocBuffer()->GetLinesCount())
        RebuildVisibility();
    if (!(int(m_aVisibility.size()) > nLine) || nLine < 0)
        throw QM::Base::CCriticalError(std::string("int(m_aVisibility.size()) > itLine"), 264, kSource);
    return m_aVisibility[nLine] != 0;
}

bool CCodeColapsingManager::IsLineWhole(int nLine)
{
    if (m_pView && nLine >= int(m_aVisibility.size()) && nLine < m_pView->GetDocBuffer()->GetLinesCount())
        RebuildVisibility();
    if (!(int(m_aVisibility.size()) > nLine) || nLine < 0)
        throw QM::Base::CCriticalError(std::string("int(m_aVisibility.size()) > itLine"), 270, kSource);
    return m_aVisibility[nLine] == 1;
}

bool CCodeColapsingManager::IsPositionVisible(int x, int y)
{
    if (!m_bVisibilityReady)
        return true;
    if (y < 0 || y >= int(m_aVisibility.size()))
        return true;
    const int nValue = m_aVisibility[y];
    if (nValue == 0)
        return false;
    if (nValue == 1)
        return true;
    for (const CccBlock& b : m_aBlocks)
    {
        if (!b.nCollapsed)
            continue;
        if ((y == b.nEndY && x < b.nEndX) || (y == b.nFoldStartY && x >= b.nFoldStartX))
            return false;
    }
    return true;
}

int CCodeColapsingManager::FindBlockStartingAt(int x, int y)
{
    CccBlock key;
    key.nStartX = x;
    key.nStartY = y;
    auto it = std::lower_bound(m_aBlocks.begin(), m_aBlocks.end(), key, StartsBefore);
    return it != m_aBlocks.end() && StartOf(*it) == CTextPoint(x, y) ? int(it - m_aBlocks.begin()) : -1;
}

bool CCodeColapsingManager::FindCollapsedBlockAt(int x, int y, CccBlock& block)
{
    // Fold starts equal block starts, so the list's order serves the search.
    const int i = FindBlockStartingAt(x, y);
    if (i < 0)
        return false;
    for (size_t j = i; j < m_aBlocks.size() && StartOf(m_aBlocks[j]) == CTextPoint(x, y); ++j)
        if (m_aBlocks[j].nCollapsed && m_aBlocks[j].nFoldStartX == x && m_aBlocks[j].nFoldStartY == y)
        {
            block = m_aBlocks[j];
            return true;
        }
    return false;
}

bool CCodeColapsingManager::GetCollapsedBlockAt(int x, int y, CccBlock& block)
{
    for (const CccBlock& b : m_aBlocks)
    {
        if (!b.nCollapsed || y < b.nFoldStartY || y > b.nFoldEndY)
            continue;
        if ((y == b.nFoldStartY && x < b.nFoldStartX) || (y == b.nFoldEndY && x > b.nFoldEndX))
            return false;
        block = b;
        return true;
    }
    return false;
}

int CCodeColapsingManager::FindInnermostBlock(int x, int y)
{
    const CTextPoint pt(x, y);
    int nFound = -1;
    for (size_t i = 0; i < m_aBlocks.size(); ++i)
    {
        const CccBlock& b = m_aBlocks[i];
        if (!IsMultiLine(b) || pt < StartOf(b) || EndOf(b) < pt)
            continue;
        if (nFound < 0 ||
            (!(StartOf(b) < StartOf(m_aBlocks[nFound])) && !(EndOf(m_aBlocks[nFound]) < EndOf(b))))
            nFound = int(i);
    }
    return nFound;
}

int CCodeColapsingManager::DocLineOfViewLine(int nViewLine)
{
    QM::Editor::IViewBuffer* pBuffer = m_pView->GetViewBuffer();
    const int nCount = pBuffer->GetLinesCount();
    if (nCount <= 0)
        return 0;
    QM::Editor::CViewTextIterator it = pBuffer->Begin();
    it.SetPos(0, std::clamp(nViewLine, 0, nCount - 1));
    return it.GetDocPos().GetPos().y;
}

CccBlock CCodeColapsingManager::GetBlockOfViewLine(int nViewLine)
{
    RefreshMetrics();
    const int nLine = DocLineOfViewLine(nViewLine);
    CccBlock key;
    key.nStartY = nLine;
    key.nStartX = -1;
    auto it = std::lower_bound(m_aBlocks.begin(), m_aBlocks.end(), key, StartsBefore);
    for (; it != m_aBlocks.end() && it->nStartY == nLine; ++it)
        if (IsMultiLine(*it))
            return *it;
    CccBlock none;
    none.nRemoved = 1;
    return none;
}

std::wstring CCodeColapsingManager::GetPlaceholderText(const QM::Editor::CTextIterator& pos)
{
    CccBlock block;
    if (FindCollapsedBlockAt(pos.GetPos().x, pos.GetPos().y, block))
        return block.sPlaceholder;
    return L"";
}

// Collapsing and expanding ---------------------------------------------------------------------

void CCodeColapsingManager::SetCollapsed(CccBlock& block, int nCollapsed)
{
    block.nCollapsed = nCollapsed;
    RecountCollapsed();
    RebuildVisibility();
    m_bVisibilityReady = 1;
    FireBlockChanged(block);
}

void CCodeColapsingManager::FireBlockChanged(const CccBlock& block)
{
    // The view buffer lays out again the document lines from the block's first to its last.
    // Where a collapsed neighbour shares the view line of either end (an else branch opening
    // on the line where the if branch closes), the lines of the whole view line go too, or
    // the neighbour's part of it would be lost.
    CccBlock copy = block;
    if (m_pView)
    {
        try
        {
            QM::Editor::IViewBuffer* pBuffer = m_pView->GetViewBuffer();
            QM::Editor::IDocBuffer* pDoc = m_pView->GetDocBuffer();
            const int nLines = pDoc->GetLinesCount();
            if (pBuffer && pBuffer->GetLinesCount() > 0 && block.nStartY >= 0 && block.nEndY < nLines &&
                block.nStartY <= block.nEndY)
            {
                QM::Editor::CTextIterator doc = pDoc->Begin();
                QM::Editor::CViewTextIterator view = pBuffer->Begin();
                doc.SetPos(0, block.nStartY);
                view.SetDocPos(doc);
                view.SetPos(0, view.GetPos().y);
                copy.nStartY = std::min(copy.nStartY, view.GetDocPos().GetPos().y);
                doc.SetPos((*(pDoc->LineBegin() + block.nEndY)).GetLength(), block.nEndY);
                view.SetDocPos(doc);
                const int nViewLine = view.GetPos().y;
                view.SetPos((*(pBuffer->LineBegin() + nViewLine)).GetLength(), nViewLine);
                copy.nEndY = std::max(copy.nEndY, view.GetDocPos().GetPos().y);
            }
        }
        catch (const QM::Base::CException&)
        {
            copy = block;
        }
    }
    sigBlockChanged(copy);
}

void CCodeColapsingManager::KeepSelectionVisible(const CccBlock& block)
{
    if (!m_pView)
        return;
    QM::Editor::ISelection* pSelection = m_pView->GetTextProcessor()->GetSelection();
    const QM::Editor::SViewRange sel = pSelection->GetSel();
    const CTextPoint a = sel.begin.GetDocPos().GetPos();
    const CTextPoint b = sel.end.GetDocPos().GetPos();
    if (IsPositionVisible(a.x, a.y) && IsPositionVisible(b.x, b.y))
        return;
    // The view still shows the block open: its start is a position there, and it stays one.
    QM::Editor::CTextIterator start = m_pView->GetDocBuffer()->Begin();
    start.SetPos(block.nStartX, block.nStartY);
    pSelection->SetSel(QM::Editor::SViewRange(*m_pView->GetViewBuffer(), QM::Editor::SDocRange(start, start)), true);
}

void CCodeColapsingManager::SetBlockCollapsed(size_t nIndex, bool bCollapsed)
{
    if (nIndex >= m_aBlocks.size())
        return;
    CccBlock& block = m_aBlocks[nIndex];
    block.nCollapsed = bCollapsed ? 1 : 0;
    RecountCollapsed();
    RebuildVisibility();
    m_bVisibilityReady = 1;
    if (bCollapsed)
        KeepSelectionVisible(block);
    FireBlockChanged(block);
}

void CCodeColapsingManager::ToggleBlockAt(int, int y)
{
    if (!m_pView)
        return;
    RefreshMetrics();
    if (m_nLineHeight <= 0)
        return;
    const int nOffset = m_pView->GetTextProcessor()->GetVisible()->GetOffset().y;
    const int nLine = DocLineOfViewLine((y + nOffset) / m_nLineHeight);
    size_t i = 0;
    while (i < m_aBlocks.size() && !(m_aBlocks[i].nStartY == nLine && IsMultiLine(m_aBlocks[i])))
        ++i;
    if (i == m_aBlocks.size())
        return;
    if (!m_aBlocks[i].nCollapsed)
    {
        // A collapsed block that starts on this block's last line would have its first line
        // hidden inside this one: it opens first.
        for (size_t j = i + 1; j < m_aBlocks.size() && m_aBlocks[j].nStartY <= m_aBlocks[i].nEndY; ++j)
            if (m_aBlocks[j].nStartY == m_aBlocks[i].nEndY && m_aBlocks[j].nCollapsed)
                SetCollapsed(m_aBlocks[j], 0);
    }
    CccBlock& block = m_aBlocks[i];
    block.nCollapsed = block.nCollapsed ? 0 : 1;
    RecountCollapsed();
    RebuildVisibility();
    m_bVisibilityReady = 1;
    if (block.nCollapsed)
        KeepSelectionVisible(block);
    RebuildVisibility();
    FireBlockChanged(block);
    UpdateScrollBars();
}

void CCodeColapsingManager::ExpandAround(QM::Editor::CTextIterator pos)
{
    const CTextPoint pt = pos.GetPos();
    int nFirst = -1;
    for (size_t i = 0; i < m_aBlocks.size() && !(pt < StartOf(m_aBlocks[i])); ++i)
    {
        CccBlock& b = m_aBlocks[i];
        if (b.nCollapsed && IsMultiLine(b) && StartOf(b) < pt && pt < EndOf(b))
        {
            b.nCollapsed = 0;
            if (nFirst < 0)
                nFirst = int(i);
        }
    }
    if (nFirst < 0)
        return;
    RecountCollapsed();
    RebuildVisibility();
    m_bVisibilityReady = 1;
    FireBlockChanged(m_aBlocks[nFirst]);
    UpdateScrollBars();
}

void CCodeColapsingManager::ExpandAll()
{
    for (CccBlock& b : m_aBlocks)
        if (b.nCollapsed)
        {
            SetCollapsed(b, 0);
            UpdateScrollBars();
        }
    ScrollCaretIntoView();
}

void CCodeColapsingManager::CollapseAll()
{
    // Blocks on one line are left alone: nothing could open them again. Each collapse is
    // announced, so the view keeps its caret and top line through the change.
    for (CccBlock& b : m_aBlocks)
    {
        if (b.nCollapsed || !IsMultiLine(b) || !IsPositionVisible(b.nStartX, b.nStartY))
            continue;
        b.nCollapsed = 1;
        RecountCollapsed();
        RebuildVisibility();
        m_bVisibilityReady = 1;
        KeepSelectionVisible(b);
        FireBlockChanged(b);
    }
    UpdateScrollBars();
}

std::vector<SFoldRange> CCodeColapsingManager::GetCollapsedRanges()
{
    std::vector<SFoldRange> aRanges;
    for (const CccBlock& b : m_aBlocks)
        if (b.nCollapsed)
            aRanges.push_back(SFoldRange{b.nStartX, b.nStartY, b.nEndX, b.nEndY});
    return aRanges;
}

void CCodeColapsingManager::SetRangesToRestore(std::vector<SFoldRange> aRanges)
{
    m_aRestore.clear();
    for (const SFoldRange& r : aRanges)
    {
        const bool bNested = std::any_of(aRanges.begin(), aRanges.end(),
                                         [&](const SFoldRange& o)
                                         {
                                             return CTextPoint(o.nStartX, o.nStartY) < CTextPoint(r.nStartX, r.nStartY) &&
                                                    CTextPoint(r.nEndX, r.nEndY) < CTextPoint(o.nEndX, o.nEndY);
                                         });
        if (!bNested)
            m_aRestore.push_back(r);
    }
}

void CCodeColapsingManager::CollapseStoredRanges(std::vector<SFoldRange> aRanges)
{
    for (const SFoldRange& r : aRanges)
    {
        for (size_t i = 0; i < m_aBlocks.size(); ++i)
        {
            if (m_aBlocks[i].nStartX != r.nStartX || m_aBlocks[i].nStartY != r.nStartY)
                continue;
            m_aBlocks[i].nCollapsed = 1;
            Recompute();
            // The recompute may have re-sorted the list: the block is found again by its start.
            const int j = FindBlockStartingAt(r.nStartX, r.nStartY);
            if (j >= 0)
                FireBlockChanged(m_aBlocks[j]);
            break;
        }
    }
    Recompute();
}

// Edits ----------------------------------------------------------------------------------------

void CCodeColapsingManager::OnTextInserted(QM::Editor::CTextIterator start, QM::Editor::CTextIterator end,
                                           std::wstring sText)
{
    const int L = start.GetPos().y;
    const int X = start.GetPos().x;
    const int E = end.GetPos().x;
    const int nDelta = end.GetPos().y - L;
    const bool bSpans = L != end.GetPos().y;
    bool bAnyCollapsed = false;
    for (CccBlock& b : m_aBlocks)
    {
        bAnyCollapsed |= b.nCollapsed != 0;
        const int nStartY = b.nStartY;
        const int nEndY = b.nEndY;
        if (L < nStartY && bSpans)
        {
            b.nStartY += nDelta;
            b.nFoldStartY += nDelta;
        }
        if (L < nEndY && bSpans)
        {
            b.nEndY += nDelta;
            b.nFoldEndY += nDelta;
        }
        // An end at the insertion's line and column moves with the text after it.
        auto moveOn = [&](int& nX, int& nY, int& nFoldX, int& nFoldY)
        {
            nY += nDelta;
            nFoldY += nDelta;
            nX = std::max(0, nX + E - X);
            nFoldX = std::max(0, nFoldX + E - X);
        };
        if (L == nStartY && X <= b.nStartX)
            moveOn(b.nStartX, b.nStartY, b.nFoldStartX, b.nFoldStartY);
        if (L == nEndY && X < b.nEndX)
            moveOn(b.nEndX, b.nEndY, b.nFoldEndX, b.nFoldEndY);
    }
    // A collection under way starts over on the text as it is now; the structures it reads may
    // be those of the edit's own quick parse, which its background pass completes: the blocks
    // stay marked for that pass.
    if (m_pCollection)
    {
        *m_pCollection = SCollection();
        m_bBlocksStale = 1;
    }
    if (nDelta > kLongEditLines ||
        AnyHandler(m_aHandlers, [&](CCodeCollapsingHandler& handler) { return handler.NeedsRecomputeOnInsert(sText); }))
        m_bBlocksStale = 1;
    RebuildVisibility(bAnyCollapsed);
}

void CCodeColapsingManager::OnTextDeleted(const QM::Editor::CTextIterator& from, const QM::Editor::CTextIterator& to)
{
    const CTextPoint F = from.GetPos();
    const CTextPoint T = to.GetPos();
    const int nDelta = std::abs(T.y - F.y);
    const int C = F.x - T.x;
    const bool bLong = nDelta > kLongEditLines;
    std::wstring sDeleted;
    if (m_pView && !bLong)
        sDeleted = m_pView->GetDocBuffer()->GetText(from, to, L"\n");
    // Asked of the blocks where they stand before the deletion moves them.
    const bool bRecompute = bLong || AnyHandler(m_aHandlers, [&](CCodeCollapsingHandler& handler)
                                                { return handler.NeedsRecomputeOnDeleteAt(sDeleted, F, T, m_aBlocks); });
    // Whether the deletion takes the block away, from where it stood before the deletion.
    auto removed = [&](const CccBlock& b)
    {
        const CTextPoint start = StartOf(b);
        const CTextPoint end = EndOf(b);
        const CTextPoint foldStart(b.nFoldStartX, b.nFoldStartY);
        return (!(start < F) && !(T < end)) || (!(start < F) && start < T) || (F < end && !(T < end)) ||
               (!(foldStart < F) && foldStart < T);
    };
    // One pass over the blocks, a large file's tens of thousands of them: each block's fate, its
    // move, the list closed up over those that go and the collapsed ones counted. The blocks
    // after the one at hand still stand where they stood before the deletion.
    std::size_t nKept = 0;
    int nCollapsed = 0;
    bool bAnyCollapsed = false;
    for (size_t i = 0; i < m_aBlocks.size(); ++i)
    {
        CccBlock& b = m_aBlocks[i];
        if (removed(b))
            continue;
        b.nRemoved = 0;
        if (b.nCollapsed && !(F < EndOf(b)) && b.nEndY == F.y)
        {
            // Joining the two lines would put the next collapsed block's first line inside this
            // one's last line: it opens.
            for (size_t j = i + 1; j < m_aBlocks.size(); ++j)
            {
                CccBlock& n = m_aBlocks[j];
                if (n.nCollapsed && !removed(n) && !(StartOf(n) < T) && n.nStartY == T.y)
                {
                    n.nCollapsed = 0;
                    break;
                }
            }
        }
        // An end at or after the deletion moves back with the text after it.
        auto moveBack = [&](int& nX, int& nY, int& nFoldX, int& nFoldY)
        {
            if (CTextPoint(nX, nY) < T)
                return;
            if (nY == T.y)
            {
                nX += C;
                if (nFoldY == nY)
                    nFoldX += C;
            }
            nY -= nDelta;
            nFoldY -= nDelta;
        };
        moveBack(b.nStartX, b.nStartY, b.nFoldStartX, b.nFoldStartY);
        moveBack(b.nEndX, b.nEndY, b.nFoldEndX, b.nFoldEndY);
        nCollapsed += b.nCollapsed == 1 ? 1 : 0;
        bAnyCollapsed |= b.nCollapsed != 0;
        if (nKept != i)
            m_aBlocks[nKept] = std::move(b);
        ++nKept;
    }
    m_aBlocks.erase(m_aBlocks.begin() + static_cast<std::ptrdiff_t>(nKept), m_aBlocks.end());
    m_nCollapsed = nCollapsed;
    if (m_pCollection)
    {
        *m_pCollection = SCollection();
        m_bBlocksStale = 1;
    }
    if (bRecompute)
        m_bBlocksStale = 1;
    RebuildVisibility(bAnyCollapsed);
}

// Lines on the screen --------------------------------------------------------------------------

int CCodeColapsingManager::MapLine(int nIndex, bool bToShown)
{
    if (!m_bVisibilityReady)
        return nIndex;
    if (m_bAllShown)
        return nIndex >= 0 && nIndex < int(m_aVisibility.size()) ? nIndex : 0;
    if (bToShown)
        return nIndex >= 0 && nIndex < int(m_aLineMap.size()) ? m_aLineMap[nIndex] : 0;
    for (size_t i = 0; i < m_aLineMap.size(); ++i)
        if (m_aVisibility[i] != 0 && m_aLineMap[i] == nIndex)
            return int(i);
    return 0;
}

int CCodeColapsingManager::GetFirstVisibleLine()
{
    RefreshMetrics();
    if (!m_pView || m_nLineHeight <= 0)
        return 0;
    const int n = m_pView->GetTextProcessor()->GetVisible()->GetOffset().y / m_nLineHeight;
    if (n < 1)
        return 0;
    int nShown = 0;
    int nLine = 0;
    for (; nLine < int(m_aVisibility.size()) && nShown < n; ++nLine)
        if (m_aVisibility[nLine] != 0)
            ++nShown;
    return nLine;
}

int CCodeColapsingManager::GetLastVisibleLine()
{
    const int nFirst = GetFirstVisibleLine();
    const int nViewLines = m_pView ? m_pView->GetViewBuffer()->GetLinesCount() : 0;
    int nShown = 0;
    int nLine = nFirst;
    for (; nLine < int(m_aVisibility.size()) && nLine < nViewLines && nShown < m_nScreenLines; ++nLine)
        if (m_aVisibility[nLine] != 0)
            ++nShown;
    return nLine;
}

int CCodeColapsingManager::CountShownLines()
{
    return int(std::count_if(m_aVisibility.begin(), m_aVisibility.end(), [](int v) { return v != 0; }));
}

int CCodeColapsingManager::CountShownLinesOnScreen()
{
    const int nFirst = GetFirstVisibleLine();
    const int nLast = GetLastVisibleLine();
    int nCount = 0;
    for (int i = nFirst; i < nLast && i < int(m_aVisibility.size()); ++i)
        if (m_aVisibility[i] != 0)
            ++nCount;
    return nCount;
}

CCodeCollapsingHandler* CCodeColapsingManager::GetXmlHandler()
{
    for (std::unique_ptr<CCodeCollapsingHandler>& pHandler : m_aHandlers)
        if (pHandler->GetLanguage() == L"XML")
            return pHandler.get();
    throw QM::Base::CCriticalError(std::string("Can't find XML CC Handler!!!"), 614, kSource);
}

QM::Editor::IFiller* CCodeColapsingManager::CreateFiller(bool bWordWrap)
{
    QM::Editor::ICharSizeInfo* pCharSize = m_pView ? m_pView->GetCharSizeInfo() : nullptr;
    if (!pCharSize)
        return nullptr;
    if (bWordWrap)
        return new CCodeColapsingWWFiller(this, pCharSize, m_pView->GetTextSettings()->GetTextWidth());
    return new CCodeColapsingFiller(this, pCharSize);
}

// View services --------------------------------------------------------------------------------

void CCodeColapsingManager::UpdateScrollBars()
{
    if (!m_pView || !m_pView->GetWnd())
        return;
    try
    {
        if (QM::Editor::IScrollBar* pBar = m_pView->GetWnd()->GetVertScrollBar())
            pBar->Update();
        if (QM::Editor::IScrollBar* pBar = m_pView->GetWnd()->GetHorzScrollBar())
            pBar->Update();
    }
    catch (const QM::Base::CException&)
    {
    }
}

void CCodeColapsingManager::InvalidateView()
{
    if (m_pView && m_pView->GetWnd())
        m_pView->GetWnd()->Invalidate();
}

void CCodeColapsingManager::ScrollCaretIntoView()
{
    if (!m_pView)
        return;
    try
    {
        m_pView->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(0);
    }
    catch (const QM::Base::CException&)
    {
    }
}
