#pragma once
// The text source over the active edit view: its replacements gather in one edit group until
// EndEdit, so a replace-all is one undo step, and lines and columns count from 0 as the
// editor counts them.

#include "Quillmere/Components/FindReplComponent/Finder/FindText/AppFindText.h"

namespace QM::SDK
{
class IApplication;
}
namespace QM::Editor
{
class IURBase;
}

namespace QM::Find
{

class CCurrentVEFindText : public CAppFindTextBase
{
public:
    // The active view's text at this moment; empty without an active text view. bCopy: for
    // the find-all worker, which must not read the editor afterwards: lines and columns then
    // come from this copy, not from the live buffer.
    explicit CCurrentVEFindText(QM::SDK::IApplication* pApplication, bool bCopy = false);
    // Ends a group still open, so the replacements made stay one undo step.
    ~CCurrentVEFindText() override;

    void SetText(const std::wstring& sText) override;
    // (column, line) from 0.
    std::pair<int, int> GetLineCol(int nPos) override;
    std::wstring GetLine(int nPos) override;
    std::wstring GetShownLine(int nPos, int nColumn) override;
    void Select(int nStart, int nEnd) override;
    void GetSelection(int& nStart, int& nEnd) override;
    // Into the open group (opened when none is); the selection ends empty after the new text.
    // No read-only check, as typing over a search result has none.
    void Replace(const std::wstring& sText) override;
    void EndEdit() override;
    // Into the open group; the caret goes back where the selection started, else to column 0
    // of that line, else to the end.
    void ReplaceWholeText(const std::wstring& sText) override;

    QM::Editor::IViewEdit* GetViewEdit() const { return m_pEdit; }

private:
    QM::Editor::IURBase* OpenGroup();
    void ReadBuffer();

    QM::SDK::IApplication* m_pApplication;
    QM::Editor::IViewEdit* m_pEdit = nullptr;
    QM::Editor::IURBase* m_pGroup = nullptr;
    bool m_bCopy;
};

} // namespace QM::Find
