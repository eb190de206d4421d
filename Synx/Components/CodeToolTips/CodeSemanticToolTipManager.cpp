#include "Synx/Components/CodeToolTips/CodeSemanticToolTipManager.h"

#include "Synx/Components/CodeToolTips/PhpCodeSemanticTTHandler.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"

namespace QM::SyntaxParser
{

CCodeSemanticToolTipManager::~CCodeSemanticToolTipManager()
{
    m_aHandlers.clear();
    m_nValid = kReleased;
}

std::shared_ptr<CCodeSemanticToolTipManager> CCodeSemanticToolTipManager::Register(QM::SDK::IApplication* pApplication,
                                                                                   QM::SDK::IMainFrame* pFrame)
{
    auto pManager = std::make_shared<CCodeSemanticToolTipManager>();
    pManager->AddHandler(std::make_unique<CPhpCodeSemanticTTHandler>(pApplication));
    pManager->SetApplication(pApplication);
    // A frame without an application (a frame's own tests) has no tooltip manager.
    if (QM::SDK::IToolTipManager* pTips = pFrame->GetToolTipManager())
        pTips->AddHandler(pManager);
    return pManager;
}

void CCodeSemanticToolTipManager::AddHandler(std::unique_ptr<CCodeSemanticTTHandler> pHandler)
{
    if (pHandler)
        m_aHandlers.push_back(std::move(pHandler));
}

QM::Editor::CTextIterator CCodeSemanticToolTipManager::GetTextPosition()
{
    return m_pApplication->GetActiveViewEdit()->GetDocBuffer()->Begin();
}

std::wstring CCodeSemanticToolTipManager::LanguageAt(QM::SDK::IView* pView, const QM::Base::CTextPoint& pt) const
{
    try
    {
        auto* pDocument = dynamic_cast<QM::SDK::IStandartDocument*>(pView ? pView->GetDocument() : nullptr);
        if (!pDocument)
            return {};
        auto pComponent =
            std::dynamic_pointer_cast<IParserComponent>(m_pApplication->GetComponent(L"IParserComponent"));
        if (!pComponent)
            return {};
        std::shared_ptr<ISynxDocument> pSynx = pComponent->GetSynxDocManager()->GetDocument(pDocument);
        ISynxStructuresKeeper* pKeeper = pSynx ? pSynx->GetStructuresKeeper() : nullptr;
        return pKeeper ? pKeeper->GetLanguageAt(pt.x, pt.y) : std::wstring();
    }
    catch (...)
    {
        // A document the parser library does not know (no parser document) has no language.
        return {};
    }
}

CCodeSemanticToolTipManager::SCodeWord CCodeSemanticToolTipManager::CodeWordAt(QM::Editor::IViewEdit* pEdit,
                                                                               QM::SDK::IView* pView, int x,
                                                                               int y) const
{
    try
    {
        if (!pEdit)
            return {};
        const QM::Editor::SViewWord word = QM::Editor::WordAtClientPoint(pEdit, x, y);
        return {word.sWord, LanguageAt(pView, word.ptStart)};
    }
    catch (...)
    {
        return {};
    }
}

bool CCodeSemanticToolTipManager::CheckPosition(int x, int y)
{
    m_sText.clear();
    SCodeWord word;
    try
    {
        QM::Editor::IViewEdit* pEdit = m_pApplication->GetActiveViewEdit();
        QM::SDK::IView* pView = nullptr;
        try
        {
            pView = m_pApplication->GetActiveView();
        }
        catch (...)
        {
            // Without an active view the word still counts, in no language.
        }
        word = CodeWordAt(pEdit, pView, x, y);
    }
    catch (...)
    {
        // No active edit view: no word.
        return false;
    }
    if (word.sWord.empty())
        return false;
    for (const auto& pHandler : m_aHandlers)
    {
        m_sText = pHandler->GetText(word.sWord, word.sLanguage);
        if (!m_sText.empty())
            return true;
    }
    return false;
}

} // namespace QM::SyntaxParser
