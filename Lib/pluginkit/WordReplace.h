#pragma once
// What a framework plug-in's completion entry does when it is chosen: the word around the caret
// of the active edit view, up to the characters that stop it on either side, is replaced by the
// entry's text as one undo step, and the caret goes after it.

#include <functional>
#include <string>

namespace QM::SDK
{
class IApplication;
}
namespace QM::Editor
{
class IViewEdit;
}

namespace QM::PluginKit
{

// The editor's word delimiters.
bool IsEditorDelimiter(wchar_t ch);

// The start moves back over the characters fnStopsBack does not stop at, the end forwards over
// those fnStopsForward does not stop at, each within its line (a line's break stops both).
// The caret goes nCaretBack characters before the end of the inserted text (a line break of it
// counting one). Errors of the editor (no active view, a read-only place) leave the text as it
// was: a replacement whose insertion fails puts the deleted word back.
void ReplaceWordAtCaret(QM::SDK::IApplication* pApp, const std::wstring& sInsert,
                        const std::function<bool(wchar_t)>& fnStopsBack, const std::function<bool(wchar_t)>& fnStopsForward,
                        int nCaretBack = 0);
// The same in the given edit view (null or gone: nothing).
void ReplaceWordInView(QM::Editor::IViewEdit* pView, const std::wstring& sInsert,
                       const std::function<bool(wchar_t)>& fnStopsBack, const std::function<bool(wchar_t)>& fnStopsForward,
                       int nCaretBack = 0);

// The same for the selection as it stands, nothing widened: a typed prefix that is not selected
// stays before the inserted text. sInsert's line feeds take the break of the line they are
// inserted into, as typed lines do.
void ReplaceSelection(QM::SDK::IApplication* pApp, const std::wstring& sInsert, int nCaretBack = 0);

} // namespace QM::PluginKit
