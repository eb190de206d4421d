#pragma once
// "&Sort" of the "&Tools" menu: sorts whole lines of the active edit view
// (those the selection touches, the whole document or a range of line
// numbers) as the sort dialog says, as one undo step, and selects them.

#include "Interface/SDK/ICommand.h"

#include <string>
#include <vector>

namespace QM::Editor
{

class IEditor;

class CSortCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CSortCmd(IEditor* pEditor, Win::HICON hImage = nullptr);

    std::wstring GetCommandName() override { return L"CSortCmd"; }
    std::wstring GetCategory() override { return L"Tools"; }
    // Enabled with an active edit view whose selection is no block.
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    void Execute(int nArg) override;

    // The order and options of the sort; Execute sets them from the dialog.
    void SetOrder(int nOptions, bool bDescending)
    {
        m_nOptions = nOptions;
        m_bDescending = bDescending;
    }
    // Whether line a goes before line b. With numeric sort on, lines that start
    // with a digit go by the number they start with (of any length), after
    // the lines that do not (before them when descending).
    bool CompareLines(const std::wstring& a, const std::wstring& b) const;
    // Whether a is greater than b, by code point, upper case folded unless case sensitive.
    bool CompareStrings(const std::wstring& a, const std::wstring& b) const;
    bool LinesEqual(const std::wstring& a, const std::wstring& b) const;
    // The lines sorted, and without repeats when asked.
    std::vector<std::wstring> SortLines(std::vector<std::wstring> aLines) const;

    // The first and last document line (0-based) to sort, or false for none.
    // nWhere: 1 the selection's lines (nSelFirst, nSelLast), 2 the whole
    // document, 3 the 1-based numbers typed; a "from" below the first line
    // means the first, a "to" outside the document the last.
    static bool ChooseLines(int nWhere, int nSelFirst, int nSelLast, int nFromLine, int nToLine, int nLines,
                            int& nFirst, int& nLast);

private:
    IEditor* m_pEditor;
    int m_nOptions = 0;
    bool m_bDescending = false;
};

} // namespace QM::Editor
