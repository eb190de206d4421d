#include "Synx/Components/SynxDocument/HighlightManager.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IPairHighlight.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ISynxDocument.h"

#include <boost/bind/bind.hpp>

#include <algorithm>

namespace QM::SyntaxParser
{

namespace
{

QM::SDK::IStandartView* ActiveStandartView(ISynxDocument* pDocument)
{
    QM::SDK::IDocument* pHost = pDocument ? pDocument->GetDocument() : nullptr;
    return pHost ? dynamic_cast<QM::SDK::IStandartView*>(pHost->GetActiveView()) : nullptr;
}

} // namespace

void CHighlightManager::InitComponent(ISynxDocument* pDocument)
{
    m_pDocument = pDocument;
    // A project's thousands of files would each make both signals and two tracked connections
    // for a highlight that has no view to go to.
    if (!m_bShown)
        return;
    pDocument->sigParsed.connect(boost::bind(&CHighlightManager::OnParsed, this, boost::placeholders::_1));
    pDocument->sigHostViewAttached.connect(
        boost::bind(&CHighlightManager::OnViewAttached, this, boost::placeholders::_1));
}

void CHighlightManager::AddHandler(std::shared_ptr<IHighlightHandler> pHandler)
{
    m_aHandlers.push_back(std::move(pHandler));
}

void CHighlightManager::RemoveHandler(const std::shared_ptr<IHighlightHandler>& pHandler)
{
    std::erase(m_aHandlers, pHandler);
}

void CHighlightManager::OnViewAttached(QM::SDK::IView* pView)
{
    QM_CHECK_ALIVE(pView);
    auto* pStdView = dynamic_cast<QM::SDK::IStandartView*>(pView);
    if (!pStdView)
        throw QM::Base::CCriticalError(L"pStdView", __LINE__, __FILE__);
    pStdView->GetViewEdit()->GetTextProcessor()->GetSelection()->sigSelectionChanged.connect(
        boost::bind(&CHighlightManager::UpdatePairHighlight, this));
}

void CHighlightManager::UpdatePairHighlight() noexcept
{
    try
    {
        QM::SDK::IStandartView* pView = ActiveStandartView(m_pDocument);
        if (!pView)
            return;
        QM::Editor::IViewEdit* pEdit = pView->GetViewEdit();
        QM::SDK::SPrefColor color{3, 0xFFFFFFFF, 0xFFFFFFFF};
        int nFont = 0;
        const std::vector<SHighlightRange> aRanges = CollectPairs(color, nFont);

        QM::Editor::IDocBuffer* pBuffer = pEdit->GetDocBuffer();
        QM::Editor::IViewBuffer* pViewBuffer = pEdit->GetViewBuffer();
        QM::Editor::IPairHighlight::TRanges pairs;
        for (const SHighlightRange& range : aRanges)
        {
            QM::Editor::CTextIterator begin = pBuffer->Begin();
            begin.SetPos(range.x1, range.y1);
            QM::Editor::CTextIterator end = pBuffer->Begin();
            end.SetPos(range.x2, range.y2);
            pairs.emplace_back(*pViewBuffer, QM::Editor::SDocRange(begin, end));
        }
        QM::Editor::IPairHighlight* pPairs = pEdit->GetPairHighlight();
        // The pair highlight repaints the rows of the pairs that go and come: after a parse
        // nothing else would take the old ones from the screen.
        pPairs->SetPairs(pairs);
        pPairs->SetPairColor(color);
        pPairs->SetFontStyle(nFont);
    }
    catch (...)
    {
    }
}

std::vector<SHighlightRange> CHighlightManager::CollectPairs(QM::SDK::SPrefColor& color, int& nFont)
{
    QM::SDK::IStandartView* pView = ActiveStandartView(m_pDocument);
    if (!pView)
        throw QM::Base::CCriticalError(L"pView", __LINE__, __FILE__);
    const QM::Base::CTextPoint caret =
        pView->GetViewEdit()->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos().GetPos();

    std::vector<SHighlightRange> aResult;
    for (const auto& pHandler : std::vector(m_aHandlers))
    {
        std::vector<SHighlightRange> aAnswer = pHandler->GetPairs(caret);
        // A handler that finds no pair has no colours to give.
        if (aAnswer.empty())
            continue;
        bool bTake = aResult.empty();
        if (!bTake)
        {
            // Inside the answer so far: starts after it and ends before it.
            const QM::Base::CTextPoint answerStart(aAnswer.front().x1, aAnswer.front().y1);
            const QM::Base::CTextPoint answerEnd(aAnswer.back().x2, aAnswer.back().y2);
            const QM::Base::CTextPoint resultStart(aResult.front().x1, aResult.front().y1);
            const QM::Base::CTextPoint resultEnd(aResult.back().x2, aResult.back().y2);
            bTake = resultStart < answerStart && answerEnd < resultEnd;
        }
        if (bTake)
        {
            aResult = std::move(aAnswer);
            color = pHandler->GetHighlightColors();
            nFont = pHandler->GetHighlightFont();
        }
    }
    return aResult;
}

} // namespace QM::SyntaxParser
