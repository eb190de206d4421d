#pragma once
// Reaches the preview component that the running host loaded from PagePeek.so, and its own
// classes, for the tests of the preview inside the host.

#include "Interface/PagePeek/IWebBrowserComponent.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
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
#include "Win/Gui/Messages.h"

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
// Brings the document's frame up as the user's click on its tab does.
inline void Activate(QM::SDK::IDocument* pDocument)
{
    pDocument->Activate();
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
        : m_nKey(nKey), m_sName(std::move(sName)), m_pLog(pLog), m_pUI(pUI)
    {
    }
    int GetKey() override { return m_nKey; }
    std::wstring GetUniqueName() override { return m_sName; }
    bool Init() override { return true; }
    bool IsAvailable() override { return m_bAvailable; }
    void Activate(CGroupViewStorage* pGroup, bool) override
    {
        m_pLog->push_back("+" + std::to_string(m_nKey) + (pGroup == this ? "" : "?"));
    }
    void Deactivate(CGroupViewStorage*) override { m_pLog->push_back("-" + std::to_string(m_nKey)); }
    void OnFillToolBar(QM::PagePeek::IFrameToolBar* pBar) override
    {
        using namespace QM::PagePeek;
        auto* pToolBar = dynamic_cast<CFrameToolBar*>(pBar);
        if (!pToolBar)
            return;
        if (pToolBar->GetName() == L"Html toolbar")
        {
            const int aIds[] = {30518, 30514, 30520};
            CToolBarButton* pButton = m_nKey == 0 ? new CModeSwithButton(m_pUI, m_sName)
                                      : m_nKey == 1 ? static_cast<CToolBarButton*>(new CPreviewButton(m_pUI))
                                                    : new CInspectorModeButton(m_pUI);
            pToolBar->AddFrameCommand(pButton, m_nKey, aIds[m_nKey], LoadTranslated(unsigned(aIds[m_nKey])));
            pToolBar->SetButtonInfo(67, 20, unsigned(m_nKey));
        }
        else if (pToolBar->GetName() == L"Navigate toolbar" && m_nKey == 1)
        {
            pToolBar->AddFrameCommand(new CNavBackButton(m_pUI), 0, 30505, LoadTranslated(30505));
            pToolBar->AddFrameCommand(new CNavForwardButton(m_pUI), 1, 30506, LoadTranslated(30506));
            pToolBar->AddFrameCommand(new CNavStopButton(m_pUI), 2, 30507, LoadTranslated(30507));
            pToolBar->AddFrameCommand(new CNavRefreshButton(m_pUI), 3, 30508, LoadTranslated(30508));
            pToolBar->AddFrameCommand(new CNavHomeButton(m_pUI), 4, 30510, LoadTranslated(30510));
            pToolBar->AddFrameCommand(new CNavGoButton(m_pUI), 6, 30511, LoadTranslated(30511));
            pToolBar->AddFrameCommand(new CNavGoHttpButton(m_pUI), 7, 30521, LoadTranslated(30521));
        }
    }

    int m_nKey;
    std::wstring m_sName;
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
    // A key as the frame's window gets it with Alt held.
    void AltKey(unsigned nKey)
    {
        Win::MSG msg{};
        msg.message = Win::WM_SYSKEYDOWN;
        msg.wParam = nKey;
        FrameOf(m_pDocument)->PreTranslateMessage(&msg);
    }

    QM::SDK::IDocument* m_pDocument = nullptr;
    CTestGroup* m_apGroups[3] = {};
    std::vector<std::string> m_log;
};

} // namespace PagePeekTest
