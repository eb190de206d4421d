#include "Editor/Components/View/TextProcessorState.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IPairHighlight.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IViewScreen.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Win/Gui/Wnd.h"

#include <boost/bind/bind.hpp>

namespace QM::Editor
{

using namespace boost::placeholders;

CTextProcessorState::~CTextProcessorState()
{
    m_nValid = QM::Base::kValidDestroyed;
}

void CTextProcessorState::Init(IViewEdit* pView)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), __LINE__, "Components\\View\\TextProcessorState");
    m_pView = pView;
    ITextProcessor* pProcessor = pView->GetTextProcessor();
    ISettings* pSettings = pView->GetSettings();
    IWnd* pWnd = pView->GetWnd();
    const auto update = [this] { return boost::bind(&CTextProcessorState::UpdateCaret, this); };
    const auto repaint = [this] { return boost::bind(&CTextProcessorState::Repaint, this); };
    pProcessor->GetSelection()->sigSelectionChanged.connect(update());
    pProcessor->GetVisible()->sigOffsetChanged.connect(update());
    pSettings->sigOverwriteModeChanged.connect(update());
    pWnd->sigSetFocus.connect(boost::bind(&CTextProcessorState::OnSetFocus, this, _1));
    pWnd->sigKillFocus.connect(boost::bind(&CTextProcessorState::OnKillFocus, this, _1));
    pView->sigChanged.connect(update());
    pSettings->sigLineBreaksChanged.connect(repaint());
    pSettings->sigTabsAndSpacesChanged.connect(repaint());
    pSettings->sigActiveLineChanged.connect(repaint());
    pSettings->sigTabSizeChanged.connect(repaint());
    pSettings->sigReservedChanged.connect(repaint());
    pSettings->sigWordWrapChanged.connect(boost::bind(&CTextProcessorState::RepaintPairs, this));
    pSettings->sigLineNumbersChanged.connect(update());
    Win::CWnd* pCWnd = pWnd->GetCWnd();
    m_bFocus = pCWnd && Win::CWnd::GetFocus() == pCWnd;
}

bool CTextProcessorState::HasFocus()
{
    return m_bFocus || m_nCaretWithoutFocus != 0;
}

void CTextProcessorState::OnSetFocus(Win::CWnd*)
{
    m_bFocus = true;
    UpdateCaret();
}

void CTextProcessorState::OnKillFocus(Win::CWnd*)
{
    m_bFocus = false;
    HideCaret();
}

void CTextProcessorState::UpdateCaret()
{
    // A caret that cannot be placed now is placed at the next change.
    try
    {
        IWnd* pWnd = m_pView->GetWnd();
        pWnd->Invalidate();
        const Win::POINT pt = m_pView->GetTextProcessor()->GetVisible()->GetCaretClientPos();
        const Win::SIZE size = m_pView->GetCharSizeInfo()->GetDefaultCharSize();
        const int nWidth = m_pView->GetSettings()->GetOverwriteMode() ? size.cx : 2;
        const Win::RECT rc = m_pView->GetViewScreen()->GetTextScreen()->GetRect();
        if (rc.Contains(pt))
        {
            if (HasFocus())
                pWnd->CreateCaret(pt.x, pt.y, nWidth, size.cy);
        }
        else
            pWnd->HideCaret();
    }
    catch (...)
    {
    }
}

void CTextProcessorState::HideCaret()
{
    if (m_nCaretWithoutFocus != 0)
        return;
    m_pView->GetWnd()->HideCaret();
}

void CTextProcessorState::Repaint()
{
    m_pView->GetWnd()->Invalidate();
}

void CTextProcessorState::RepaintPairs()
{
    if (IPairHighlight* pPairs = m_pView->GetPairHighlight())
        pPairs->ClearPairs();
    Repaint();
}

} // namespace QM::Editor
