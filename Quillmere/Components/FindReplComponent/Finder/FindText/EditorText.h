#pragma once
// The editor mechanics every text source over an edit view shares: positions as steps from the
// buffer's first position (a line end is one step), selecting a range with the folded blocks
// around it opened, and replacing a range through undo records.

#include <string>

namespace QM::Editor
{
class IViewEdit;
class IURBase;
} // namespace QM::Editor

namespace QM::SDK
{
class IStandartDocument;
}

namespace QM::Find::EditorText
{

// The document's text with "\n" line breaks; empty without a document.
std::wstring DocumentText(QM::SDK::IStandartDocument* pDocument);

// The document's text with "\n" line breaks.
std::wstring Text(QM::Editor::IViewEdit* pView);
// The number of positions in the document.
int Length(QM::Editor::IViewEdit* pView);
// The selection as positions, start before end.
void GetSelection(QM::Editor::IViewEdit* pView, int& nStart, int& nEnd);
// Makes [nStart, nEnd) the selection (with notification); bExpand first opens every collapsed
// block that hides its start.
void Select(QM::Editor::IViewEdit* pView, int nStart, int nEnd, bool bExpand);
// Whether the read-only ranges let [nStart, nEnd) change.
bool CanEdit(QM::Editor::IViewEdit* pView, int nStart, int nEnd);
// Adds to the open group the records that put sText in place of [nStart, nEnd); the records
// carry out the edit. Returns the position after the new text.
int AddReplacement(QM::Editor::IViewEdit* pView, QM::Editor::IURBase* pGroup, int nStart, int nEnd,
                   const std::wstring& sText);
// Opens the group in pGroup when none is open (it stays open until the caller ends it).
QM::Editor::IURBase* OpenGroup(QM::Editor::IViewEdit* pView, QM::Editor::IURBase*& pGroup);
// Puts sText in place of the selection, into the open group, and leaves the selection empty
// after the new text, so that a search goes on behind it (never inside a replacement that holds
// the find text again).
void ReplaceSelectionInGroup(QM::Editor::IViewEdit* pView, QM::Editor::IURBase* pGroup, const std::wstring& sText);
// The same as one undo step of its own.
int ReplaceAsOneStep(QM::Editor::IViewEdit* pView, int nStart, int nEnd, const std::wstring& sText);

} // namespace QM::Find::EditorText
