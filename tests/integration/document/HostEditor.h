#pragma once
// Reaches the editor component the running host loaded, for the tests that check the editor
// inside the host: they alone see the editor's own classes.

#include "Editor/Components/Editor/Editor.h"
#include "Quillmere/TextDocument/tests/DocHost.h"

namespace DocTest
{
// The editor component of the host (null before it is loaded), and a command of the main frame
// by its caption (null when there is none).
inline QM::Editor::CEditor* HostEditor()
{
    return dynamic_cast<QM::Editor::CEditor*>(
        std::dynamic_pointer_cast<QM::Editor::IEditor>(Host().GetComponent(L"IEditor")).get());
}
inline QM::SDK::ICommand* HostCommand(const std::wstring& sCaption)
{
    return Host().GetMainFrame()->GetCommandsStorage()->FindCommand(sCaption);
}
} // namespace DocTest
