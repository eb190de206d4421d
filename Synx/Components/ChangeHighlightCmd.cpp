#include "Synx/Components/ChangeHighlightCmd.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IFontColorBuffer.h"
#include "Interface/Editor/IPairHighlight.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxDocumentFactory.h"

namespace QM::SyntaxParser
{

namespace
{

// What the text of a document without a parser document looks like: plain, no colours.
constexpr int kPlainFont = 2;
constexpr Win::COLORREF kPlainBack = 0xFFFFFF;
constexpr Win::COLORREF kPlainText = 0;

ISynxDocumentManager* DocumentManager(QM::SDK::IApplication* pApplication)
{
    auto pComponent =
        std::dynamic_pointer_cast<IParserComponent>(pApplication->GetComponent(L"IParserComponent"));
    return pComponent ? pComponent->GetSynxDocManager() : nullptr;
}

// The active view when it shows a text document, with that document; nulls otherwise.
std::pair<QM::SDK::IStandartView*, QM::SDK::IStandartDocument*>
ActiveText(QM::SDK::IApplication* pApplication)
{
    try
    {
        auto* pView = dynamic_cast<QM::SDK::IStandartView*>(pApplication->GetActiveView());
        QM::SDK::IStandartDocument* pDocument = pView ? pView->GetStandartDocument() : nullptr;
        if (pDocument)
            return {pView, pDocument};
    }
    catch (const std::exception&)
    {
        // No text document is active: the entry has nothing to act on.
    }
    return {nullptr, nullptr};
}

} // namespace

CChangeHighlightCmd::CChangeHighlightCmd(const std::wstring& sCaption, const std::wstring& sMode,
                                         QM::SDK::IApplication* pApplication)
    : CEmptyCmd(sCaption), m_pApplication(pApplication), m_sMode(sMode)
{
}

void CChangeHighlightCmd::Execute(int)
{
    QM_CHECK_ALIVE(m_pApplication);
    const auto [pView, pDocument] = ActiveText(m_pApplication);
    if (!pDocument)
        return;
    ISynxDocumentManager* pManager = DocumentManager(m_pApplication);
    if (pManager)
        pManager->CloseDocument(pDocument);

    // The colours of the old mode go: the whole text is written plain.
    QM::Editor::IViewEdit* pViewEdit = pView->GetViewEdit();
    QM::Editor::IDocBuffer* pBuffer = pViewEdit->GetDocBuffer();
    QM::Editor::IController* pController = pDocument->GetController();
    if (pBuffer && pController && pController->GetTextBuffer())
    {
        const QM::Base::CTextPoint begin = pBuffer->Begin().GetPos();
        const QM::Base::CTextPoint end = pBuffer->End().GetPos();
        pController->GetTextBuffer()->SetFontColor(begin.x, begin.y, end.x, end.y, kPlainFont, kPlainBack,
                                                   kPlainText);
    }
    if (QM::Editor::IPairHighlight* pPairs = pViewEdit->GetPairHighlight())
        pPairs->ClearPairs();

    if (m_sMode != kNone && pManager)
    {
        if (std::shared_ptr<ISynxDocumentFactory> pFactory = pManager->FindFactory(m_sMode))
        {
            pManager->OpenDocumentWith(pDocument, pFactory);
            if (std::shared_ptr<ISynxDocument> pSynxDocument = pManager->GetDocument(pDocument))
            {
                pSynxDocument->sigHostViewAttached(pView);
                pSynxDocument->Parse(true);
            }
            // Whoever follows the active frame (status bar, outline) looks at the document again.
            QM::SDK::IChildFrame* pFrame = pView->GetChildFrame();
            pFrame->sigActivated(pFrame);
        }
    }
    if (QM::Editor::IWnd* pWnd = pViewEdit->GetWnd())
        pWnd->Invalidate();
}

void CChangeHighlightCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (!pCmdUI || !QM::Base::IsAlive(m_pApplication))
        return;
    const auto [pView, pDocument] = ActiveText(m_pApplication);
    if (!pDocument)
        return;
    std::wstring sMode = kNone;
    try
    {
        ISynxDocumentManager* pManager = DocumentManager(m_pApplication);
        std::shared_ptr<ISynxDocument> pSynxDocument = pManager ? pManager->GetDocument(pDocument) : nullptr;
        if (pSynxDocument)
            sMode = pSynxDocument->GetFactoryName();
    }
    catch (const std::exception&)
    {
        // The document has no parser document.
    }
    pCmdUI->SetCheck(sMode == m_sMode ? 1 : 0);
    pCmdUI->Enable(1);
}

std::wstring ParsingModeCaption(const std::wstring& sFactoryName)
{
    const std::size_t nPos = sFactoryName.find(L"SynxDocFactory");
    return nPos == std::wstring::npos ? sFactoryName : sFactoryName.substr(0, nPos);
}

void FillParsingModeMenu(const boost::shared_ptr<QM::SDK::IMenuItem>& pItem,
                         QM::SDK::IApplication* pApplication)
{
    QM_CHECK_ALIVE(pApplication);
    boost::shared_ptr<QM::SDK::IMenuItem> pModes =
        pItem->AddSubMenu(new QM::SDK::CEmptyCmd(L"Parsing Mode"), 0);
    pModes->AddCommand(
        new CChangeHighlightCmd(CChangeHighlightCmd::kNone, CChangeHighlightCmd::kNone, pApplication), -1, 0);
    ISynxDocumentManager* pManager = DocumentManager(pApplication);
    if (!pManager)
        return;
    for (const std::shared_ptr<ISynxDocumentFactory>& pFactory : pManager->GetFactories())
    {
        const std::wstring sMode = pFactory->GetFactoryName();
        pModes->AddCommand(new CChangeHighlightCmd(ParsingModeCaption(sMode), sMode, pApplication), -1, 0);
    }
}

} // namespace QM::SyntaxParser
