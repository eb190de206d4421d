#pragma once
// The text a selection shows, and the column insertion of several lines
// below each other (a block paste).

#include "Lib/viewcells/ViewCells.h"

#include <string>
#include <vector>

namespace QM::Editor
{

class ISettings;
class IUndoRedoRecord;
class IViewEdit;

namespace TextHelper
{

// The document line of the caret.
int CaretDocLine(IViewEdit* pView);
// Puts the caret at the start of a document line with an empty selection;
// returns the view position. Raises when the line does not exist.
CViewTextIterator PlaceCaretOnLine(IViewEdit* pView, int nDocLine);

// The document text shown by the range: one piece for a stream selection,
// one per view line for a block, sLineBreak between pieces and lines.
std::wstring GetText(IViewEdit* pView, const SViewRange& range, const std::wstring& sLineBreak);
std::wstring GetSelectedText(IViewEdit* pView, const std::wstring& sLineBreak);
// One step of indentation: tab-size spaces when the settings indent with
// spaces, else one tab.
std::wstring IndentUnit(ISettings* pSettings);
// The editor's word delimiters: "+-*/~`!@#$%^&*()=|\\[]{}:;\"'<,>.?", blanks,
// line breaks and the placeholder character 1.
bool IsDelimiter(wchar_t ch);
// Whether the completion list counts ch as part of a word: anything but the
// delimiters "+-*/~`!@#$%^&*()=|\\[]{}:;\"'<,>.?", blanks, line breaks and
// the character 1, plus the extra characters of the code area (the "-" of CSS).
bool IsACWordChar(wchar_t ch, const std::wstring& sExtraWordChars);
// The word the user is typing: the run of such characters that ends at the
// selection's start, up to the selection's end. Empty for a block; the
// selected text when an end lies past its line.
std::wstring GetACPrefix(IViewEdit* pView, const std::wstring& sExtraWordChars);
// Inserts the lines of sText below each other, each starting at the pixel
// column of the caret (range must be empty); pads short lines with spaces
// and adds line breaks past the last line. The records have run; the
// caller owns them.
std::vector<IUndoRedoRecord*> InsertColumn(IViewEdit* pView, const SViewRange& range,
                                           const std::wstring& sText);

} // namespace TextHelper
} // namespace QM::Editor
