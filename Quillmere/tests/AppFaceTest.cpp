// The real application object, as the program makes it, started from a program folder of its
// own: a fixture language in Data/Language, a component library (Editor.so) and a plug-in in
// Plugins/. It checks what components and plug-ins see of the application's face.
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/tests/AppFaceSupport.h"

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IPlugin.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Kit/MDIChildWnd.h"
#include "Kit/MDIFrameWnd.h"
#include "Polyglot/Polyglot.h"

#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Responder.h"
#include "Win/Gui/Wnd.h"
#include "Win/Sync.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace QM::Testing::AppFace;

// A document window that counts its paints.
class CCountingChild : public Kit::CMDIChildWnd
{
public:
    int nPaints = 0;
    void OnPaint() override { ++nPaints; }
};

void PumpUntil(const std::function<bool()>& done)
{
    const auto start = Win::GetTickCount64();
    while (!done() && Win::GetTickCount64() - start < 5000)
        Win::CApp::PumpMessages(10);
}

} // namespace

TEST(AppFaceTest, TheProgramsApplicationTranslatesFindsItsPlugInsAndStartsInOrder)
{
    SDataFolder data;
    // A language chosen by the installer for the next start; the program takes it once.
    const std::wstring sHandOver = Win::GetProgramFolder() + L"/InterfaseLang.txt";
    Win::WriteFileAtomic(sHandOver, "Pirate\r\n");
    const std::wstring sFile = data.data.W() + L"/page.php";
    Win::WriteFileAtomic(sFile, "<?php echo 1;");
    SArgs args({"quillmere", Win::ToUtf8(sFile)});
    Win::CScriptedResponder responder;
    // The editor library of this program folder is a stand-in that makes no text: the
    // command-line file is refused with a message, and no document is left behind.
    responder.Push(Win::IDOK);

    ClearTrace();
    EXPECT_EQ(QM::Polyglot::CPolyglot::LoadStr(L"&File"), L"&File");
    CQuillmereApp app(args.Count(), args.Values());
    app.sigModulesLoaded.connect([] { Note("modules loaded"); });
    app.sigFileOpening.connect(
        [&app](std::wstring sPath)
        {
            Note("file opening");
            // The associations and the encodings are made before the command line's files open.
            if (app.GetASManager()->GetPreferenceTab(L"IDE/File Associations"))
                Note("associations made");
            if (app.GetASManager()->GetVariable(L"default_encoding"))
                Note("encodings ready");
        });
    ASSERT_TRUE(app.InitInstance());

    // Translation: the component is stored first, took the handed-over language and loaded it.
    // The local PHP servers the preview and "View In Browser" share are the application's other
    // component made before the libraries.
    EXPECT_EQ(Pos("components before the first library: 2"), Pos("construct IEditor") + 1);
    EXPECT_NE(app.GetComponent(L"ILocalPhpServers"), nullptr);
    Pos("CPolyglot stored");
    EXPECT_EQ(app.GetComponent(L"CPolyglot")->GetComponentName(), L"CPolyglot");
    EXPECT_EQ(QM::Polyglot::CPolyglot::LoadStr(L"&File"), L"&Chest");
    ASSERT_NE(app.GetASManager()->GetVariable(L"qm_ls_language"), nullptr);
    EXPECT_EQ(app.GetASManager()->GetVariable(L"qm_ls_language")->GetString(false, false), L"pirate");
    EXPECT_FALSE(Win::FileExists(sHandOver));

    // Plug-ins: loaded after the modules, started after the components, and found by name.
    EXPECT_EQ(app.GetPlugins(), std::vector<std::wstring>{L"Zeta Plugin"});
    ASSERT_NE(app.GetPlugin(L"Zeta Plugin"), nullptr);
    EXPECT_EQ(app.GetPlugin(L"Zeta Plugin")->GetPluginName(), L"Zeta Plugin");
    EXPECT_EQ(app.GetPlugin(L"zeta plugin"), nullptr);
    EXPECT_LT(Pos("modules loaded"), Pos("entry Zeta Plugin"));
    EXPECT_LT(Pos("entry Zeta Plugin"), Pos("init IEditor"));
    EXPECT_EQ(Pos("main frame object seen by a component"), Pos("init IEditor") + 1);
    EXPECT_LT(Pos("init IEditor"), Pos("SetApplication Zeta Plugin"));
    EXPECT_LT(Pos("SetApplication Zeta Plugin"), Pos("InitPlugin Zeta Plugin"));
    EXPECT_LT(Pos("InitPlugin Zeta Plugin"), Pos("OnPluginsInitialized Zeta Plugin"));
    EXPECT_LT(Pos("OnPluginsInitialized Zeta Plugin"), Pos("file opening"));
    EXPECT_EQ(Pos("associations made"), Pos("file opening") + 1);
    EXPECT_EQ(Pos("encodings ready"), Pos("file opening") + 2);
    ASSERT_EQ(responder.GetRequests().size(), 1u);
    EXPECT_EQ(responder.GetRequests()[0].sText.rfind(L"Cannot open file.\r\nError reason: ", 0), 0u);
    EXPECT_EQ(app.GetDocManager()->GetOpenDocumentCount(), 0);

    // No document: the document manager's exception for the missing active document.
    try
    {
        app.GetActiveViewEdit();
        ADD_FAILURE() << "an active edit view without a document";
    }
    catch (const QM::SDK::CNoSuchDocumentException& e)
    {
        EXPECT_EQ(e.GetMessage(), L"No Such Document: current doc");
    }
    EXPECT_THROW(app.GetActiveView(), QM::Base::CWorkError);
    EXPECT_THROW(app.FindActiveViewEdit(), QM::Base::CWorkError);

    // The frame's save command with no document does nothing, and the program goes on.
    Win::CWnd* pMain = Win::CApp::Get()->GetMainWnd();
    ASSERT_NE(pMain, nullptr);
    ASSERT_TRUE(Win::PostMessage(pMain->GetSafeHwnd(), Win::WM_COMMAND, 57603, 0));
    Win::CApp::PumpMessages(50);
    EXPECT_EQ(responder.GetRequests().size(), 1u);

    // A document window that is not one of the host's has no view of ours; it is redrawn.
    app.RedrawAllChildren(); // no window yet: nothing
    CCountingChild child;
    ASSERT_TRUE(child.Create(pMain, 0, Win::RECT{0, 0, 200, 100}, Win::WS_CHILD | Win::WS_VISIBLE, L"other"));
    PumpUntil([&] { return child.nPaints > 0; });
    EXPECT_THROW(app.GetActiveView(), QM::Base::CAccessViolation);
    const int nPaints = child.nPaints;
    app.RedrawAllChildren();
    EXPECT_GT(child.nPaints, nPaints);
    child.DestroyWindow();

    // What a handler lets escape is logged; the system's own exceptions are also shown.
    const std::size_t nBoxes = responder.GetRequests().size();
    responder.Push(Win::IDOK);
    std::thread worker(
        []
        {
            Win::RunOnUIThread(
                [] { throw QM::Base::CWorkError(std::string("disk on fire"), __LINE__, __FILE__); });
            Win::RunOnUIThread([] { throw std::runtime_error("plain failure"); });
        });
    worker.join();
    const std::wstring sLog = data.data.W() + L"/quillmere.log";
    PumpUntil([&] { return Win::ReadWholeFile(sLog).find("plain failure") != std::string::npos; });
    ASSERT_EQ(responder.GetRequests().size(), nBoxes + 1);
    EXPECT_EQ(responder.GetRequests().back().sText, L"Internal exception: disk on fire");
    const std::string sLogText = Win::ReadWholeFile(sLog);
    EXPECT_NE(sLogText.find("Internal exception: disk on fire"), std::string::npos) << sLogText;
    EXPECT_NE(sLogText.find("plain failure"), std::string::npos) << sLogText;

    app.ExitInstance();
    // Components go before the plug-ins are told to shut down.
    EXPECT_LT(Pos("destroy IEditor"), Pos("OnShutdown Zeta Plugin"));
}
