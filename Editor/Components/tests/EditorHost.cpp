// The running host of the editor tests: the real program's application,
// started once in a throw-away data folder, with Editor.so loaded from the
// program folder.

#include "Editor/Components/tests/EditorTestFakes.h"

#include "Interface/Editor/IEditor.h"
#include "Interface/SDK/IASManager.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace QM::Editor::Test
{

namespace
{

struct SHost
{
    QM::Testing::CTempFolder data{"qm_editor"};
    std::unique_ptr<CQuillmereApp> pApp;
};

std::unique_ptr<SHost>& TheHost()
{
    static std::unique_ptr<SHost> s_pHost;
    return s_pHost;
}

} // namespace

CQuillmereApp& Host()
{
    std::unique_ptr<SHost>& pHost = TheHost();
    if (!pHost)
    {
        pHost = std::make_unique<SHost>();
        const std::string& sData = pHost->data.Path();
        QM::Testing::UseUserDataFolder(sData);
        pHost->pApp = std::make_unique<CQuillmereApp>(0, nullptr);
        if (!pHost->pApp->InitInstance())
            ADD_FAILURE() << "the host did not start";
    }
    return *pHost->pApp;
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
    std::unique_ptr<SHost>& pHost = TheHost();
    if (pHost && pHost->pApp)
        pHost->pApp->ExitInstance();
    pHost.reset();
}

} // namespace QM::Editor::Test
