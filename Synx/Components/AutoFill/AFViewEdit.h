#pragma once
// What the semantic auto-fill handlers share: the edit view they change (the active view of the
// parser document's host, which may close before the document), one undo step around a change,
// and the caret put and shown after it.

#include "Lib/buffer/DocText.h"

#include <functional>
#include <string>

namespace QM::Editor
{
class IURBase;
class IViewEdit;
class CViewTextIterator;
} // namespace QM::Editor

namespace QM::SyntaxParser
{

class ISynxDocument;

namespace AutoFill
{

// The space, the tab, the closing brackets and the line feed: before these a typed opening
// bracket or quote gets its partner.
bool IsFollower(wchar_t ch);

// The edit view of the host document's active view when that is a live standard view; null
// when the host, its view or its edit view is gone.
QM::Editor::IViewEdit* StdViewEdit(ISynxDocument* pDocument);
// The same, raising CCriticalError "pStdView" from that source and line when there is none.
QM::Editor::IViewEdit* RequireStdViewEdit(ISynxDocument* pDocument, int nLine, const char* szSource);

// The view position showing a document position.
QM::Editor::CViewTextIterator ViewPos(QM::Editor::IViewEdit* pView, const QM::Editor::CTextIterator& docPos);
// The document position (x, y) of the view's text.
QM::Editor::CTextIterator DocPos(QM::Editor::IViewEdit* pView, int x, int y);
// Whether the position is the end of the text.
bool AtEnd(const QM::Editor::CTextIterator& it);

// One undo step of the view: fnChange adds its records to the group. What it did before a
// failure stays one step that can be undone; the failure goes on.
void OneUndoStep(QM::Editor::IViewEdit* pView, const std::function<void(QM::Editor::IURBase*)>& fnChange);
// Records of an undo step, applied at once: the deletion of [from, to), and the insertion of a
// text at a position.
void AddDelete(QM::Editor::IViewEdit* pView, QM::Editor::IURBase* pGroup, const QM::Editor::CTextIterator& from,
               const QM::Editor::CTextIterator& to);
void AddInsert(QM::Editor::IViewEdit* pView, QM::Editor::IURBase* pGroup, const QM::Editor::CTextIterator& at,
               const std::wstring& sText);
// The document position of the view's caret.
QM::Editor::CTextIterator Caret(QM::Editor::IViewEdit* pView);
// The caret at the document position with nothing selected, then scrolled into sight.
void PutCaret(QM::Editor::IViewEdit* pView, const QM::Editor::CTextIterator& docPos);

// The indentation of n screen columns: n spaces when the settings indent with spaces, else
// as many tabs as fit and spaces for the rest; and one indentation unit.
std::wstring IndentOfColumns(int nColumns, bool bSpaces, int nTabSize);
std::wstring IndentUnit(bool bSpaces, int nTabSize);

} // namespace AutoFill
} // namespace QM::SyntaxParser
