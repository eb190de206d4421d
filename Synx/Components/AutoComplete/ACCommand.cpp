#include "Synx/Components/AutoComplete/ACCommand.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IACItem.h"
#include "Interface/Editor/IAutoFillManager.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISemanticAFManager.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/viewcells/ViewCells.h"
#include "Synx/Components/AutoFill/AFViewEdit.h"
#include "Win/Gui/Messages.h"

#include <boost/bind/bind.hpp>

#include <utility>

namespace QM::SyntaxParser
{

namespace
{

const char* const kCommandSource = "Components/AutoComplete/ACCommand";
constexpr int kCommandLineApplication = 18;

constexpr int kSpaceKey = 0x20;
const wchar_t kPlaceholderChar = 1;

bool AtStart(const QM::Base::CTextPoint& pt)
{
    return pt.x == 0 && pt.y == 0;
}

bool IsEmpty(const QM::Editor::SViewRange& sel)
{
    return sel.begin.GetPos() == sel.end.GetPos();
}

QM::Editor::SViewRange GetSel(QM::Editor::IViewEdit* pViewEdit)
{
    return pViewEdit->GetTextProcessor()->GetSelection()->GetSel();
}

// The character at a document position (a line break at a line's end).
wchar_t CharAt(const QM::Editor::CTextIterator& it)
{
    return it.GetPos().x < it.GetCurLineLength() ? (*it).ch : L'\n';
}

} // namespace

CACCommand::CACCommand(QM::SDK::IApplication* pApplication, Win::HICON hIcon)
    : CEmptyCmd(L"&Autocomplete", hIcon), m_pApplication(pApplication)
{
    if (!QM::Base::IsAlive(pApplication))
        throw QM::Base::CAccessViolation(kCommandLineApplication, kCommandSource);
    m_aHotKeys.push_back({kSpaceKey, QM::SDK::kHotKeyCtrl});
    pApplication->sigViewCreated.connect(boost::bind(&CACCommand::OnViewCreated, this, boost::placeholders::_1));
    if (QM::SDK::IASManager* pPrefs = pApplication->GetASManager())
    {
        // A second command of the same run keeps the variable the first one made, with the
        // value the user stored.
        m_pDelay = pPrefs->GetVariable(L"synx_acdelay");
        if (!m_pDelay)
        {
            m_pDelay = pPrefs->AddNumberVariable(L"synx_acdelay", pPrefs->AddPreferenceTab(L"IDE/General"), 0,
                                                 L"Autocomplete delay(ms)", Win::RECT{10, 95, 400, 115});
            if (m_pDelay)
                m_pDelay->GetViewInfo()->SetControlWidth(50);
        }
    }
}

CACCommand::~CACCommand()
{
    StopTimer();
}

Win::UINT CACCommand::GetPeriod()
{
    const int nDelay = m_pDelay ? m_pDelay->GetInt() : 0;
    return nDelay > 0 ? static_cast<Win::UINT>(nDelay) : 0;
}

void CACCommand::StartTimer()
{
    QM::SDK::IMainFrame* pFrame = m_pApplication->GetMainFrame();
    if (!QM::Base::IsAlive(pFrame))
        return;
    pFrame->GetTimerController()->AddTimer(this);
    m_bTimerStarted = true;
}

void CACCommand::StopTimer()
{
    if (!m_bTimerStarted)
        return;
    m_bTimerStarted = false;
    try
    {
        QM::SDK::IMainFrame* pFrame = m_pApplication->GetMainFrame();
        if (QM::Base::IsAlive(pFrame))
            pFrame->GetTimerController()->RemoveTimer(this);
    }
    catch (const QM::Base::CException&)
    {
    }
}

bool CACCommand::GetActive(SActive& active)
{
    QM::SDK::IView* pView = m_pApplication->GetActiveView();
    auto* pText = dynamic_cast<QM::SDK::IStandartView*>(pView);
    if (!pText)
        return false;
    active.pView = pView;
    active.pDocument = pView->GetDocument();
    if (!active.pDocument)
        return false;
    active.pViewEdit = pText->GetViewEdit();
    return true;
}

std::shared_ptr<ISynxDocument> CACCommand::GetSynxDocument(const SActive& active)
{
    auto pParser = std::dynamic_pointer_cast<IParserComponent>(m_pApplication->GetComponent(L"IParserComponent"));
    if (!pParser || !pParser->GetSynxDocManager())
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, kCommandSource);
    return pParser->GetSynxDocManager()->GetDocument(active.pDocument);
}

std::shared_ptr<IACManager> CACCommand::GetACManager(const SActive& active)
{
    auto pManager = std::dynamic_pointer_cast<IACManager>(GetSynxDocument(active)->GetComponent(L"IACManager"));
    if (!pManager)
        throw QM::Base::CCriticalError(L"Can't find component IACManager", __LINE__, kCommandSource);
    return pManager;
}

void CACCommand::OnViewCreated(QM::SDK::IView* pView)
{
    auto* pText = dynamic_cast<QM::SDK::IStandartView*>(pView);
    if (!pText)
        return;
    QM::Editor::IViewEdit* pViewEdit = nullptr;
    try
    {
        pViewEdit = pText->GetViewEdit();
    }
    catch (const QM::Base::CAccessViolation&)
    {
        return;
    }
    if (!QM::Base::IsAlive(pViewEdit))
        return;
    // Behind the view's own typing commands, so the character is in the text when it arrives.
    // Both signals end with their view; the bindings end with the command.
    pViewEdit->GetWnd()->sigChar.connect(
        boost::bind(&CACCommand::OnChar, this, pViewEdit, boost::placeholders::_1));
    pViewEdit->sigACItemApplied.connect(1, boost::bind(&CACCommand::OnItemApplied, this, boost::placeholders::_1),
                                        boost::signals2::at_back);
    pViewEdit->GetWnd()->sigKeyDown.connect(
        boost::bind(&CACCommand::OnKeyDown, this, pViewEdit, boost::placeholders::_1));
    pViewEdit->GetWnd()->sigLButtonDown.connect(boost::bind(&CACCommand::OnLButtonDown, this, pViewEdit));
}

bool CACCommand::OnKeyDown(QM::Editor::IViewEdit* pViewEdit, QM::Base::VK key)
{
    if (pViewEdit != m_pCallView)
        return false;
    switch (static_cast<Win::UINT>(key.vk))
    {
    case Win::VK_BACK:
    case Win::VK_DELETE:
    case Win::VK_RETURN:
    case Win::VK_TAB:
    case Win::VK_PRIOR:
    case Win::VK_NEXT:
    case Win::VK_END:
    case Win::VK_HOME:
    case Win::VK_LEFT:
    case Win::VK_UP:
    case Win::VK_RIGHT:
    case Win::VK_DOWN:
        m_pCallView = nullptr;
        break;
    default:
        break;
    }
    return false;
}

void CACCommand::OnLButtonDown(QM::Editor::IViewEdit* pViewEdit)
{
    if (pViewEdit == m_pCallView)
        m_pCallView = nullptr;
}

bool CACCommand::StepOverAcceptedParenthesis(QM::Editor::IViewEdit* pViewEdit, wchar_t ch)
{
    const QM::Editor::IViewEdit* pCallView = std::exchange(m_pCallView, nullptr);
    if (ch != L'(' || pViewEdit != pCallView)
        return false;
    const QM::Editor::SViewRange sel = GetSel(pViewEdit);
    const QM::Base::CTextPoint caret = sel.end.GetDocPos().GetPos();
    if (!IsEmpty(sel) || caret != QM::Base::CTextPoint(m_nCallX + 1, m_nCallY))
        return false;
    const QM::Editor::CTextIterator typedEnd = sel.end.GetDocPos();
    QM::Editor::CTextIterator typed = typedEnd;
    --typed;
    QM::Editor::CTextIterator written = typed;
    --written;
    if (CharAt(typed) != L'(' || CharAt(written) != L'(')
        return false;
    AutoFill::OneUndoStep(pViewEdit,
                          [&](QM::Editor::IURBase* pGroup)
                          {
                              AutoFill::AddDelete(pViewEdit, pGroup, typed, typedEnd);
                              AutoFill::PutCaret(pViewEdit, AutoFill::DocPos(pViewEdit, m_nCallX, m_nCallY));
                          });
    return true;
}

void CACCommand::OfferToSemanticAutoFill(const SActive& active, wchar_t ch, const QM::Editor::CViewTextIterator& caret)
{
    try
    {
        auto pManager = std::dynamic_pointer_cast<ISemanticAFManager>(
            GetSynxDocument(active)->GetComponent(L"ISemanticAFManager"));
        if (pManager)
            pManager->OnChar(ch, caret);
    }
    catch (...)
    {
        // The semantic auto-fill is an extra: its failure leaves the typing as it was.
    }
}

void CACCommand::OnChar(QM::Editor::IViewEdit* pViewEdit, wchar_t ch)
{
    try
    {
        // The view the character went to: the user types into the active one, and a view that is
        // not (yet) the active one still gets its auto-fill.
        if (!QM::Base::IsAlive(pViewEdit))
            return;
        const QM::Editor::SViewRange sel = GetSel(pViewEdit);
        if (!pViewEdit->GetReadOnlyManager()->CanEdit(sel))
            return;
        // Neither a pair nor a list for the "(" that went again: the call is as the entry wrote it.
        if (StepOverAcceptedParenthesis(pViewEdit, ch))
            return;
        m_chLast = ch;
        m_pTypedView = pViewEdit;
        if (QM::Editor::IAutoFillManager* pAutoFill = pViewEdit->GetAutoFillManager())
            pAutoFill->OnChar(ch, sel.end);
        SActive active;
        active.pViewEdit = pViewEdit;
        active.pDocument = pViewEdit->GetDocument();
        if (!active.pDocument)
            return;
        OfferToSemanticAutoFill(active, ch, sel.end);

        // Auto-fill may have moved the caret.
        const QM::Editor::SViewRange now = GetSel(pViewEdit);
        QM::Editor::SViewRange ordered(now);
        ordered.Normalize();
        if (AtStart(ordered.begin.GetDocPos().GetPos()))
            return;
        if (!IsWordChar(ch))
            m_bPending = true;
        else
        {
            // The cell before the typed character: a collapsed block's placeholder there means
            // the character was not typed after a word of the text.
            QM::Editor::CViewTextIterator it = ordered.begin;
            --it;
            if (it.GetPos().x > 0)
                --it;
            if ((*it).ch != kPlaceholderChar)
                m_bPending = true;
        }
        StartTimer();
    }
    catch (...)
    {
        // Typing goes on whatever the completion could not do.
    }
}

void CACCommand::Execute(int)
{
    try
    {
        SActive active;
        if (!GetActive(active))
            return;
        const QM::Editor::SViewRange sel = GetSel(active.pViewEdit);
        if (!active.pViewEdit->GetReadOnlyManager()->CanEdit(sel) || !IsEmpty(sel))
            return;
        const QM::Base::CTextPoint pos = sel.end.GetDocPos().GetPos();
        const TACItems aItems = GetACManager(active)->GetItems(pos);
        active.pViewEdit->ShowACList(aItems);
    }
    catch (...)
    {
    }
}

void CACCommand::OnTimer()
{
    StopTimer();
    if (!m_bPending)
        return;
    SActive active;
    std::shared_ptr<IACManager> pManager;
    try
    {
        if (!GetActive(active))
            return;
        // The character went to another view than the active one (a pane whose typing the
        // inspector writes into the page's source, the source's view staying the active one):
        // a list at the active view's caret would offer what nobody typed for.
        if (active.pViewEdit != m_pTypedView)
        {
            m_bPending = false;
            return;
        }
        if (!IsWordChar(m_chLast))
        {
            pManager = GetACManager(active);
            if (!pManager->IsTriggerChar(m_chLast))
                return;
        }
    }
    catch (...)
    {
        // No document, no manager: the character keeps waiting.
        return;
    }
    m_bPending = false;
    try
    {
        QM::Editor::SViewRange sel = GetSel(active.pViewEdit);
        sel.Normalize();
        const QM::Editor::CTextIterator c = sel.begin.GetDocPos();
        if (AtStart(c.GetPos()))
            return;
        QM::Editor::CTextIterator p1 = c;
        --p1;
        if (!AtStart(p1.GetPos()))
        {
            QM::Editor::CTextIterator p2 = p1;
            --p2;
            // Inside a word: the list opens only at a word's first character.
            if (IsWordChar(CharAt(p2)) && IsWordChar(CharAt(p1)))
                return;
        }
        if (!pManager)
            pManager = GetACManager(active);
        wchar_t ch = m_chLast;
        const TACItems aItems = pManager->GetItemsOnChar(ch, c.GetPos());
        active.pViewEdit->ShowACList(aItems);
    }
    catch (...)
    {
    }
}

void CACCommand::OnItemApplied(std::shared_ptr<QM::Editor::IACItem> pItem)
{
    m_pCallView = nullptr;
    try
    {
        SActive active;
        if (!GetActive(active))
            return;
        // An entry that leaves the caret behind a "(" wrote a call (or reached the "(" there).
        if (const QM::Editor::SViewRange after = GetSel(active.pViewEdit); IsEmpty(after))
        {
            const QM::Editor::CTextIterator caret = after.end.GetDocPos();
            if (!AtStart(caret.GetPos()))
            {
                QM::Editor::CTextIterator before = caret;
                --before;
                if (CharAt(before) == L'(')
                {
                    m_pCallView = active.pViewEdit;
                    m_nCallX = caret.GetPos().x;
                    m_nCallY = caret.GetPos().y;
                }
            }
        }
        std::shared_ptr<IACManager> pManager = GetACManager(active);
        if (!pManager->AcceptsItem(pItem))
            return;
        const QM::Editor::SViewRange sel = GetSel(active.pViewEdit);
        if (!IsEmpty(sel))
            return;
        const TACItems aItems = pManager->GetItemsAfterItem(pItem, sel.end.GetDocPos().GetPos());
        active.pViewEdit->ShowACList(aItems);
    }
    catch (...)
    {
    }
}

} // namespace QM::SyntaxParser
