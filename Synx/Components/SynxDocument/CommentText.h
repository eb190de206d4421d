#pragma once
// What commenting and uncommenting do to the text of the edit view they work in: read lines and
// ranges in document positions (lines joined by "\n"), replace a range as one undo step, delete
// two ranges as one undo step, read and set the selection, and move a position by characters.

#include "Lib/buffer/TextRange.h"
#include "Synx/Components/AutoComplete/ACText.h"

#include <string>

namespace QM::Editor
{
class IViewEdit;
class IURBase;
} // namespace QM::Editor

namespace QM::SyntaxParser
{

class CCommentText
{
public:
    explicit CCommentText(QM::Editor::IViewEdit* pView);

    QM::Editor::IViewEdit* GetView() const { return m_pView; }

    int LineCount() const;
    int LineLength(int y) const;
    std::wstring Line(int y) const;
    // The text from one position to the other (in either order), lines joined by "\n".
    std::wstring Text(const QM::Base::CTextRange& range) const;

    // The selection in document positions, its begin first unless it was made backwards.
    QM::Base::CTextRange GetSelection() const;
    void SetSelection(const QM::Base::CTextRange& range);
    // Whether the view lets the range be edited (no read-only part of it is touched).
    bool CanEdit(const QM::Base::CTextRange& range) const;

    // One undo step: the range goes and the text comes in its place. Nothing happens when the
    // text already stands there.
    void Replace(const QM::Base::CTextRange& range, const std::wstring& sText);
    // One undo step that deletes the first range, then the second (which lies after the first).
    void DeleteTwo(const QM::Base::CTextRange& first, const QM::Base::CTextRange& second);

    // The position n characters after pt (before it for a negative n), a line break counting as
    // one; never before the text's start or past its end.
    QM::Base::CTextPoint Move(const QM::Base::CTextPoint& pt, int n) const;
    // The position nearest to pt that lies in the text.
    QM::Base::CTextPoint Clamp(const QM::Base::CTextPoint& pt) const;

private:
    QM::Editor::IViewEdit* m_pView;
    // The reading is the completion entries' own.
    CACText m_text;
};

// One undo step of the view: the records added between construction and destruction undo
// together, also when one failed half-way (what was done can be undone).
class CEditStep
{
public:
    explicit CEditStep(QM::Editor::IViewEdit* pView);
    ~CEditStep();
    CEditStep(const CEditStep&) = delete;
    CEditStep& operator=(const CEditStep&) = delete;

    void Delete(const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to);
    void Insert(const QM::Base::CTextPoint& at, const std::wstring& sText);

private:
    QM::Editor::IViewEdit* m_pView;
    QM::Editor::IURBase* m_pGroup;
};

// Where a text inserted at pt ends (a carriage return, a line feed or the pair of them is one
// line break).
QM::Base::CTextPoint EndOfInserted(const QM::Base::CTextPoint& pt, const std::wstring& sText);
// The offset of pt in a text that begins at ptStart and holds sText ("\n" between lines); the
// text's length when pt lies past it.
std::size_t OffsetIn(const std::wstring& sText, const QM::Base::CTextPoint& ptStart, const QM::Base::CTextPoint& pt);

} // namespace QM::SyntaxParser
