#pragma once
// What a search searches and edits: one flat text whose line breaks are single "\n", positions
// as offsets into it (code points), selection and replacement in the editor, and the line and
// column of a position for the results.

#include "Interface/Base/IBase.h"

#include <string>
#include <utility>
#include <vector>

namespace QM::Find
{

class CFindText : public QM::Base::IBase
{
public:
    CFindText() = default;
    CFindText(const CFindText&) = delete;
    CFindText& operator=(const CFindText&) = delete;
    ~CFindText() override;

    // Keeps the text and indexes its lines.
    virtual void SetText(const std::wstring& sText);
    // The same for a text the caller gives away (a whole file's, not copied again).
    void TakeText(std::wstring&& sText);
    const std::wstring& GetText() const { return m_text; }
    // The line that holds nPos; a position on a line break belongs to the line it ends.
    // CWorkError outside 0 .. length.
    virtual std::wstring GetLine(int nPos);
    // (column, line) of nPos, both from 1. CWorkError outside 0 .. length.
    virtual std::pair<int, int> GetLineCol(int nPos);
    // The next "\n" at or after nPos, else GetEnd.
    virtual int GetLineEnd(int nPos);
    virtual int GetBegin() { return 0; }
    virtual int GetEnd() { return static_cast<int>(m_text.size()); }
    // Makes the range the selection in the editor.
    virtual void Select(int nStart, int nEnd) = 0;
    virtual void GetSelection(int& nStart, int& nEnd) = 0;
    virtual void GetRange(int& nStart, int& nEnd) { GetSelection(nStart, nEnd); }
    // Replaces the selection by the text.
    virtual void Replace(const std::wstring& sText) = 0;
    // Closes the edit group that replacements opened.
    virtual void EndEdit() = 0;
    virtual void ReplaceWholeText(const std::wstring& sText) = 0;
    void Release() override { delete this; }

protected:
    // The text alone, for a source that reads its lines elsewhere.
    void SetTextOnly(const std::wstring& sText);
    // The index of the line that holds nPos (after the range check).
    int LineIndexOf(int nPos) const;
    // Where line nLine starts in the text.
    int LineStart(int nLine) const { return LineStarts()[static_cast<size_t>(nLine)]; }
    int LineCount() const { return static_cast<int>(LineStarts().size()); }

    std::wstring m_text;

private:
    void CheckPos(int nPos) const;
    // m_aLineStarts, made when first asked for.
    const std::vector<int>& LineStarts() const;

    // Where each line starts, in order: n line breaks give n + 1 lines (an empty text one);
    // empty until indexed. A lookup is a binary search, so the results of a large file cost no
    // walk per match.
    mutable std::vector<int> m_aLineStarts;
};

} // namespace QM::Find
