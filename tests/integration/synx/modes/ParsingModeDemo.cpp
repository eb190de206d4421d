// A window to try the "Parsing Mode" submenu in, until the host opens text documents of its
// own: the host's real main frame, menus and settings store, and the parser component built
// and initialised as the host initialises the components it loads. A document window holds a
// stand-in text document (the path given, default "page.tpl2") so that the frame shows its
// document menu; the parser documents and their manager are stand-ins that take whatever
// factory is chosen. Each choice is reported on standard output with the associations the
// component has learned; they survive into the next start through the settings store.
//
//   parsingmode_demo [path]

#include "tests/integration/synx/modes/ParserModeStandIns.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Synx/Components/ParserComponent.h"

#include "Interface/SDK/IMainFrame.h"
#include "Kit/MDIChildWnd.h"
#include "Kit/MDIFrameWnd.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"

#include <iostream>
#include <memory>
#include <string>

namespace
{

using namespace ParserModeTest;

class CDemoApp : public CQuillmereApp
{
public:
    CDemoApp(int argc, char** argv, std::wstring sProgramFolder, const std::wstring& sPath)
        : CQuillmereApp(argc, argv), m_sProgramFolder(std::move(sProgramFolder)),
          m_document(sPath, L"<?php echo 1;\n"), m_view(m_document)
    {
        m_pComponent->SetSynxDocManager(m_pManager);
        m_pManager->sigDocumentInitialized.connect(
            [this](std::shared_ptr<ISynxDocument> pDocument)
            { Report(L"parser document made with " + pDocument->GetFactoryName()); });
    }

    // No component library of the program folder: the component below stands for Synx.so.
    std::wstring GetProgramFolder() override { return m_sProgramFolder + L"/"; }
    QM::SDK::IView* GetActiveView() override { return &m_view; }

    void ShowDocumentWindow()
    {
        auto* pFrame = dynamic_cast<Kit::CMDIFrameWnd*>(GetMainFrame()->GetFrameWnd());
        m_child.Create(pFrame, 0, Win::RECT{0, 0, 500, 300}, Win::WS_CHILD | Win::WS_VISIBLE,
                       m_document.GetPathName());
    }

    void Report(const std::wstring& sWhat)
    {
        std::wstring sLine = sWhat + L"; learned:";
        for (const auto& [sExtension, sMode] : m_pComponent->GetParserModeResolver()->GetAssociations())
            sLine += L" " + sExtension + L"=" + sMode;
        std::cout << Win::ToUtf8(sLine) << std::endl;
    }

protected:
    bool CreateMainFrame() override
    {
        AddComponent(m_pComponent);
        return CQuillmereApp::CreateMainFrame();
    }

private:
    std::wstring m_sProgramFolder;
    std::shared_ptr<QM::SyntaxParser::CParserComponent> m_pComponent =
        std::make_shared<QM::SyntaxParser::CParserComponent>();
    std::shared_ptr<CDocumentManager> m_pManager = std::make_shared<CDocumentManager>();
    CTextDocument m_document;
    CTextView m_view;
    Kit::CMDIChildWnd m_child;
};

} // namespace

int main(int argc, char** argv)
{
    Win::CApp app(argc, argv);
    const QM::Testing::CTempFolder program("qm-parsingmode-demo");
    CDemoApp demo(1, argv, program.W(), argc > 1 ? Win::FromUtf8(argv[1]) : std::wstring(L"page.tpl2"));
    if (!demo.InitInstance())
        return 1;
    demo.Report(L"started");
    demo.ShowDocumentWindow();
    const int nResult = demo.Run();
    demo.ExitInstance();
    return nResult;
}
