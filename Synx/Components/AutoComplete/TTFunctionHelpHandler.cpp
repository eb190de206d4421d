#include "Synx/Components/AutoComplete/TTFunctionHelpHandler.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IFunctionHelpTTManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"

#include <algorithm>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

CTTFunctionHelpHandler::~CTTFunctionHelpHandler() = default;

std::shared_ptr<CTTFunctionHelpHandler> CTTFunctionHelpHandler::Register(QM::SDK::IApplication* pApplication,
                                                                         QM::SDK::IMainFrame* pFrame)
{
    auto pHandler = std::make_shared<CTTFunctionHelpHandler>();
    pHandler->SetApplication(pApplication);
    // A frame without an application (a frame's own tests) has no tooltip manager.
    if (QM::SDK::IToolTipManager* pTips = pFrame->GetToolTipManager())
        pTips->AddHandler(pHandler);
    return pHandler;
}

void CTTFunctionHelpHandler::Clear()
{
    m_sText.clear();
    m_ptOffset = Win::POINT{0, 0};
    m_callStart.reset();
}

QM::Editor::IViewEdit* CTTFunctionHelpHandler::ActiveEdit() const
{
    return m_pApplication->GetActiveViewEdit();
}

bool CTTFunctionHelpHandler::AskFunctionHelp(int x, int y, bool bStrict)
{
    QM::SDK::IView* pView = m_pApplication->GetActiveView();
    auto* pDocument = dynamic_cast<QM::SDK::IStandartDocument*>(pView ? pView->GetDocument() : nullptr);
    if (!pDocument)
        return false;
    auto pComponent =
        std::dynamic_pointer_cast<IParserComponent>(m_pApplication->GetComponent(L"IParserComponent"));
    if (!pComponent || !pComponent->GetSynxDocManager())
        return false;
    // A document of a type the parser library does not handle has no parser document.
    std::shared_ptr<ISynxDocument> pSynx = pComponent->GetSynxDocManager()->GetDocument(pDocument);
    if (!pSynx)
        return false;
    auto pManager = std::dynamic_pointer_cast<IFunctionHelpTTManager>(pSynx->GetComponent(L"IFunctionHelpTTManager"));
    if (!pManager)
        return false;
    SFunctionHelp help = pManager->GetFunctionHelp(x, y, pDocument->GetTitle(), bStrict);
    if (help.m_sText.empty())
        return false;
    m_sText = std::move(help.m_sText);
    m_callStart.emplace(help.m_callStart);
    return true;
}

bool CTTFunctionHelpHandler::CheckPosition(int x, int y)
{
    Clear();
    try
    {
        QM::Editor::IViewEdit* pEdit = ActiveEdit();
        QM::Editor::IVisible* pVisible = pEdit->GetTextProcessor()->GetVisible();
        const int nScrollX = pVisible->GetOffset().x;
        const int nFirstLine = pVisible->GetFirstVisibleLine().GetPos();
        // The cell under the point: a point left of or above the text counts as its first
        // column or line, one below it as its last line.
        const Win::POINT ptText = pVisible->ClientToText(x, y);
        QM::Editor::CViewTextIterator at = pEdit->GetViewBuffer()->Begin();
        at.SetPosByPoint(std::max(0, int(ptText.x)), std::max(0, int(ptText.y)), false, false);
        const CTextPoint pt = at.GetDocPos().GetPos();
        if (!AskFunctionHelp(pt.x, pt.y, false))
        {
            Clear();
            return false;
        }
        QM::Editor::CViewTextIterator start = pEdit->GetViewBuffer()->Begin();
        start.SetDocPos(*m_callStart);
        const Win::RECT rcStart = (*start).rc;
        // Below the line the mouse rests on, off the word, so that a click there (a Ctrl+click
        // after a rest) reaches the text; in line with the call's start while that is in view,
        // else with the word under the mouse.
        const Win::RECT rcRested = (*at).rc;
        const bool bStartInView = start.GetPos().y >= nFirstLine && rcStart.left >= nScrollX;
        m_ptOffset = pEdit->GetWnd()->ClientToScreen(
            pVisible->TextToClient(bStartInView ? rcStart.left : rcRested.left, rcRested.bottom));
        return true;
    }
    catch (...)
    {
        Clear();
        return false;
    }
}

bool CTTFunctionHelpHandler::CheckCaretCall()
{
    QM::Editor::IViewEdit* pEdit = ActiveEdit();
    const CTextPoint caret = pEdit->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos().GetPos();
    if (!AskFunctionHelp(caret.x, caret.y, true))
    {
        Clear();
        return false;
    }
    // The tooltip manager places a typing tip by GetTextPosition.
    return true;
}

bool CTTFunctionHelpHandler::CheckCaret()
{
    Clear();
    try
    {
        // While a tip is up every typing check asks again: the text follows the caret, and the
        // tip goes when the caret leaves the call. So it does while a typed "(" waits for its
        // parse, which a quick typist is past before it is done.
        QM::SDK::IMainFrame* pFrame = m_pApplication->GetMainFrame();
        QM::SDK::IToolTipManager* pTips = pFrame ? pFrame->GetToolTipManager() : nullptr;
        if (pTips && pTips->IsCaretFollowed())
            return CheckCaretCall();
        QM::Editor::CTextIterator pos =
            ActiveEdit()->GetTextProcessor()->GetSelection()->GetSel().GetDocRange().begin;
        if (pos.GetPos() == CTextPoint(0, 0))
            return false;
        --pos;
        const wchar_t ch = (*pos).ch;
        if ((ch != L'(' && ch != L',') || pos.GetPos() == CTextPoint(0, 0))
            return false;
        return CheckCaretCall();
    }
    catch (...)
    {
        Clear();
        return false;
    }
}

QM::Editor::CTextIterator CTTFunctionHelpHandler::GetTextPosition()
{
    QM::Editor::IViewEdit* pEdit = ActiveEdit();
    QM::Editor::IVisible* pVisible = pEdit->GetTextProcessor()->GetVisible();
    const QM::Editor::CTextIterator first = pVisible->GetFirstVisibleLine().GetLineBegin().GetDocPos();
    const QM::Editor::CTextIterator last = pVisible->GetLastVisibleLine().GetLineBegin().GetDocPos();
    if (m_callStart && first <= *m_callStart && *m_callStart <= last)
        return *m_callStart;
    // Out of sight: the tip stands at the caret.
    m_callStart.emplace(pEdit->GetTextProcessor()->GetSelection()->GetSel().GetDocRange().begin);
    return *m_callStart;
}

} // namespace QM::SyntaxParser
