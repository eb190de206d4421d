#include "Editor/Components/View/Commands/ClipboardCommands.h"

#include "Editor/Components/View/Commands/CommandHelpers.h"
#include "Editor/Components/View/Commands/TextCommands.h"
#include "Editor/Components/View/TextHelper.h"
#include "Interface/Base/Check.h"
#include "Interface/Editor/IClipboard.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Lib/viewcells/ViewCells.h"
#include "Win/Gui/CmdUI.h"

namespace QM::Editor
{

using CommandHelpers::IsEmpty;

namespace
{

constexpr const char* kSource = "Components\\View\\ClipboardCommands\\ClipboardCommands";

SViewRange CheckedSelOf(IViewEdit* pView)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pView), __LINE__, kSource);
    return pView->GetTextProcessor()->GetSelection()->GetSel();
}

// Cuts delete what went onto the clipboard, and only when it went there.
class CCutRange : public IDeleteRange
{
public:
    explicit CCutRange(CBaseCutCommand& cmd) : m_cmd(cmd) {}
    void AdjustRange(IViewEdit* pView, SViewRange& range) override
    {
        if (IsEmpty(range))
            return;
        const std::wstring sText = TextHelper::GetSelectedText(pView, L"\n");
        if (!m_cmd.PutOnClipboard(sText, range.m_bBlock))
            range.end = range.begin;
    }

private:
    CBaseCutCommand& m_cmd;
};

} // namespace

void CCopyClipboardCommand::Execute()
{
    const SViewRange range = CheckedSelOf(m_pView);
    // Lines go out with LF, as other programs here expect them; a paste takes CR LF and a lone
    // CR from them as line breaks too.
    const std::wstring sText = TextHelper::GetSelectedText(m_pView, L"\n");
    m_pView->GetClipboard()->SetText(sText, range.m_bBlock);
}

void CCopyClipboardCommand::UpdateUI(Win::CCmdUI* pItem)
{
    pItem->Enable(!IsEmpty(CheckedSelOf(m_pView)));
}

void CAppendCopyClipboardCommand::Execute()
{
    const SViewRange range = CheckedSelOf(m_pView);
    if (range.m_bBlock || IsEmpty(range))
        return;
    m_pView->GetClipboard()->AppendText(TextHelper::GetText(m_pView, range, L"\n"));
}

void CBaseCutCommand::Execute()
{
    CCutRange rule(*this);
    RunDelete(m_pView, rule);
}

void CBaseCutCommand::UpdateUI(Win::CCmdUI* pItem)
{
    pItem->Enable(!IsEmpty(CheckedSelOf(m_pView)));
}

bool CCutClipboardCommand::PutOnClipboard(const std::wstring& sText, bool bBlock)
{
    return m_pView->GetClipboard()->SetText(sText, bBlock);
}

void CAppendCutClipboardCommand::Execute()
{
    if (CheckedSelOf(m_pView).m_bBlock)
        return;
    CBaseCutCommand::Execute();
}

bool CAppendCutClipboardCommand::PutOnClipboard(const std::wstring& sText, bool)
{
    return m_pView->GetClipboard()->AppendText(sText);
}

void CPasteClipboardCommand::Execute()
{
    CheckedSelOf(m_pView);
    std::wstring sText;
    bool bBlock = false;
    if (!m_pView->GetClipboard()->GetText(sText, bBlock) || sText.empty())
        return;
    CEditAction action(m_pView);
    SViewRange range = CheckedSelOf(m_pView);
    if (!action.Begin(range))
        return;
    range.Normalize();
    if (!IsEmpty(range))
    {
        action.Delete(range);
        range.begin = range.end;
    }
    range.m_bBlock = false;
    if (bBlock)
    {
        // A block goes in row by row below the insertion point, where the
        // caret stays.
        action.InsertBlock(range, sText);
        range.end = range.begin;
    }
    else
    {
        // The caret goes after the pasted text, where typing goes on.
        action.Insert(range, sText);
        range.begin = range.end;
    }
    action.End(range);
    m_pView->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(0);
}

void CPasteClipboardCommand::UpdateUI(Win::CCmdUI* pItem)
{
    if (!m_pView->GetClipboard()->IsTextAvailable())
        pItem->Enable(0);
}

} // namespace QM::Editor
