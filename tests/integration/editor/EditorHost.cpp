// The running host of the editor tests: the real program's application,
// started once in a throw-away data folder, with Editor.so loaded from the
// program folder.

#include "Editor/Components/tests/EditorTestFakes.h"

#include "Interface/Editor/IEditor.h"
#include "Interface/SDK/IASManager.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/App/tests/RunningHost.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace QM::Editor::Test
{

namespace
{

QM::Testing::CRunningHost& TheHost()
{
    static QM::Testing::CRunningHost s_host("qm_editor");
    return s_host;
}

} // namespace

CQuillmereApp& Host()
{
    return TheHost().Get();
}

IEditor& HostEditor()
{
    auto pEditor = std::dynamic_pointer_cast<IEditor>(Host().GetComponent(L"IEditor"));
    if (!pEditor)
        throw std::runtime_error("no editor component");
    return *pEditor;
}

QM::SDK::IPreferenceVariable* HostVariable(const std::wstring& sName)
{
    QM::SDK::IPreferenceVariable* pVar = Host().GetASManager()->GetVariable(sName);
    if (!pVar)
        throw std::runtime_error("no variable " + Win::ToUtf8(sName));
    return pVar;
}

void StopHost()
{
    TheHost().Stop();
}

} // namespace QM::Editor::Test
