// The editor the edit-view tests run on: the component alone, made and initialised as the host
// makes it, over the application of Lib/testing (preferences in memory, no main frame, no
// documents). Its settings are the defaults the component registers.

#include "Editor/Components/Editor/Editor.h"
#include "Editor/Components/tests/EditorTestFakes.h"
#include "Interface/SDK/IASManager.h"
#include "Lib/testing/FakeApplication.h"
#include "Win/CodePage.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace QM::Editor::Test
{

namespace
{

struct SAloneEditor
{
    SAloneEditor() : pEditor(std::make_shared<CEditor>())
    {
        app.AddComponent(pEditor);
        pEditor->InitComponent(&app);
    }
    // The editor goes first, while the preferences it follows are still there.
    ~SAloneEditor()
    {
        app.RemoveComponent(L"IEditor");
        pEditor.reset();
    }
    SAloneEditor(const SAloneEditor&) = delete;
    SAloneEditor& operator=(const SAloneEditor&) = delete;

    QM::Testing::CFakeApplication app;
    std::shared_ptr<CEditor> pEditor;
};

std::unique_ptr<SAloneEditor>& Alone()
{
    static std::unique_ptr<SAloneEditor> s_pAlone;
    return s_pAlone;
}

SAloneEditor& Started()
{
    if (!Alone())
        Alone() = std::make_unique<SAloneEditor>();
    return *Alone();
}

} // namespace

IEditor& HostEditor()
{
    return *Started().pEditor;
}

QM::SDK::IPreferenceVariable* HostVariable(const std::wstring& sName)
{
    QM::SDK::IPreferenceVariable* pVar = Started().app.GetASManager()->GetVariable(sName);
    if (!pVar)
        throw std::runtime_error("no variable " + Win::ToUtf8(sName));
    return pVar;
}

void StopHost()
{
    Alone().reset();
}

} // namespace QM::Editor::Test
