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

#include <boost/bind/bind.hpp>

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

void CSemanticParser2CodeStructureHandlerSimple::CopyToTarget()
{
    auto pParser = m_pParser.lock();
    if (!pParser || !m_pTarget || !m_pDocument)
        return;
    ISynxStructuresKeeper* pKeeper = m_pDocument->GetStructuresKeeper();
    if (!pKeeper)
        return;
    CSemanticTree copy;
    const std::wstring sLanguage = pParser->GetLanguage();
    if (sLanguage == L"CSS")
    {
        // A style sheet gives the code model its class and id names, each once.
        if (!m_pRegions)
            return;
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
            m_pTarget->UpdateFile(*pTree, GetFileName());
            return;
        }
        pKeeper->GetSemanticTree(sLanguage, copy);
    }
    m_pTarget->UpdateFile(copy, GetFileName());
}

// --- a file parsed without an editor ------------------------------------------------------------

CSemanticParser2CodeStructureHandlerSimpleFile::CSemanticParser2CodeStructureHandlerSimpleFile(
    std::wstring sFileName, CCodeStructureTree<CPhpMember>* pTarget, CDefRegions* pRegions)
    : CSemanticParser2CodeStructureHandlerSimple(pTarget, pRegions), m_sFileName(std::move(sFileName))
{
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
    if (QM::Base::ITimerController* pTimers = Timers())
        pTimers->AddTimer(this);
    else
        CopyToTarget();
}

std::wstring CSemanticParser2CodeStructureHandlerOnTimer::GetFileName()
{
    return m_pDocument ? m_pDocument->GetFileName() : std::wstring();
}

void CSemanticParser2CodeStructureHandlerOnTimer::OnTimer()
{
    // Each countdown copies once.
    if (QM::Base::ITimerController* pTimers = Timers())
        pTimers->RemoveTimer(this);
    CopyToTarget();
}

QM::Base::ITimerController* CSemanticParser2CodeStructureHandlerOnTimer::Timers() const
{
    QM::SDK::IMainFrame* pFrame = m_pApplication ? m_pApplication->GetMainFrame() : nullptr;
    return pFrame ? pFrame->GetTimerController() : nullptr;
}

} // namespace QM::SyntaxParser
