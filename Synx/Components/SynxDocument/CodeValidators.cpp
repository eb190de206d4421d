#include "Synx/Components/SynxDocument/CodeValidators.h"

#include "Synx/Components/SynxDocument/Colorizer.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IFontColorBuffer.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxStructures/CacheTrees.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <utility>

namespace QM::SyntaxParser
{

namespace
{

// The colours-changed signal of the parser component, when the application has one.
void FollowColourScheme(QM::SDK::IApplication* pApp, CBracketCodeValidator* pValidator)
{
    if (!pApp)
        return;
    try
    {
        if (auto pComponent =
                std::dynamic_pointer_cast<IParserComponent>(pApp->GetComponent(L"IParserComponent")))
            pComponent->sigColorsChanged.connect(
                boost::bind(&CBracketCodeValidator::OnColorsChanged, pValidator));
    }
    catch (const QM::Base::CException&)
    {
        // A host without the parser component has no colour scheme to follow.
    }
}

} // namespace

CBracketCodeValidator::CBracketCodeValidator(QM::SDK::IApplication* pApp) : m_pApp(pApp)
{
    if (QM::SDK::IASManager* pPrefs = pApp ? pApp->GetASManager() : nullptr)
        m_pInvalidColor = pPrefs->GetVariable(L"Editor:Invalid code");
    FollowColourScheme(pApp, this);
}

// The marks go without being put back: the text goes with the document.
CBracketCodeValidator::~CBracketCodeValidator() = default;

void CBracketCodeValidator::InitComponent(ISynxDocument* pDocument)
{
    m_pDocument = pDocument;
    if (QM::Editor::IController* pController = HostControllerOf(pDocument))
    {
        QM::Editor::IDocBuffer* pBuffer = pController->GetDocBuffer();
        pBuffer->sigBeforeTextChange.connect(boost::bind(&CBracketCodeValidator::OnTextChanging, this));
        // The characters keep their painted colour as the text moves them: only the marks on
        // the lines an edit changes go back, the others move with their lines. Bound, not
        // captured: the connections end with the validator, which may go before the text.
        using namespace boost::placeholders;
        pBuffer->sigBeforeTextInsert.connect(
            boost::bind(&CBracketCodeValidator::OnBeforeInsert, this, _1, _2));
        pBuffer->sigAfterTextInsert.connect(boost::bind(&CBracketCodeValidator::OnAfterInsert, this, _1, _2));
        pBuffer->sigBeforeTextDelete.connect(
            boost::bind(&CBracketCodeValidator::OnBeforeDelete, this, _1, _2));
        pBuffer->sigAfterTextDelete.connect(boost::bind(&CBracketCodeValidator::OnAfterDelete, this));
        pBuffer->sigTextReset.connect(boost::bind(&CBracketCodeValidator::ForgetMarks, this));
    }
}

void CBracketCodeValidator::OnBeforeInsert(const QM::Editor::CTextIterator& pos, int)
{
    m_marks.RestoreOnLines(m_pDocument, pos.GetPos().y, pos.GetPos().y);
}

void CBracketCodeValidator::OnAfterInsert(const QM::Editor::CTextIterator& from,
                                          const QM::Editor::CTextIterator& to)
{
    m_marks.FollowEdit(from.GetPos().y, to.GetPos().y - from.GetPos().y);
}

void CBracketCodeValidator::OnBeforeDelete(const QM::Editor::CTextIterator& from,
                                           const QM::Editor::CTextIterator& to)
{
    m_marks.RestoreOnLines(m_pDocument, from.GetPos().y, to.GetPos().y);
    m_marks.NotePendingLines(from.GetPos().y, from.GetPos().y - to.GetPos().y);
}

void CBracketCodeValidator::OnAfterDelete()
{
    m_marks.FollowPendingLines();
}

void CBracketCodeValidator::RestoreMarks()
{
    m_marks.Restore(m_pDocument);
}

void CBracketCodeValidator::OnColorsChanged()
{
    RestoreMarks();
    Validate();
}

void CBracketCodeValidator::OnViewAttached(QM::SDK::IView*)
{
    if (m_bSubscribed || !m_pDocument)
        return;
    m_bSubscribed = true;
    m_pDocument->sigParsed.connect(boost::bind(&CBracketCodeValidator::Validate, this));
}

void CBracketCodeValidator::MarkUnpaired(const std::wstring& sLanguage, bool bBothEnds)
{
    const std::vector<SBracketKeeper> aUnclosed = m_pDocument->GetStructuresKeeper()->GetUnclosedBrackets(sLanguage);
    std::vector<std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>> aRanges;
    aRanges.reserve(aUnclosed.size());
    for (const SBracketKeeper& pair : aUnclosed)
    {
        const bool bOpening = pair.m_ptOpenStart != pair.m_ptOpenEnd;
        const bool bClosing = pair.m_ptCloseStart != pair.m_ptCloseEnd;
        if (bOpening)
            aRanges.emplace_back(pair.m_ptOpenStart, pair.m_ptOpenEnd);
        if (bClosing && (bBothEnds || !bOpening))
            aRanges.emplace_back(pair.m_ptCloseStart, pair.m_ptCloseEnd);
    }
    // Read afresh at every pass: the scheme may have changed.
    const QM::SDK::SPrefColor color =
        m_pInvalidColor ? m_pInvalidColor->GetColor() : QM::SDK::SPrefColor{2, 0xA0A0A4, 0xFF};
    // Marks on screen that stay are left as they are: a keystroke far from the unpaired
    // brackets neither puts them back nor redraws their lines.
    m_marks.Update(m_pDocument, aRanges, color);
}

CScriptCodeValidator::CScriptCodeValidator(QM::SDK::IApplication* pApp,
                                           std::shared_ptr<ISemanticParserBase> pParser)
    : CBracketCodeValidator(pApp), m_pParser(std::move(pParser))
{
}

void CScriptCodeValidator::InitComponent(ISynxDocument* pDocument)
{
    pDocument->sigHostViewAttached.connect(
        boost::bind(&CScriptCodeValidator::OnViewAttached, this, boost::placeholders::_1));
    CBracketCodeValidator::InitComponent(pDocument);
}

void CScriptCodeValidator::Validate()
{
    try
    {
        MarkUnpaired(m_pParser->GetLanguage(), false);
    }
    catch (...)
    {
        // The marks made so far stay.
    }
}

CXmlCodeValidator::CXmlCodeValidator(QM::SDK::IApplication* pApp,
                                     std::shared_ptr<ISemanticParserBase> pParser,
                                     std::shared_ptr<IReader> pReader)
    : CBracketCodeValidator(pApp), m_pParser(std::move(pParser)), m_pReader(std::move(pReader))
{
    if (QM::SDK::IASManager* pPrefs = pApp ? pApp->GetASManager() : nullptr)
    {
        // The same variable the parser component registers, whichever of them comes first.
        m_pInvalidColor =
            pPrefs->AddColorVariable(L"Invalid Code", L"Editor", QM::SDK::SPrefColor{2, 0xA0A0A4, 0xFF}, 1);
        if (m_pInvalidColor)
            m_pInvalidColor->m_sigChanged.connect(boost::bind(&CXmlCodeValidator::OnColorsChanged, this));
    }
}

void CXmlCodeValidator::InitComponent(ISynxDocument* pDocument)
{
    pDocument->sigHostViewAttached.connect(
        boost::bind(&CXmlCodeValidator::OnViewAttached, this, boost::placeholders::_1));
    CBracketCodeValidator::InitComponent(pDocument);
}

void CXmlCodeValidator::Validate()
{
    if (m_bValidated)
        return;
    const std::wstring sLanguage = m_pParser->GetLanguage();
    MarkUnpaired(sLanguage, true);
    // A pass that began before the last edit may end after it, with the records of the text
    // before the edit: the text as it is now has been validated only once no edit awaits a pass
    // of the language (the edit's own pass validates again).
    m_bValidated = !m_pDocument->GetStructuresKeeper()->GetStructures(sLanguage).AwaitsPass();
}

void CXmlCodeValidator::RestoreMarks()
{
    m_bValidated = false;
    CBracketCodeValidator::RestoreMarks();
}

void CXmlCodeValidator::OnColorsChanged()
{
    RestoreMarks();
    Validate();
    m_bValidated = false;
}

} // namespace QM::SyntaxParser
