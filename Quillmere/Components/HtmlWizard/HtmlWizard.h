#pragma once
// The HTML wizard: a modal dialog that shows a plug-in's wizard pages in the web view, one page
// at a time, keeps what the user enters while the user moves between pages with Back, Next and
// the page menu, tells the plug-in's handler about clicks and typing in its controls, and on
// Finish hands the handler the result document to check and to act on.
//
// The constructor reads the pages document and writes every page with a body as five HTML
// files in the data folder ("WizPage<i>.html", a frameset, and its frames "WizPage<i>frame1.html"
// to "frame4.html": header, page menu, body, footer); they are removed with the dialog. Page
// indices everywhere (the files, the menu's "menuhref<k>" entries, the result's pages) count the
// pages that have a body: a page without one is left out altogether.
//
// The buttons, the menu entries and the elements named like the page's controls report their
// clicks (and the elements their key-ups) through the web layer's agent, which runs apart from
// the pages' own scripts: a page cannot reach the channel to the program.

#include "Interface/SDK/IWizardHandler.h"
#include "Quillmere/Components/HtmlWizard/WizardControls.h"
#include "Web/WebView.h"
#include "Win/Gui/Dialog.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
class CHtmlWizardView;
class CHtmlWizard;

// The wizard's event sinks: each runs one of the dialog's handlers when the element it was
// attached to reports its event.
class CWizardEventSink
{
public:
    explicit CWizardEventSink(CHtmlWizard* pDlg) : m_pDlg(pDlg) {}
    virtual ~CWizardEventSink() = default;
    // The element that reported the event, or the page the menu entry names.
    virtual void Invoke(long long nWhat) = 0;

protected:
    CHtmlWizard* m_pDlg;
};

class CHtmlWizard : public Win::CDialog, public QM::SDK::IHTMLWizard
{
public:
    // 410 by 276 dialog units.
    static constexpr int kWidthDlu = 410;
    static constexpr int kHeightDlu = 276;
    static constexpr Win::UINT kViewId = 1000;

    // Reads the pages document and writes the page files. A pages document that is not well
    // formed throws the XML reader's error ("Invalid xml format").
    CHtmlWizard(QM::SDK::IApplication* pApp, const std::wstring& sWizard, QM::SDK::IWizardHandler* pHandler);
    ~CHtmlWizard() override;

    // The result document of the last Finish.
    const std::wstring& GetResult() const { return m_sResult; }
    const std::wstring& GetTitle() const { return m_sTitle; }

    void UpdatePage(const std::wstring& sPage) override;

    // What the dialog holds, for its callers and tests.
    // The frameset files of the pages with a body, in page order.
    const std::vector<std::wstring>& GetPageFiles() const { return m_aPages; }
    // Every frame file written (four per page).
    const std::vector<std::wstring>& GetFrameFiles() const { return m_aFrameFiles; }
    int GetCurrentPage() const { return m_nCurrentPage; }
    const std::vector<std::unique_ptr<CDDXGetter>>& GetPageControls(int nPage) const;
    // The base path of page i's files: the data folder, "WizPage" and the index.
    std::wstring GetPageBase(int nPage) const;
    // The web view while the dialog's window is there; null otherwise.
    CHtmlWizardView* GetView() const { return m_pView; }
    // Completed navigations whose page was filled and wired (the footer, the menu and the body
    // frames were there); tests wait on it.
    int GetPagesShown() const { return m_nPagesShown; }
    // The result document built from the controls' present values.
    std::wstring BuildResult() const;

    // The handlers of the sinks and of the view.
    void OnButtonPrev();
    void OnButtonNext();
    void OnButtonFinish();
    void OnButtonCancel();
    void OnMenuClick(int nPage);
    void OnElementChange(long long hElement);
    void OnNavigateComplete();
    // False refuses the navigation: a web address goes to the desktop's browser instead and the
    // page stays; a frame of a page never loads a whole wizard page.
    bool OnBeforeNavigate(const std::wstring& sUrl, bool bMainFrame);
    // The view's window is going; the view goes with it.
    void OnViewDestroyed();
    // An event the agent reported on an element the dialog attached a sink to.
    void OnPageEvent(const std::wstring& sType, long long hElement);

    // The page texts, built as the files are (for the pages' own checks).
    std::wstring BuildFramesetPage(int nPage) const;
    std::wstring BuildHeaderPage(int nPage) const;
    std::wstring BuildMenuPage(int nPage) const;
    const std::wstring& GetFooterPage() const { return m_sFooter; }

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    void OnSize(Win::UINT nType, int cx, int cy) override;
    void OnTimer(Win::UINT_PTR nIDEvent) override;
    // Moves the values of the current page's controls between the page and the controls.
    void DoDataExchange(bool bSaveAndValidate);

private:
    struct SPage
    {
        std::wstring sName, sHeader, sHeaderColor, sSubHeader, sSubHeaderColor, sImg, sBackground;
        std::wstring sBody;
    };
    class CBody;

    void ParsePages();
    void CreatePageControls(const std::wstring& sPageXml, int nPage);
    void ReplacePageControls(const std::wstring& sPageXml, int nPage);
    void BuildPage(int nPage);
    void WritePageFiles(int nPage);
    void RewriteBodyFile(int nPage, const std::wstring& sBody);
    void DeletePageFiles();
    void ShowPage(int nPage);
    void UpdateFooterButtons();
    void AttachClickSinks();
    void AttachChangeHandlers();
    void Attach(long long hElement, const std::wstring& sType, CWizardEventSink* pSink, long long nArg, bool bPrevent,
                bool bUnlessOwn);
    void RunPendingEvents();
    // The document of the named frame of the shown page; 0 when it is not there (yet).
    long long GetFrameDocument(const std::wstring& sFrame);
    // The element of the frame's document with that identifier, else the first of that name.
    long long FindElement(long long hDocument, const std::wstring& sId);

    QM::SDK::IApplication* m_pApp;
    QM::SDK::IWizardHandler* m_pHandler;
    std::wstring m_sWizard;
    std::wstring m_sTitle;
    std::wstring m_sDataFolder;
    std::wstring m_sPictures;
    std::wstring m_sFooter;
    std::vector<std::unique_ptr<CDDXGetter>> m_aPrototypes;
    std::vector<SPage> m_aPageTexts;
    std::map<int, std::vector<std::unique_ptr<CDDXGetter>>> m_controls;
    std::map<std::wstring, int> m_pageNames;
    std::vector<std::wstring> m_aPages;
    std::vector<std::wstring> m_aFrameFiles;
    int m_nCurrentPage = 0;
    std::wstring m_sResult;
    int m_nPagesShown = 0;
    int m_nFrameRetries = 0;

    CHtmlWizardView* m_pView = nullptr;
    std::unique_ptr<CBody> m_pBody;
    // The sinks of the shown page's elements, by the element's handle in that page.
    struct SSink
    {
        std::wstring sTypes; // "|click||keyup|"
        CWizardEventSink* pSink = nullptr;
        long long nArg = 0; // what the sink is given: the element, or the menu entry's page
    };
    std::map<long long, SSink> m_sinks;
    // Events the sinks take from the event loop, each with its page's generation.
    std::vector<std::pair<SSink, unsigned>> m_aPendingEvents;
    unsigned m_nSinkGeneration = 0;
    std::unique_ptr<CWizardEventSink> m_pFinSink, m_pCancelSink, m_pNextSink, m_pPrevSink, m_pMenuSink, m_pChangeSink;
};

// The dialog's web view: its navigation requests and completed loads go to the dialog.

class CHtmlWizardView : public Web::CWebView
{
public:
    explicit CHtmlWizardView(CHtmlWizard* pDlg) : m_pDlg(pDlg) {}

protected:
    bool OnNavigationRequest(const std::wstring& sUrl, bool bMainFrame, bool) override
    {
        return m_pDlg->OnBeforeNavigate(sUrl, bMainFrame);
    }
    void OnLoadFinished(bool bOk) override;
    void OnDestroy() override;

private:
    CHtmlWizard* m_pDlg;
};
