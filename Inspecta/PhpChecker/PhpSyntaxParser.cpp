#include "Inspecta/PhpChecker/PhpSyntaxParser.h"

#include "Inspecta/Components/CAErrorsManager.h"
#include "Inspecta/PhpChecker/PhpDeclarationParsers.h"
#include "Inspecta/PhpChecker/PhpExpressionParsers.h"
#include "Inspecta/PhpChecker/PhpForeachParser.h"
#include "Inspecta/PhpChecker/PhpFunctionParsers.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/sweak_ptr.h"
#include "Win/Thread.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace QM::Inspecta
{

CPhpSyntaxParser::CPhpSyntaxParser(QM::SyntaxParser::CDefRegions* pRegions, CCAErrorsManager* pErrors)
    : m_pRegions(pRegions), m_pErrorsManager(pErrors), m_text(*pRegions)
{
}

// The regions of a pass on their way from the lexer's thread to the statement parsers' thread.
struct CPhpSyntaxParser::SRelay
{
    // Regions a batch: a hand-over each costs a lock and perhaps a wake-up.
    static constexpr std::size_t kBatch = 2048;
    // Batches waiting at most: the lexer waits beyond them, so the waiting regions stay a few
    // megabytes whatever the length of the text.
    static constexpr std::size_t kMaxWaiting = 32;

    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::vector<SStateRegion>> waiting;
    // Emptied batches, for the lexer's thread to fill again.
    std::vector<std::vector<SStateRegion>> spare;
    // The batch the lexer's thread fills; its own.
    std::vector<SStateRegion> filling;
    bool bLast = false;
    bool bDrop = false;
    // The relay's thread has ended (after the last batch, an error, or a drop).
    bool bEnded = false;
    std::exception_ptr pError;
    std::unique_ptr<Win::CThread> pThread;
};

CPhpSyntaxParser::~CPhpSyntaxParser()
{
    DropRelay();
    if (const std::shared_ptr<QM::SyntaxParser::IParser> pParser = m_pParser.lock())
        pParser->RemoveLiveConsumer(this);
    // In the order of trial, each with its members.
    for (std::unique_ptr<CStatementParser>& p : m_aParsers)
        p.reset();
}

void CPhpSyntaxParser::Attach(QM::SyntaxParser::ISynxDocument* pDocument)
{
    // The typed lookups: a missing component is the weak handle's critical error.
    const QM::sweak_ptr<QM::SyntaxParser::IReader> reader(
        std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(pDocument->GetComponent(L"IReader")));
    const QM::sweak_ptr<QM::SyntaxParser::IParser> parser(
        std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(pDocument->GetComponent(L"IParser")));
    reader.Get();
    QM::SyntaxParser::IParser* pParser = parser.Get();
    m_text.SetReader(std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(pDocument->GetComponent(L"IReader")));
    m_pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(pDocument->GetComponent(L"IParser"));
    // The live list: each region as the check's own parse makes it, on the check's thread. The
    // end list would hand a long file's regions over in slices on the user-interface thread.
    pParser->AddLiveConsumer(this);
}

void CPhpSyntaxParser::Init(QM::SyntaxParser::ISynxDocument* pDocument)
{
    Attach(pDocument);
    m_aParsers.push_back(std::make_unique<CCompoundStatementParser>(m_text, this));
    m_aParsers.push_back(std::make_unique<CIfElseParser>(m_text, this));
    m_aParsers.push_back(std::make_unique<CSwitchParser>(m_text, this));
    m_aParsers.push_back(std::make_unique<CFunctionStatementParser>(m_text, this));
    m_aParsers.push_back(std::make_unique<CForeachParser>(m_text, this));
    m_aParsers.push_back(std::make_unique<CWhileParser>(m_text, this));
    m_aParsers.push_back(std::make_unique<CForParser>(m_text, this));
    m_aParsers.push_back(std::make_unique<CClassParser>(m_text, this));
    m_aParsers.push_back(std::make_unique<CGlobalExpressionParser>(m_text, this));
    m_aParsers.push_back(std::make_unique<CStaticExpressionParser>(m_text, this));
    m_aParsers.push_back(std::make_unique<CConstExpressionParser>(m_text, this));
    m_aParsers.push_back(std::make_unique<CTryCatchParser>(m_text, this));
    m_aParsers.push_back(std::make_unique<CNamespaceParser>(m_text, this));
    m_aParsers.push_back(std::make_unique<CExpressionStatementParser>(m_text, this));
}

void CPhpSyntaxParser::InitComponent(QM::SyntaxParser::ISynxDocument* pDocument)
{
    Attach(pDocument);
}

void CPhpSyntaxParser::Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    if (pReader)
        m_text.SetReader(std::move(pReader));
}

bool CPhpSyntaxParser::OnParseBegin(const QM::SyntaxParser::SChangedRange&,
                                    std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    DropRelay();
    // The pass reads the text it lexes.
    if (pReader && pReader != m_text.GetReader())
        m_text.SetReader(std::move(pReader));
    m_aErrors.clear();
    m_pCurrent = nullptr;
    m_bSkip = false;
    m_bInsidePhp = false;
    m_bInAttribute = false;
    m_nAttributeDepth = 0;
    m_nHalt = 0;
    m_aStack.clear();
    for (const std::unique_ptr<CStatementParser>& p : m_aParsers)
        p->OnParseBegin(0);
    // Reading the text on another thread beside the lexer is safe only where nothing is copied
    // for it: a reader that keeps its text whole is only read while the pass runs.
    if (m_bConcurrent && m_text.KeepsTextWhole())
    {
        auto pRelay = std::make_unique<SRelay>();
        pRelay->filling.reserve(SRelay::kBatch);
        SRelay& relay = *pRelay;
        // Where no thread is to be had, the regions are consumed as they come.
        pRelay->pThread = Win::TryStartThread(
            [this, &relay](const Win::CStopFlag&)
            {
                RunRelay(relay);
                return 0u;
            },
            Win::EThreadPriority::Normal, "CCAPhpStatements");
        if (pRelay->pThread)
            m_pRelay = std::move(pRelay);
    }
    return true;
}

void CPhpSyntaxParser::RunRelay(SRelay& relay)
{
    std::vector<SStateRegion> batch;
    for (;;)
    {
        {
            std::unique_lock lock(relay.lock);
            if (!batch.empty())
            {
                batch.clear();
                relay.spare.push_back(std::move(batch));
                batch = {};
            }
            relay.changed.wait(lock, [&] { return !relay.waiting.empty() || relay.bLast || relay.bDrop; });
            if (relay.bDrop || relay.waiting.empty())
            {
                relay.bEnded = true;
                relay.changed.notify_all();
                return;
            }
            batch = std::move(relay.waiting.front());
            relay.waiting.pop_front();
            relay.changed.notify_all();
        }
        try
        {
            for (const SStateRegion& region : batch)
                Consume(region);
        }
        catch (...)
        {
            // The pass ends with it on the lexer's thread, at its next hand-over or its end.
            std::lock_guard lock(relay.lock);
            relay.pError = std::current_exception();
            relay.bEnded = true;
            relay.changed.notify_all();
            return;
        }
    }
}

void CPhpSyntaxParser::HandOver(bool bLast)
{
    SRelay& relay = *m_pRelay;
    std::unique_lock lock(relay.lock);
    relay.changed.wait(lock, [&] { return relay.waiting.size() < SRelay::kMaxWaiting || relay.bEnded; });
    if (relay.pError)
        std::rethrow_exception(relay.pError);
    if (!relay.filling.empty())
        relay.waiting.push_back(std::move(relay.filling));
    relay.bLast = bLast;
    relay.filling = {};
    if (!relay.spare.empty())
    {
        relay.filling = std::move(relay.spare.back());
        relay.spare.pop_back();
    }
    else if (!bLast)
        relay.filling.reserve(SRelay::kBatch);
    relay.changed.notify_all();
}

void CPhpSyntaxParser::EndRelay()
{
    HandOver(true);
    // The thread ends once it has consumed the last batch; what it did is seen here after the join.
    m_pRelay->pThread->Join(Win::INFINITE);
    const std::exception_ptr pError = m_pRelay->pError;
    m_pRelay.reset();
    if (pError)
        std::rethrow_exception(pError);
}

void CPhpSyntaxParser::DropRelay() noexcept
{
    if (!m_pRelay)
        return;
    {
        std::lock_guard lock(m_pRelay->lock);
        m_pRelay->bDrop = true;
        m_pRelay->changed.notify_all();
    }
    m_pRelay->pThread->Join(Win::INFINITE);
    m_pRelay.reset();
}

void CPhpSyntaxParser::OnParseEnd()
{
    if (m_pRelay)
        EndRelay();
    for (const std::unique_ptr<CStatementParser>& p : m_aParsers)
        p->OnParseEnd();
    if (!m_aErrors.empty() && m_pErrorsManager)
        m_pErrorsManager->PostFileErrors(m_sFileName, m_aErrors);
}

bool CPhpSyntaxParser::OnRegion(const SStateRegion& region)
{
    if (!m_pRelay)
    {
        Consume(region);
        return false;
    }
    m_pRelay->filling.push_back(region);
    if (m_pRelay->filling.size() >= SRelay::kBatch)
        HandOver(false);
    return false;
}

void CPhpSyntaxParser::Consume(const SStateRegion& region)
{
    const SPhpKinds& k = m_text.kinds;
    if (!m_bInsidePhp)
    {
        if (region.m_pRegion == k.pBegin)
            m_bInsidePhp = true;
        return;
    }
    if (region.m_pRegion == k.pEnd)
        m_bInsidePhp = false;
    // After "__halt_compiler();" the rest of the file is data.
    if (m_nHalt == 2)
        return;
    if (m_nHalt == 0 &&
        (region.m_pRegion == k.pKeyword || region.m_pRegion == k.pFunctionCall || region.m_pRegion == k.pWord) &&
        CStatementParser::EqualsLower(m_text.Trimmed(region), L"__halt_compiler"))
        m_nHalt = 1;
    Dispatch(region);
    if (m_nHalt == 1 && region.m_pRegion == k.pSemicolon)
        m_nHalt = 2;
}

void CPhpSyntaxParser::Dispatch(const SStateRegion& region)
{
    const SPhpKinds& k = m_text.kinds;
    if (region.m_pRegion == k.pOpen || region.m_pRegion == k.pClose)
        for (const std::unique_ptr<CStatementParser>& p : m_aParsers)
            p->OnBracket(region);
    // An attribute "#[...]" (PHP 8), before a function, a closure, a parameter, a class or a
    // property, is passed over up to its matching "]": it belongs to no statement.
    if (m_bInAttribute || (region.m_pRegion == k.pOpen && m_text.LastChar(region) == L'#'))
    {
        m_bInAttribute = true;
        if (region.m_pRegion == k.pOpen && m_text.LastChar(region) == L'[')
            ++m_nAttributeDepth;
        else if (region.m_pRegion == k.pClose && m_text.LastChar(region) == L']' && --m_nAttributeDepth <= 0)
        {
            m_bInAttribute = false;
            m_nAttributeDepth = 0;
        }
        return;
    }
    if (m_bSkip)
    {
        if (region.m_pRegion == k.pSemicolon)
            m_bSkip = false;
        return;
    }
    if (m_pCurrent)
    {
        m_pCurrent->Process(region);
        return;
    }
    m_pCurrent = FindStart(region);
}

CStatementParser* CPhpSyntaxParser::FindStart(const SStateRegion& region)
{
    for (const std::unique_ptr<CStatementParser>& p : m_aParsers)
        if (p->IsStart(region))
            return p.get();
    return nullptr;
}

void CPhpSyntaxParser::StartChild(const SStateRegion& region, int nFind)
{
    m_aStack.push_back(m_pCurrent);
    m_pCurrent = nullptr;
    if (!nFind)
        return;
    m_pCurrent = FindStart(region);
    if (!m_pCurrent && !m_aStack.empty())
    {
        m_pCurrent = m_aStack.back();
        m_aStack.pop_back();
    }
}

void CPhpSyntaxParser::OnChildFinished(const SStateRegion& region, int nReprocess)
{
    m_pCurrent = nullptr;
    if (!m_aStack.empty())
    {
        m_pCurrent = m_aStack.back();
        // Popped before the call: a parser resumed here may start a child of its own at once.
        m_aStack.pop_back();
        if (m_pCurrent)
            m_pCurrent->OnResume();
    }
    if (!nReprocess)
        return;
    if (m_pCurrent)
        m_pCurrent->Process(region);
    if (CStatementParser* pStart = FindStart(region))
        m_pCurrent = pStart;
}

void CPhpSyntaxParser::ReportError(int nCode, const SStateRegion& region, int nSkip)
{
    m_aErrors.push_back(SCAError{region.m_ptStart.x, region.m_ptStart.y, region.m_ptEnd.x, region.m_ptEnd.y, nCode, 1});
    for (CStatementParser* p : m_aStack)
        if (p)
            p->Reset();
    m_aStack.clear();
    m_pCurrent = nullptr;
    m_bSkip = nSkip != 0;
    if (m_bSkip && region.m_pRegion == m_text.kinds.pSemicolon)
        m_bSkip = false;
    if (!nSkip)
        m_pCurrent = FindStart(region);
}

void CPhpSyntaxParser::AddErrors(const std::vector<SCAError>& aErrors)
{
    m_aErrors.insert(m_aErrors.end(), aErrors.begin(), aErrors.end());
}

} // namespace QM::Inspecta
