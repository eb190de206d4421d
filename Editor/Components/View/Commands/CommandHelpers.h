#pragma once
// Small questions the edit commands ask of a view and its selection.

#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"

namespace QM::Editor::CommandHelpers
{

inline bool IsBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t';
}

inline bool IsEmpty(const SViewRange& r)
{
    return r.begin.GetPos() == r.end.GetPos();
}

inline SViewRange SelOf(IViewEdit* pView)
{
    return pView->GetTextProcessor()->GetSelection()->GetSel();
}

inline IVisible* VisibleOf(IViewEdit* pView)
{
    return pView->GetTextProcessor()->GetVisible();
}

} // namespace QM::Editor::CommandHelpers
