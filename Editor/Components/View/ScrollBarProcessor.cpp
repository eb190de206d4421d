#include "Editor/Components/View/ScrollBarProcessor.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IScrollBar.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Logger/Logger.h"

#include <boost/bind/bind.hpp>

namespace QM::Editor
{

namespace
{
constexpr const char* kScrollSource = "Components\\View\\ScrollBarProcessor";
} // namespace

void CScrollBarProcessor::Init(IViewEdit* pView)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), __LINE__, kScrollSource);
    m_pView = pView;
    pView->GetTextProcessor()->GetVisible()->sigOffsetChanged.connect(
        boost::bind(&CScrollBarProcessor::OnOffsetChanged, this));
    IWnd* pWnd = pView->GetWnd();
    // The user's scrolling only: a position set by the program is rounded to
    // whole lines and must not come back as an offset.
    if (IScrollBar* pBar = pWnd->GetVertScrollBar())
        pBar->sigScrolled.connect(boost::bind(&CScrollBarProcessor::OnVertScroll, this));
    if (IScrollBar* pBar = pWnd->GetHorzScrollBar())
        pBar->sigScrolled.connect(boost::bind(&CScrollBarProcessor::OnHorzScroll, this));
    pView->GetDocBuffer()->sigAfterTextChange.connect(boost::bind(&CScrollBarProcessor::OnTextChanged, this));
    pView->GetSettings()->sigWordWrapChanged.connect(boost::bind(&CScrollBarProcessor::OnTextChanged, this));
}

void CScrollBarProcessor::OnOffsetChanged()
{
    IWnd* pWnd = m_pView->GetWnd();
    const Win::POINT offset = m_pView->GetTextProcessor()->GetVisible()->GetOffset();
    if (IScrollBar* pBar = pWnd->GetVertScrollBar())
        pBar->SetPos(offset.y);
    if (IScrollBar* pBar = pWnd->GetHorzScrollBar())
        pBar->SetPos(offset.x);
    pWnd->Invalidate();
}

void CScrollBarProcessor::OnVertScroll()
{
    IVisible* pVisible = m_pView->GetTextProcessor()->GetVisible();
    pVisible->SetOffset(pVisible->GetOffset().x, m_pView->GetWnd()->GetVertScrollBar()->GetPos());
}

void CScrollBarProcessor::OnHorzScroll()
{
    IVisible* pVisible = m_pView->GetTextProcessor()->GetVisible();
    pVisible->SetOffset(m_pView->GetWnd()->GetHorzScrollBar()->GetPos(), pVisible->GetOffset().y);
}

void CScrollBarProcessor::OnTextChanged()
{
    try
    {
        IWnd* pWnd = m_pView->GetWnd();
        if (IScrollBar* pBar = pWnd->GetVertScrollBar())
            pBar->Update();
        if (IScrollBar* pBar = pWnd->GetHorzScrollBar())
            pBar->Update();
    }
    catch (const QM::Base::CException& e)
    {
        QM::Log::CSpecialMessageWriter(L"error ScrollBarProcessor - " + e.GetMessage());
        throw QM::Base::CException(e);
    }
}

} // namespace QM::Editor
