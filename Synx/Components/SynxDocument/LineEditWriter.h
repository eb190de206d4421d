#pragma once
// Writes a new text over a range of an edit view's document as the edits of a line diff
// against the old text, all in one undo group: the text comes out the same as a delete and an
// insert of the whole range, but marks on lines the change leaves alone stay where they are,
// and a text that does not change writes nothing.

#include "Lib/buffer/TextPoint.h"

#include <string>
#include <vector>

namespace QM::Editor
{
class IDocBuffer;
class IViewEdit;
} // namespace QM::Editor

namespace QM::SyntaxParser
{

// One replacement of old lines [m_nOldFrom, m_nOldTo) by new lines [m_nNewFrom, m_nNewTo).
struct SLineEdit
{
    int m_nOldFrom = 0;
    int m_nOldTo = 0;
    int m_nNewFrom = 0;
    int m_nNewTo = 0;

    bool operator==(const SLineEdit&) const = default;
};

// The buffer's text from a to b, lines joined by "\n".
std::wstring BufferText(QM::Editor::IDocBuffer* pBuffer, const QM::Base::CTextPoint& a, const QM::Base::CTextPoint& b);
// The length of a buffer line.
int BufferLineLength(QM::Editor::IDocBuffer* pBuffer, int nLine);

// The lines of a text split at "\n" (a text has at least one, maybe empty, line).
std::vector<std::wstring> SplitLines(const std::wstring& sText);

// The edits that turn the old lines into the new ones, in order. Equal lines are matched
// near each other (within a window), so that lines a format re-indents are replaced one for
// one and the lines it leaves alone are kept.
std::vector<SLineEdit> DiffLines(const std::vector<std::wstring>& aOld, const std::vector<std::wstring>& aNew);

// Replaces the document text [from, to) of the view (whose text is sOld) by sNew inside one
// group record, then puts the selection at [selFrom, selTo] (document positions, clamped to
// the new text). Returns false, writing nothing and adding no undo step, when the texts are
// the same.
bool WriteLineEdits(QM::Editor::IViewEdit* pView, const QM::Base::CTextPoint& from, const std::wstring& sOld,
                    const std::wstring& sNew, const QM::Base::CTextPoint& selFrom, const QM::Base::CTextPoint& selTo);

} // namespace QM::SyntaxParser
