#include "Lib/pluginkit/template/GuestBracketValidator.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"

#include <boost/bind/bind.hpp>

#include <utility>
#include <vector>

using namespace QM::SyntaxParser;

namespace QM::PluginKit
{

CGuestBracketValidator::CGuestBracketValidator(QM::SDK::IApplication* pApp, std::wstring sLanguage,
                                               std::wstring sName)
    : m_pApp(pApp), m_sLanguage(std::move(sLanguage)), m_sName(std::move(sName))
{
    // The storage raises "Can't find component" when the parser component is missing.
    if (auto pParser = std::dynamic_pointer_cast<IParserComponent>(pApp->GetComponent(L"IParserComponent")))
        pParser->sigColorsChanged.connect(boost::bind(&CGuestBracketValidator::OnColorsChanged, this));
    if (QM::SDK::IASManager* pPrefs = pApp->GetASManager())
        m_pInvalidCode = pPrefs->GetVariable(L"Editor:Invalid code");
}

CGuestBracketValidator::~CGuestBracketValidator() = default;

void CGuestBracketValidator::InitComponent(ISynxDocument* pDocument)
{
    m_pDocument = pDocument;
    pDocument->sigHostViewAttached.connect(
        boost::bind(&CGuestBracketValidator::OnViewAttached, this, boost::placeholders::_1));
    QM::Editor::IController* pController = HostControllerOf(pDocument);
    if (QM::Editor::IDocBuffer* pBuffer = pController ? pController->GetDocBuffer() : nullptr)
    {
        pBuffer->sigBeforeTextChange.connect(boost::bind(&CGuestBracketValidator::RestoreMarks, this));
        pBuffer->sigTextReset.connect(boost::bind(&CGuestBracketValidator::ForgetMarks, this));
    }
}

void CGuestBracketValidator::OnViewAttached(QM::SDK::IView*)
{
    if (m_bViewHooked || !m_pDocument)
        return;
    m_bViewHooked = true;
    m_pDocument->sigParsed.connect(boost::bind(&CGuestBracketValidator::Validate, this));
}

void CGuestBracketValidator::Validate()
{
    try
    {
        if (!m_pDocument || !m_pInvalidCode)
            return;
        std::vector<std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>> aRanges;
        for (const SBracketKeeper& pair : m_pDocument->GetStructuresKeeper()->GetUnclosedBrackets(m_sLanguage))
        {
            if (pair.m_ptOpenStart != pair.m_ptOpenEnd)
                aRanges.emplace_back(pair.m_ptOpenStart, pair.m_ptOpenEnd);
            else if (pair.m_ptCloseStart != pair.m_ptCloseEnd)
                aRanges.emplace_back(pair.m_ptCloseStart, pair.m_ptCloseEnd);
        }
        // Read at every validation: the scheme may have changed since.
        m_marks.Update(m_pDocument, aRanges, m_pInvalidCode->GetColor());
    }
    catch (...)
    {
        // The marks made so far stay recorded, and go back before the next edit.
    }
}

void CGuestBracketValidator::RestoreMarks()
{
    m_marks.Restore(m_pDocument);
}

void CGuestBracketValidator::OnColorsChanged()
{
    RestoreMarks();
    // A document no view has shown is never painted.
    if (m_bViewHooked)
        Validate();
}

} // namespace QM::PluginKit
