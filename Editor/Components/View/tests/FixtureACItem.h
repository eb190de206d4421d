#pragma once
// A completion entry for tests and the demo window: it shows its text and,
// when chosen, replaces the word before the caret of its view with it, as
// one undo step.

#include "Interface/Editor/IACItem.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewEdit.h"
#include "Lib/viewcells/ViewCells.h"
#include "Win/CharType.h"

#include <cwctype>
#include <memory>
#include <string>

namespace QM::Editor::Test
{

// A completion entry that replaces the word before the caret with its text.
class CFixtureItem : public IACItem
{
public:
    CFixtureItem(IViewEdit* pView, std::wstring sText, bool bAlways = false)
        : m_pView(pView), m_sText(std::move(sText)), m_sKey(Win::ToLowerCase(m_sText)), m_bAlways(bAlways)
    {
    }
    Win::HICON GetImage() override { return m_hIcon; }
    std::wstring GetText() override { return m_sText; }
    const std::wstring& GetKeyText() override { return m_sKey; }
    std::wstring GetTypeText() override { return L"PHP"; }
    std::wstring GetTypeText2() override { return {}; }
    void Apply() override
    {
        ++m_nApplied;
        SViewRange sel = m_pView->GetTextProcessor()->GetSelection()->GetSel();
        CViewTextIterator start = sel.end;
        while (start.GetPos().x > 0 && (iswalnum((*(start - 1)).ch) || (*(start - 1)).ch == L'_'))
            --start;
        IURBase* pGroup = m_pView->CreateURBase();
        pGroup->Begin(m_pView, 0);
        if (start.GetPos() != sel.end.GetPos())
            pGroup->Add(m_pView->CreateURDelete(SViewRange(start, sel.end, false)));
        pGroup->Add(m_pView->CreateURInsert(SViewRange(start, start, false), m_sText, false));
        pGroup->End(true);
        const CViewTextIterator after = start + static_cast<int>(m_sText.size());
        m_pView->GetTextProcessor()->GetSelection()->SetSel(SViewRange(after, after, false), true);
    }
    std::wstring GetDescription() override { return {}; }
    QM::SDK::ICustomToolTipDrawer* GetToolTipPainter() override { return nullptr; }
    bool IsEqual(std::shared_ptr<IACItem> p) override { return p && p->GetText() == m_sText; }
    bool IsAlwaysShown() override { return m_bAlways; }
    Win::HFONT GetItemFont() override { return nullptr; }
    int GetSortPriority() override { return m_bAlways ? 10 : 0; }

    int m_nApplied = 0;
    // Not owned.
    Win::HICON m_hIcon = nullptr;

private:
    IViewEdit* m_pView;
    std::wstring m_sText;
    std::wstring m_sKey;
    bool m_bAlways;
};

} // namespace QM::Editor::Test
