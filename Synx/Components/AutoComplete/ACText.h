#pragma once
// What the completion entries do to the text of the view they are applied in: read characters
// around the caret in document positions, find the word at the caret, and replace a range by
// the entry's text as one undoable edit with the caret after it.

#include "Lib/buffer/TextPoint.h"

#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Editor
{
class IViewEdit;
struct SViewRange;
} // namespace QM::Editor

namespace QM::SyntaxParser
{

// A document range, begin before end.
struct SACRange
{
    QM::Base::CTextPoint begin;
    QM::Base::CTextPoint end;
    bool bBlock = false;

    bool IsEmpty() const { return begin == end; }
};

class CACText
{
public:
    explicit CACText(QM::Editor::IViewEdit* pView);
    // The application's active edit view; CNoSuchActiveViewEditException when there is none.
    static CACText Active(QM::SDK::IApplication* pApplication);

    QM::Editor::IViewEdit* GetView() const { return m_pView; }

    // The current selection in document positions, begin first.
    SACRange Selection() const;
    // The word at the caret: unless the selection is a non-empty block (returned as it is), from
    // its start back over word characters and the extra ones, to its end forward over them,
    // both within their lines.
    SACRange WordRange(const std::wstring& sExtraWordChars = {}) const;

    int LineCount() const;
    int LineLength(int y) const;
    // The character at pt: a line feed at a line's end, 0 at the end of the text.
    wchar_t At(const QM::Base::CTextPoint& pt) const;
    // The character before pt: a line feed before a line's start, 0 at the start of the text.
    wchar_t Before(const QM::Base::CTextPoint& pt) const;
    // One character back or forward, across line ends; never past the text's start or end.
    QM::Base::CTextPoint Back(const QM::Base::CTextPoint& pt) const;
    QM::Base::CTextPoint Forward(const QM::Base::CTextPoint& pt) const;
    bool AtStart(const QM::Base::CTextPoint& pt) const { return pt.x == 0 && pt.y == 0; }
    bool AtEnd(const QM::Base::CTextPoint& pt) const;
    // The text between two positions, lines joined by line feeds.
    std::wstring Text(const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to) const;

    // One undoable edit: the range goes, the text comes in its place, the caret stands after it
    // with nothing selected. Returns the position after the text. A range the view keeps
    // read-only is left as it is.
    QM::Base::CTextPoint Replace(const SACRange& range, const std::wstring& sText);
    void SetCaret(const QM::Base::CTextPoint& pt);

    // The view range over the view's buffer of two document positions.
    static QM::Editor::SViewRange ViewRange(QM::Editor::IViewEdit* pView, const QM::Base::CTextPoint& from,
                                            const QM::Base::CTextPoint& to);

    // A blank within a line: a space or a tab (a line feed ends the line).
    static bool IsBlank(wchar_t ch) { return ch == L' ' || ch == L'\t'; }

private:
    QM::Editor::IViewEdit* m_pView;
};

} // namespace QM::SyntaxParser
