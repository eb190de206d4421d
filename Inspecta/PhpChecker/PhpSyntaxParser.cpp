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

namespace QM::Inspecta
{

CPhpSyntaxParser::CPhpSyntaxParser(QM::SyntaxParser::CDefRegions* pRegions, CCAErrorsManager* pErrors)
    : m_pRegions(pRegions), m_pErrorsManager(pErrors), m_text(*pRegions)
{
}

CPhpSyntaxParser::~CPhpSyntaxParser()
{
    m_relay.Drop();
    if (const std::shared_ptr<QM::SyntaxParser::IParser> pParser = m_pParser.lock())
    {
        if (m_bBackgroundList)
            pParser->RemoveBackgroundConsumer(this);
        else
            pParser->RemoveLiveConsumer(this);
    }
    // In the order of trial, each with its members.
    for (std::unique_ptr<CStatementParser>& p : m_aParsers)
        p.reset();
}

void CPhpSyntaxParser::Attach(QM::SyntaxParser::ISynxDocument* pDocument, bool bBeside)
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
    // The live list: each region as the check's own parse makes it, on the check's thread (the
    // end list would hand a long file's regions over in slices on the user-interface thread); or
    // the background list, which a check document's parse serves beside the lexer.
    m_bBackgroundList = bBeside;
    if (bBeside)
        pParser->AddBackgroundConsumer(this);
    else
        pParser->AddLiveConsumer(this);
}

void CPhpSyntaxParser::Init(QM::SyntaxParser::ISynxDocument* pDocument, bool bBeside)
{
    Attach(pDocument, bBeside);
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
    Attach(pDocument, false);
}

void CPhpSyntaxParser::Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    if (pReader)
        m_text.SetReader(std::move(pReader));
}

bool CPhpSyntaxParser::OnParseBegin(const QM::SyntaxParser::SChangedRange&,
                                    std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    m_relay.Drop();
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
    // Where no thread is to be had, the regions are consumed as they come.
    if (m_bConcurrent && m_text.KeepsTextWhole())
        m_relay.Start(
            [this](const std::vector<SStateRegion>& aBatch)
            {
                for (const SStateRegion& region : aBatch)
                    Consume(region);
            },
            "CCAPhpStatements");
    return true;
}

void CPhpSyntaxParser::OnParseEnd()
{
    if (m_relay.IsRunning())
        m_relay.Finish();
    for (const std::unique_ptr<CStatementParser>& p : m_aParsers)
        p->OnParseEnd();
    if (!m_aErrors.empty() && m_pErrorsManager)
        m_pErrorsManager->PostFileErrors(m_sFileName, m_aErrors);
}

bool CPhpSyntaxParser::OnRegion(const SStateRegion& region)
{
    if (m_relay.IsRunning())
        m_relay.Push(region);
    else
        Consume(region);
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
