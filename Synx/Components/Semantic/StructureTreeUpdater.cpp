#include "Synx/Components/Semantic/StructureTreeUpdater.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Win/Reaper.h"

#include <boost/bind/bind.hpp>
#include <system_error>

namespace QM::SyntaxParser
{

CStructureTreeUpdater::CStructureTreeUpdater(CCodeStructureTree<CPhpMember>* pTarget) : m_pTarget(pTarget) {}

CStructureTreeUpdater::~CStructureTreeUpdater()
{
    m_nValid = 100;
}

void CStructureTreeUpdater::SetSemanticParser(std::shared_ptr<ISemanticParserBase> pParser)
{
    m_pParser = pParser;
    if (pParser)
        pParser->m_sigTreeChanged.connect(boost::bind(&CStructureTreeUpdater::Update, this));
}

std::wstring CStructureTreeUpdater::GetLanguage() const
{
    auto pParser = m_pParser.lock();
    return pParser ? pParser->GetLanguage() : std::wstring();
}

namespace
{

// How many nodes lie below pRoot, at any depth, counted in pre-order as far as nBound.
template <class Node> std::size_t MembersBelow(const Node* pRoot, std::size_t nBound)
{
    std::size_t n = 0;
    const Node* p = pRoot->first_child;
    while (p && n < nBound)
    {
        ++n;
        if (p->first_child)
        {
            p = p->first_child;
            continue;
        }
        while (p != pRoot && !p->next_sibling)
            p = p->parent;
        p = p == pRoot ? nullptr : p->next_sibling;
    }
    return n;
}

} // namespace

// --- the common part ---------------------------------------------------------------------------

CSemanticParser2CodeStructureHandlerSimple::CSemanticParser2CodeStructureHandlerSimple(
    CCodeStructureTree<CPhpMember>* pTarget, CDefRegions* pRegions)
    : CStructureTreeUpdater(pTarget), m_pRegions(pRegions)
{
}

void CSemanticParser2CodeStructureHandlerSimple::InitComponent(ISynxDocument* pDocument)
{
    m_pDocument = pDocument;
    if (pDocument)
        pDocument->sigParsed.connect(boost::bind(&CSemanticParser2CodeStructureHandlerSimple::Update, this));
}

void CSemanticParser2CodeStructureHandlerSimple::Update()
{
    CopyToTarget();
}

bool CSemanticParser2CodeStructureHandlerSimple::CopyToTarget(bool bInTurns)
{
    m_pUpdate.reset();
    auto pParser = m_pParser.lock();
    if (!pParser || !m_pTarget || !m_pDocument)
        return false;
    ISynxStructuresKeeper* pKeeper = m_pDocument->GetStructuresKeeper();
    if (!pKeeper)
        return false;
    CSemanticTree copy;
    const std::wstring sLanguage = pParser->GetLanguage();
    if (sLanguage == L"CSS")
    {
        // A style sheet gives the code model its class and id names, each once.
        if (!m_pRegions)
            return false;
        const SCssSelectorSet* pSelector = m_pRegions->m_pCss->m_pSelector;
        pKeeper->GetCssTreeByRegions(copy, pSelector->m_a[5], pSelector->m_a[4]);
    }
    else
    {
        // Read where the keeper holds it: a copy of a large file's tree, made and freed on the
        // window's thread, took a third of the update.
        const CStructuresLock lock(*pKeeper);
        if (const CSemanticTree* pTree = pKeeper->GetSemanticTreeUnlocked(sLanguage))
        {
            if (!bInTurns)
            {
                m_pTarget->UpdateFile(*pTree, GetFileName());
                return false;
            }
            // The plan holds all it needs of the keeper's tree: the turns go on without its lock.
            m_pUpdate = m_pTarget->PlanFileUpdate(*pTree, GetFileName());
        }
        else
            pKeeper->GetSemanticTree(sLanguage, copy);
    }
    if (!m_pUpdate)
    {
        m_pTarget->UpdateFile(copy, GetFileName());
        return false;
    }
    return ContinueUpdate() == CCodeStructureTree<CPhpMember>::EFileStep::More;
}

CCodeStructureTree<CPhpMember>::EFileStep CSemanticParser2CodeStructureHandlerSimple::ContinueUpdate()
{
    using EFileStep = CCodeStructureTree<CPhpMember>::EFileStep;
    if (!m_pUpdate || !m_pTarget)
        return EFileStep::Done;
    const EFileStep step = m_pTarget->ContinueFileUpdate(*m_pUpdate, kTurn);
    if (step != EFileStep::More)
        m_pUpdate.reset();
    return step;
}

// --- a file parsed without an editor ------------------------------------------------------------

CSemanticParser2CodeStructureHandlerSimpleFile::CSemanticParser2CodeStructureHandlerSimpleFile(
    std::wstring sFileName, CCodeStructureTree<CPhpMember>* pTarget, CDefRegions* pRegions)
    : CSemanticParser2CodeStructureHandlerSimple(pTarget, pRegions), m_sFileName(std::move(sFileName))
{
}

void CSemanticParser2CodeStructureHandlerSimpleFile::InitComponent(ISynxDocument* pDocument)
{
    auto* pHolder = dynamic_cast<IParsedPartHolder*>(pDocument);
    if (pHolder && pHolder->HoldParsedPart(weak_from_this()))
    {
        m_pDocument = pDocument;
        return;
    }
    CSemanticParser2CodeStructureHandlerSimple::InitComponent(pDocument);
}

void CSemanticParser2CodeStructureHandlerSimpleFile::SetSemanticParser(std::shared_ptr<ISemanticParserBase> pParser)
{
    m_pParser = pParser;
}

// --- a document in an editor ---------------------------------------------------------------------

CSemanticParser2CodeStructureHandlerOnTimer::CSemanticParser2CodeStructureHandlerOnTimer(
    ISynxDocument* pDocument, CCodeStructureTree<CPhpMember>* pTarget, QM::SDK::IApplication* pApplication,
    int nPeriodMs, CDefRegions* pRegions)
    : CSemanticParser2CodeStructureHandlerSimple(pTarget, pRegions), m_pApplication(pApplication),
      m_nPeriodMs(nPeriodMs)
{
    m_pDocument = pDocument;
}

CSemanticParser2CodeStructureHandlerOnTimer::~CSemanticParser2CodeStructureHandlerOnTimer()
{
    EndPlanning();
    try
    {
        if (QM::Base::ITimerController* pTimers = Timers())
            pTimers->RemoveTimer(this);
    }
    catch (...)
    {
        // Leaving a controller that is shutting down changes nothing for a handler that goes.
    }
}

void CSemanticParser2CodeStructureHandlerOnTimer::SetSemanticParser(std::shared_ptr<ISemanticParserBase> pParser)
{
    m_pParser = pParser;
}

void CSemanticParser2CodeStructureHandlerOnTimer::Update()
{
    QM::Base::ITimerController* pTimers = Timers();
    if (!pTimers)
    {
        CopyToTarget();
        return;
    }
    if (m_eState == EState::Planning)
    {
        m_bParsedSince = true;
        return;
    }
    // A new parse waits for the user's pause again; the plan of the parse before it is then
    // replaced (until then its turns rest, and the file's members stand as they are).
    m_eState = EState::Idle;
    pTimers->AddTimer(this);
}

std::wstring CSemanticParser2CodeStructureHandlerOnTimer::GetFileName()
{
    return m_pDocument ? m_pDocument->GetFileName() : std::wstring();
}

Win::UINT CSemanticParser2CodeStructureHandlerOnTimer::GetPeriod()
{
    switch (m_eState)
    {
    case EState::Planning:
        return kPlanningLookMs;
    case EState::Turns:
        // Not 0: the loop's zero timers run one after another without it looking for input.
        return 1;
    case EState::Idle:
        break;
    }
    return static_cast<Win::UINT>(m_nPeriodMs);
}

void CSemanticParser2CodeStructureHandlerOnTimer::OnTimer()
{
    using EFileStep = CCodeStructureTree<CPhpMember>::EFileStep;
    QM::Base::ITimerController* pTimers = Timers();
    if (pTimers)
        pTimers->RemoveTimer(this);
    EFileStep step = EFileStep::Done;
    switch (m_eState)
    {
    case EState::Idle:
        // Each countdown copies once.
        StartCopy(pTimers);
        return;
    case EState::Planning:
        if (!pTimers)
        {
            // The frame has gone: no turns to come.
            EndPlanning();
            m_eState = EState::Idle;
            return;
        }
        if (!m_pPlanning->bDone.load(std::memory_order_acquire))
        {
            pTimers->AddTimer(this);
            return;
        }
        m_planner.join();
        m_pUpdate = std::move(m_pPlanning->pUpdate);
        m_pPlanning.reset();
        if (m_bParsedSince)
        {
            // The parse that ended meanwhile gets its pause; its plan replaces this one.
            m_bParsedSince = false;
            m_eState = EState::Idle;
            pTimers->AddTimer(this);
            return;
        }
        step = ContinueUpdate();
        break;
    case EState::Turns:
        step = ContinueUpdate();
        break;
    }
    m_eState = step == EFileStep::More ? EState::Turns : EState::Idle;
    // An update that took turns (or was planned apart) was a large file's: the plan's copies and
    // the members it replaced were freed among blocks still in use, which the heap keeps resident
    // until it is trimmed, and the trim the parse's pass asked for has run before them.
    if (step == EFileStep::Done)
        Win::TrimAfterReaped();
    if (step == EFileStep::Stale)
        StartCopy(pTimers);
    else if (m_eState == EState::Turns && pTimers)
        pTimers->AddTimer(this);
}

void CSemanticParser2CodeStructureHandlerOnTimer::StartCopy(QM::Base::ITimerController* pTimers)
{
    m_eState = EState::Idle;
    auto pParser = m_pParser.lock();
    ISynxStructuresKeeper* pKeeper = m_pDocument ? m_pDocument->GetStructuresKeeper() : nullptr;
    const std::wstring sLanguage = pParser ? pParser->GetLanguage() : std::wstring();
    bool bLarge = false;
    if (pTimers && pKeeper && m_pTarget && sLanguage != L"CSS" && !sLanguage.empty())
    {
        // Counted as far as the bound only, and without the nodes' positions: the count costs the
        // window little whatever the size, and a large tree's lines are moved by the copy the
        // planning thread takes.
        const CStructuresLock lock(*pKeeper);
        std::size_t nMembers = 0;
        if (const CSemanticTree* pTree = pKeeper->GetSemanticTreeShapeUnlocked(sLanguage))
            for (const auto* pTop = pTree->begin(); pTop && nMembers < kPlanApartFrom; pTop = pTop->next_sibling)
                nMembers += MembersBelow(pTop, kPlanApartFrom - nMembers);
        bLarge = nMembers >= kPlanApartFrom;
    }
    if (!bLarge)
    {
        if (CopyToTarget(pTimers != nullptr) && pTimers)
        {
            m_eState = EState::Turns;
            pTimers->AddTimer(this);
        }
        return;
    }
    m_pUpdate.reset();
    m_pPlanning = std::make_shared<SPlanning>();
    const std::uint64_t nTicket = m_pTarget->FileTicket();
    try
    {
        m_planner = std::thread(
            [pPlanning = m_pPlanning, pKeeper, pTarget = m_pTarget, sLanguage, sFile = GetFileName(), nTicket]
            {
                try
                {
                    // Planned from a copy of its own: planning from the keeper's tree held the
                    // keeper's lock for the whole plan (a fifth of a second on a large file), and
                    // the window's colouring, brackets and completion wait for that lock. The
                    // keeper's copy lets the lock go whenever another thread waits and comes out
                    // whole, moved by the edits made meanwhile; one made from a tree that a later
                    // parse replaced is dropped by that parse's countdown. The handler, which goes
                    // before the document and its keeper, waits for this thread.
                    CSemanticTree copy;
                    pKeeper->GetSemanticTree(sLanguage, copy);
                    if (!pPlanning->bStop.load(std::memory_order_relaxed))
                        pPlanning->pUpdate = pTarget->PlanFileUpdate(copy, sFile, &pPlanning->bStop, nTicket);
                    // The copy is freed here, off the window's thread, as the plan holds nothing of it.
                }
                catch (...)
                {
                    // Out of memory: no plan; the next parse's countdown tries again.
                }
                pPlanning->bDone.store(true, std::memory_order_release);
            });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the update is planned here.
        m_pPlanning.reset();
        if (CopyToTarget(true))
        {
            m_eState = EState::Turns;
            pTimers->AddTimer(this);
        }
        return;
    }
    m_eState = EState::Planning;
    pTimers->AddTimer(this);
}

void CSemanticParser2CodeStructureHandlerOnTimer::EndPlanning() noexcept
{
    if (!m_planner.joinable())
        return;
    m_pPlanning->bStop.store(true, std::memory_order_relaxed);
    m_planner.join();
    m_pPlanning.reset();
}

QM::Base::ITimerController* CSemanticParser2CodeStructureHandlerOnTimer::Timers() const
{
    QM::SDK::IMainFrame* pFrame = m_pApplication ? m_pApplication->GetMainFrame() : nullptr;
    return pFrame ? pFrame->GetTimerController() : nullptr;
}

} // namespace QM::SyntaxParser
