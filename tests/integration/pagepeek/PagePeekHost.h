#pragma once
// Reaches the preview component that the running host loaded from PagePeek.so, and its own
// classes, for the tests of the preview inside the host.

#include "Interface/PagePeek/IWebBrowserComponent.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "PagePeek/components/Strings.h"
#include "PagePeek/components/Ui/FrameStorage.h"
#include "PagePeek/components/Ui/FrameToolBar.h"
#include "PagePeek/components/Ui/ToolBarButton.h"
#include "PagePeek/components/Ui/ViewStorage/GroupViewStorage.h"
#include "PagePeek/components/Ui/UIManager.h"
#include "PagePeek/components/WebBrowserComponent.h"
#include "Quillmere/ChildFrame/ChildFrame.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Lib/testing/PumpUntil.h"
#include "Win/Gui/Messages.h"

#include <QElapsedTimer>

#include <memory>
#include <string>
#include <vector>

namespace PagePeekTest
{

inline QM::PagePeek::IWebBrowserComponent* Browser()
{
    return std::dynamic_pointer_cast<QM::PagePeek::IWebBrowserComponent>(
               DocTest::Host().GetComponent(L"IWebBrowserComponent"))
        .get();
}
inline QM::PagePeek::CWebBrowserComponent* BrowserImpl()
{
    return dynamic_cast<QM::PagePeek::CWebBrowserComponent*>(Browser());
}
inline QM::PagePeek::CUIManager* UI()
{
    return dynamic_cast<QM::PagePeek::CUIManager*>(Browser()->GetUIManager());
}
inline QM::PagePeek::CFrameStorage* CurrentStorage()
{
    return dynamic_cast<QM::PagePeek::CFrameStorage*>(UI()->GetCurrentFrameStorage());
}
// The frame of the document's view.
inline CChildFrame* FrameOf(QM::SDK::IDocument* pDocument)
{
    QM::SDK::IView* pView = pDocument ? pDocument->GetActiveView() : nullptr;
    return pView ? dynamic_cast<CChildFrame*>(pView->GetChildFrame()) : nullptr;
}
// Brings the document's frame up as the user's click on its tab does. The frame becomes the
// active one through the loop, later on a loaded machine: wait for it, then let what follows
// the activation run.
inline void Activate(QM::SDK::IDocument* pDocument)
{
    pDocument->Activate();
    QM::SDK::IChildFrame* pFrame = FrameOf(pDocument);
    QM::SDK::IMainFrame* pMain = DocTest::Host().GetMainFrame();
    if (pFrame && pMain)
    {
        // A frame opened just before may still hear its own activation late: the frame asked
        // for must become the active one and stay it for a moment.
        QElapsedTimer steady;
        EXPECT_TRUE(QM::Testing::PumpUntil([&] {
            if (pMain->GetActiveChildFrame() != pFrame)
            {
                pDocument->Activate();
                steady.invalidate();
                return false;
            }
            if (!steady.isValid())
                steady.start();
            return steady.elapsed() >= 60;
        })) << "the document's frame never stayed the active one";
    }
    DocTest::Pump(20);
}
// How many of the frame's keyboard commands are the preview's mode keys with the caption.
inline int CountHotKeys(CChildFrame* pFrame, const std::wstring& sCaption)
{
    int n = 0;
    for (QM::SDK::ICommand* pCmd : pFrame->GetCommands())
        if (pCmd->GetCommandName() == L"CHotKeyCmd" && pCmd->GetCaption() == sCaption)
            ++n;
    return n;
}

// A mode made for the tests: it writes its activations and deactivations into a shared log and
// adds the buttons of its mode to the frame toolbars, as the modes of the preview do.
class CTestGroup : public QM::PagePeek::CGroupViewStorage
{
public:
    CTestGroup(int nKey, std::wstring sName, std::vector<std::string>* pLog, QM::PagePeek::CUIManager* pUI)
        : CGroupViewStorage(pUI, nullptr, nKey), m_nKey(nKey), m_pLog(pLog), m_pUI(pUI)
    {
        m_sName = std::move(sName);
    }
    int GetKey() override { return m_nKey; }
    bool Init() override { return true; }
    bool IsAvailable() override { return m_bAvailable; }
    bool Activate(QM::PagePeek::IViewStorage* pPrevious, bool) override
    {
        m_pLog->push_back("+" + std::to_string(m_nKey) + (pPrevious == this ? "" : "?"));
        return true;
    }
    bool Deactivate(QM::PagePeek::IViewStorage*) override
    {
        m_pLog->push_back("-" + std::to_string(m_nKey));
        return true;
    }
    void OnFillToolBar(QM::PagePeek::IFrameToolBar* pBar) override
    {
        QM::PagePeek::AddModeButtons(pBar, m_pUI, m_nKey, m_sName);
    }

    int m_nKey;
    std::vector<std::string>* m_pLog;
    QM::PagePeek::CUIManager* m_pUI;
    bool m_bAvailable = true;
};

// The three modes, by key, with the captions of the library's string table.
inline const wchar_t* ModeName(int nKey)
{
    static const wchar_t* const apNames[] = {L"View in code", L"Preview", L"Toogle inspector"};
    return apNames[nKey];
}

// A document opened in the running host, with the three test modes in its frame storage.
class CModesFixture : public DocTest::CDocFixture
{
protected:
    // The frames get the test modes alone.
    void SetUp() override
    {
        DocTest::CDocFixture::SetUp();
        UI()->SetBuildsModes(false);
    }
    void TearDown() override
    {
        DocTest::CDocFixture::TearDown();
        UI()->SetBuildsModes(true);
    }
    // A document opened and activated; its frame storage with the three test modes, the code
    // mode current.
    QM::PagePeek::CFrameStorage* Prepare(const std::wstring& sName, int nGroups = 3)
    {
        m_pDocument = dynamic_cast<QM::SDK::IDocument*>(Open(sName, "<p>x</p>\n"));
        if (!m_pDocument)
            return nullptr;
        Activate(m_pDocument);
        QM::PagePeek::CFrameStorage* pStorage = CurrentStorage();
        if (!pStorage)
            return nullptr;
        // Added out of order: each goes to the place of its key.
        for (int nKey : {2, 0, 1})
            if (nKey < nGroups)
            {
                m_apGroups[nKey] = new CTestGroup(nKey, ModeName(nKey), &m_log, UI());
                pStorage->AddGroupViewStorage(m_apGroups[nKey]);
            }
        pStorage->SwitchToGroup(0);
        m_log.clear();
        return pStorage;
    }
    // A key as the frame's window gets it with Alt held; the mode it asks for comes once the
    // key has been handled.
    void AltKey(unsigned nKey)
    {
        Win::MSG msg{};
        msg.message = Win::WM_SYSKEYDOWN;
        msg.wParam = nKey;
        FrameOf(m_pDocument)->PreTranslateMessage(&msg);
        DocTest::Pump(20);
    }

    QM::SDK::IDocument* m_pDocument = nullptr;
    CTestGroup* m_apGroups[3] = {};
    std::vector<std::string> m_log;
};

} // namespace PagePeekTest

#include "PagePeek/components/Ui/ViewStorage/GroupViewStorageInspector.h"
#include "PagePeek/components/Ui/ViewStorage/ViewStorageBrowser.h"
#include "PagePeek/components/Ui/WebBrowserView.h"

#include <cstdlib>
#include <unistd.h>

namespace PagePeekTest
{

// A document of the running host previewed with the frame's own modes and the real engine,
// offscreen.
class CPreviewFixture : public DocTest::CDocFixture
{
protected:
    static void SetUpTestSuite()
    {
        // Before the first web view starts the engine: no GPU in a container, and no sandbox for
        // root, where none can start.
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage", 0);
        if (::geteuid() == 0)
            setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    }

    // Frames get their inspector unless the fixture wires the inspector's parts itself.
    void SetUp() override
    {
        DocTest::CDocFixture::SetUp();
        UI()->SetBuildsInspector(!WiresItsOwnInspector());
    }
    void TearDown() override
    {
        DocTest::CDocFixture::TearDown();
        UI()->SetBuildsInspector(true);
    }
    // True for fixtures that build the inspector's page or wire its panes with parts of their
    // own: a frame's inspector would build the same page in the same browser beside them.
    virtual bool WiresItsOwnInspector() const { return false; }

    // Opens and activates the document; its frame storage.
    QM::PagePeek::CFrameStorage* OpenPage(const std::wstring& sName, const std::string& sText)
    {
        m_pDocument = dynamic_cast<QM::SDK::IDocument*>(Open(sName, sText));
        if (!m_pDocument)
            return nullptr;
        Activate(m_pDocument);
        return CurrentStorage();
    }
    static QM::PagePeek::CGroupViewStorageInspector* Inspector(QM::PagePeek::CFrameStorage* pStorage)
    {
        return dynamic_cast<QM::PagePeek::CGroupViewStorageInspector*>(pStorage->GetInspectorGroupStorage());
    }
    static QM::PagePeek::CGroupViewStoragePreview* PreviewGroup(QM::PagePeek::CFrameStorage* pStorage)
    {
        return dynamic_cast<QM::PagePeek::CGroupViewStoragePreview*>(pStorage->GetPreviewGroupStorage());
    }
    static QM::PagePeek::CWebBrowserView* BrowserOf(QM::PagePeek::CFrameStorage* pStorage)
    {
        QM::PagePeek::CGroupViewStoragePreview* pGroup = PreviewGroup(pStorage);
        return pGroup ? dynamic_cast<QM::PagePeek::CWebBrowserView*>(pGroup->GetBrowserStorage()->GetBrowser())
                      : nullptr;
    }
    // Waits until the browser shows a page whose address contains sPart and has settled.
    static bool WaitForPage(QM::PagePeek::CWebBrowserView* pBrowser, const std::wstring& sPart, int nMs = 15000)
    {
        return DocTest::PumpUntil(
            [&]
            {
                return pBrowser && !pBrowser->IsLoading() && !pBrowser->IsNavigating() &&
                       pBrowser->GetLocationUrl().find(sPart) != std::wstring::npos;
            },
            nMs);
    }
    // The preview of the frame shown, its page loaded (null, with the failure, when it does not load).
    static QM::PagePeek::CWebBrowserView* ShowPreview(QM::PagePeek::CFrameStorage* pStorage, const std::wstring& sPage)
    {
        pStorage->SwitchToGroup(1);
        QM::PagePeek::CWebBrowserView* pBrowser = BrowserOf(pStorage);
        EXPECT_NE(pBrowser, nullptr);
        if (!pBrowser || !WaitForPage(pBrowser, sPage, 20000))
        {
            ADD_FAILURE() << "the preview of " << std::string(sPage.begin(), sPage.end()) << " did not load";
            return nullptr;
        }
        return pBrowser;
    }
    // The script's answer in the agent's world, or in the page's own.
    static std::wstring Agent(QM::PagePeek::CWebBrowserView* pBrowser, const std::wstring& sScript,
                              bool bAgentWorld = true)
    {
        std::wstring sResult;
        bool bDone = false;
        auto fn = [&](const std::wstring& s)
        {
            sResult = s;
            bDone = true;
        };
        if (bAgentWorld)
            pBrowser->RunAgentScript(sScript, fn);
        else
            pBrowser->RunPageScript(sScript, fn);
        EXPECT_TRUE(DocTest::PumpUntil([&] { return bDone; })) << "no answer";
        return sResult;
    }
    // The text of the page on show, as the reader sees it.
    static std::wstring PageText(QM::PagePeek::CWebBrowserView* pBrowser)
    {
        return Agent(pBrowser, L"document.body ? document.body.innerText : ''");
    }

    QM::SDK::IDocument* m_pDocument = nullptr;
};

} // namespace PagePeekTest
