#pragma once
// What a search searches and edits: one flat text whose line breaks are single "\n", positions
// as offsets into it (code points), selection and replacement in the editor, and the line and
// column of a position for the results.

#include "Interface/Base/IBase.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QM::Find
{

// The most of a line a result shows. A minified script's line of hundreds of thousands of
// characters would take the window seconds to lay out, at every result in it, and show the
// match nowhere in sight.
constexpr std::size_t kShownLineLength = 500;

// What a result shows of a line of nLength characters whose match starts at nColumn (from 0):
// all of a line of ordinary length, else the piece around the match, marked "..." at each end
// where it was cut.
struct SShownPiece
{
    std::size_t nFrom = 0;
    std::size_t nCount = 0;
    bool bCutBefore = false;
    bool bCutAfter = false;
};
SShownPiece ShownPiece(std::size_t nLength, int nColumn);
// The piece's text with its marks.
std::wstring ShownText(const SShownPiece& piece, std::wstring_view sPiece);
// What a result shows of sLine, its match at nColumn (from 0).
std::wstring ShownLine(std::wstring_view sLine, int nColumn);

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
    // What a result shows of the line that holds nPos (ShownLine), its match at nColumn of the
    // line (from 0); only that piece is copied.
    virtual std::wstring GetShownLine(int nPos, int nColumn);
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
