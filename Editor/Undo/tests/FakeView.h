#pragma once
// An edit view for the record tests: the shared test view over a real
// document buffer and its undo stack.

#include "Editor/DocBufferNew.h"
#include "Editor/Undo/UndoRedo.h"
#include "Lib/testing/FakeTextView.h"

#include <functional>
#include <string>

namespace QM::Editor::Test
{

// A document with its stack and one view of it.
struct SFakeDocument
{
    explicit SFakeDocument(const std::wstring& sText) : doc(sText), undo(nullptr), view(doc, &undo) {}

    CDocBufferNew doc;
    CUndoRedo undo;
    CFakeViewEdit view;
};

// What an editing command does: one group, the records fn makes (each added
// to it), then End.
void RunCommand(CFakeViewEdit& view, const std::function<void(IURBase& group, SViewRange& sel)>& fn);
// Typing: the selection's text replaced by sText, one step.
void Type(CFakeViewEdit& view, const std::wstring& sText);

} // namespace QM::Editor::Test
