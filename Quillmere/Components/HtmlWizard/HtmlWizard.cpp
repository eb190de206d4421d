// The HTML wizard dialog: the web view, the page moves, the event sinks and the exchange of the
// controls' values with the page through the web layer's page bridge.

#include "Quillmere/Components/HtmlWizard/HtmlWizard.h"

#include "Interface/Base/Exception.h"
#include "Polyglot/Polyglot.h"
#include "Web/PageBridge.h"
#include "Win/Gui/DialogUnits.h"
#include "Win/Gui/MessageBox.h"
#include "Win/CodePage.h"
#include "Win/Path.h"
#include "Win/Shell.h"
#include "Lib/xml/XmlParser.h"
#include "Lib/navigator/DesktopOpener.h"

#include <algorithm>

using QM::Polyglot::CPolyglot;
using Web::CPageBridge;

namespace
{

// Waits for the frames of a page that finished loading before it is filled.
constexpr Win::UINT_PTR kFrameTimer = 1;
// Runs the sinks of the events the page reported.
constexpr Win::UINT_PTR kEventTimer = 2;
constexpr Win::UINT kFrameRetryMs = 25;
constexpr int kFrameRetries = 200;

class CBtnFinClicker : public CWizardEventSink
{
public:
    using CWizardEventSink::CWizardEventSink;
    void Invoke(long long) override { m_pDlg->OnButtonFinish(); }
};

class CBtnCancelClicker : public CWizardEventSink
{
public:
    using CWizardEventSink::CWizardEventSink;
    void Invoke(long long) override { m_pDlg->OnButtonCancel(); }
};

class CBtnNextClicker : public CWizardEventSink
{
public:
    using CWizardEventSink::CWizardEventSink;
    void Invoke(long long) override { m_pDlg->OnButtonNext(); }
};

class CBtnPrevClicker : public CWizardEventSink
{
public:
    using CWizardEventSink::CWizardEventSink;
    void Invoke(long long) override { m_pDlg->OnButtonPrev(); }
};

class CMenuClicker : public CWizardEventSink
{
public:
    using CWizardEventSink::CWizardEventSink;
    void Invoke(long long nPage) override { m_pDlg->OnMenuClick(int(nPage)); }
};

class CElementChangeEventHandler : public CWizardEventSink
{
public:
    using CWizardEventSink::CWizardEventSink;
    void Invoke(long long hElement) override { m_pDlg->OnElementChange(hElement); }
};

std::vector<long long> Handles(const Web::SPageValue& value)
{
    std::vector<long long> aHandles;
    for (const Web::SPageValue& item : value.a)
        if (item.AsInt())
            aHandles.push_back(item.AsInt());
    return aHandles;
}

} // namespace

// The body frame's document over the page bridge; every read waits for the page's answer.
class CHtmlWizard::CBody final : public IWizardBody
{
public:
    CBody(CPageBridge& bridge, long long hDocument) : m_bridge(bridge), m_hDocument(hDocument) {}

    Element GetElementById(const std::wstring& sId) override
    {
        if (const Element e = m_bridge.Read(L"byId", {sId, m_hDocument}).AsInt())
            return e;
        // The pages name their inputs; an element of that name stands for the identifier.
        const std::vector<long long> aNamed = GetElementsByName(sId);
        return aNamed.empty() ? 0 : aNamed.front();
    }
    std::vector<Element> GetElementsByName(const std::wstring& sName) override
    {
        return Handles(m_bridge.Read(L"byName", {m_hDocument, sName}));
    }
    bool GetChecked(Element e) override { return m_bridge.Read(L"get", {e, std::wstring(L"checked")}).AsBool(); }
    void SetChecked(Element e, bool bChecked) override
    {
        m_bridge.Queue(L"setprop", {e, std::wstring(L"checked"), bChecked});
    }
    std::optional<std::wstring> GetValue(Element e) override
    {
        const Web::SPageValue value = m_bridge.Read(L"get", {e, std::wstring(L"value")});
        if (value.IsNull())
            return std::nullopt;
        return value.AsString();
    }
    void SetValue(Element e, const std::wstring& sValue) override
    {
        m_bridge.Queue(L"setprop", {e, std::wstring(L"value"), sValue});
    }
    std::vector<SOption> GetOptions(Element e) override
    {
        std::vector<long long>& aOptions = m_options[e] = Handles(m_bridge.Read(L"byTag", {e, std::wstring(L"option")}));
        std::vector<SOption> aResult;
        for (const long long hOption : aOptions)
            aResult.push_back({m_bridge.Read(L"get", {hOption, std::wstring(L"text")}).AsString(),
                               m_bridge.Read(L"get", {hOption, std::wstring(L"selected")}).AsBool()});
        return aResult;
    }
    void SelectOption(Element e, std::size_t nIndex) override
    {
        const auto it = m_options.find(e);
        if (it != m_options.end() && nIndex < it->second.size())
            m_bridge.Queue(L"setprop", {it->second[nIndex], std::wstring(L"selected"), true});
    }

private:
    CPageBridge& m_bridge;
    long long m_hDocument;
    std::map<Element, std::vector<long long>> m_options;
};

void CHtmlWizardView::OnLoadFinished(bool bOk)
{
    // The engine reports the load from inside its own handling, where it answers no script: the
    // page is filled from the event loop.
    if (bOk && m_pDlg->IsWindow())
        m_pDlg->SetTimer(kFrameTimer, 0);
}

void CHtmlWizardView::OnDestroy()
{
    m_pDlg->OnViewDestroyed();
    Web::CWebView::OnDestroy();
}

void CHtmlWizard::OnViewDestroyed()
{
    m_sinks.clear();
    m_pBody.reset();
    m_pView = nullptr;
}

void CHtmlWizard::OnTimer(Win::UINT_PTR nIDEvent)
{
    KillTimer(nIDEvent);
    if (nIDEvent == kFrameTimer)
        OnNavigateComplete();
    else if (nIDEvent == kEventTimer)
        RunPendingEvents();
}

bool CHtmlWizard::OnInitDialog()
{
    m_nCurrentPage = -1;
    m_pFinSink = std::make_unique<CBtnFinClicker>(this);
    m_pCancelSink = std::make_unique<CBtnCancelClicker>(this);
    m_pNextSink = std::make_unique<CBtnNextClicker>(this);
    m_pPrevSink = std::make_unique<CBtnPrevClicker>(this);
    m_pMenuSink = std::make_unique<CMenuClicker>(this);
    m_pChangeSink = std::make_unique<CElementChangeEventHandler>(this);
    Win::CDialog::OnInitDialog();
    SetWindowText(m_sTitle);
    // A view deletes itself with its window, which goes with the dialog's.
    auto pView = std::make_unique<CHtmlWizardView>(this);
    if (pView->Create(this, kViewId, GetClientRect()))
    {
        m_pView = pView.release();
        m_pView->GetPageBridge().SetEventHandler([this](const std::wstring& sType, CPageBridge::Handle h)
                                                 { OnPageEvent(sType, h); });
    }
    if (m_aPages.empty())
    {
        Win::MessageBox(this, CPolyglot::LoadStr(L"No wizard pages"), std::wstring(), Win::MB_OK);
        return true;
    }
    ShowPage(0);
    return true;
}

void CHtmlWizard::OnSize(Win::UINT, int cx, int cy)
{
    if (m_pView && m_pView->IsWindow())
        m_pView->MoveWindow(0, 0, cx, cy);
}

void CHtmlWizard::ShowPage(int nPage)
{
    m_nCurrentPage = nPage;
    m_sinks.clear();
    m_pBody.reset();
    if (m_pView)
        m_pView->Navigate(Web::NormalizeUrl(m_aPages[std::size_t(nPage)]), false);
}

long long CHtmlWizard::GetFrameDocument(const std::wstring& sFrame)
{
    CPageBridge& bridge = m_pView->GetPageBridge();
    const long long hDocument = bridge.Read(L"frameDoc", {sFrame}).AsInt();
    if (!hDocument || bridge.Read(L"get", {hDocument, std::wstring(L"readyState")}).AsString() != L"complete")
        return 0;
    return hDocument;
}

long long CHtmlWizard::FindElement(long long hDocument, const std::wstring& sId)
{
    return CBody(m_pView->GetPageBridge(), hDocument).GetElementById(sId);
}

void CHtmlWizard::OnNavigateComplete()
{
    if (!m_pView || m_nCurrentPage < 0)
        return;
    CPageBridge& bridge = m_pView->GetPageBridge();
    try
    {
        long long aDocuments[4] = {};
        const wchar_t* const aFrames[] = {L"headframe", L"menuframe", L"bodyframe", L"footerframe"};
        for (int i = 0; i < 4; ++i)
            aDocuments[i] = GetFrameDocument(aFrames[i]);
        if (std::find(std::begin(aDocuments), std::end(aDocuments), 0) != std::end(aDocuments))
        {
            // The frames load after the page reports its own load now and then.
            if (++m_nFrameRetries < kFrameRetries)
                SetTimer(kFrameTimer, kFrameRetryMs);
            return;
        }
        m_nFrameRetries = 0;
        m_pBody = std::make_unique<CBody>(bridge, aDocuments[2]);
        m_sinks.clear();
        m_nSinkGeneration = bridge.GetGeneration();
        // Ctrl with the wheel does not zoom the pages: their zoom stays as it is.
        bridge.Queue(L"noWheelZoom", {0LL});
        for (const long long hDocument : aDocuments)
            bridge.Queue(L"noWheelZoom", {hDocument});
        DoDataExchange(false);
        UpdateFooterButtons();
        AttachClickSinks();
        AttachChangeHandlers();
        bridge.Flush();
        ++m_nPagesShown;
    }
    catch (const Web::CPageBridgeError&)
    {
        // A page that does not answer is left as it shows; the next navigation tries again.
    }
}

void CHtmlWizard::DoDataExchange(bool bSaveAndValidate)
{
    if (!m_pBody || !m_pView || m_pView->GetPageBridge().GetGeneration() != m_nSinkGeneration)
        return;
    SDataExchange dx{bSaveAndValidate, m_pBody.get()};
    for (const auto& pControl : GetPageControls(m_nCurrentPage))
    {
        try
        {
            pControl->Exchange(dx);
        }
        catch (const Web::CPageBridgeError&)
        {
            // An element that does not answer keeps its control's value.
        }
    }
    m_pView->GetPageBridge().Flush();
}

void CHtmlWizard::UpdateFooterButtons()
{
    CPageBridge& bridge = m_pView->GetPageBridge();
    const long long hFooter = GetFrameDocument(L"footerframe");
    const int nLast = int(m_aPages.size()) - 1;
    const std::pair<const wchar_t*, bool> aButtons[] = {{L"ButtonPrev", m_nCurrentPage == 0},
                                                        {L"ButtonNext", m_nCurrentPage == nLast}};
    for (const auto& [pszId, bOff] : aButtons)
        if (const long long h = FindElement(hFooter, pszId))
        {
            bridge.Queue(L"setprop", {h, std::wstring(L"disabled"), bOff});
            bridge.Queue(L"setstyle", {h, std::wstring(L"visibility"), std::wstring(bOff ? L"hidden" : L"visible")});
        }
}

void CHtmlWizard::Attach(long long hElement, const std::wstring& sType, CWizardEventSink* pSink, long long nArg,
                         bool bPrevent, bool bUnlessOwn)
{
    CPageBridge& bridge = m_pView->GetPageBridge();
    // One listener per element and event: a click calls its handler once.
    const std::wstring sKey = L"|" + sType + L"|";
    if (const auto it = m_sinks.find(hElement); it != m_sinks.end() && it->second.sTypes.find(sKey) != std::wstring::npos)
        return;
    if (!bridge.Read(L"listenOn", {hElement, sType, bPrevent, bUnlessOwn}).AsBool())
        return;
    SSink& sink = m_sinks[hElement];
    sink.sTypes += sKey;
    sink.pSink = pSink;
    sink.nArg = nArg;
}

void CHtmlWizard::AttachClickSinks()
{
    const long long hFooter = GetFrameDocument(L"footerframe");
    const std::pair<const wchar_t*, CWizardEventSink*> aButtons[] = {{L"ButtonCancel", m_pCancelSink.get()},
                                                                     {L"ButtonPrev", m_pPrevSink.get()},
                                                                     {L"ButtonNext", m_pNextSink.get()},
                                                                     {L"ButtonFinish", m_pFinSink.get()}};
    for (const auto& [pszId, pSink] : aButtons)
        if (const long long h = FindElement(hFooter, pszId))
            Attach(h, L"click", pSink, h, false, false);
    // At most ten menu entries answer; the first one missing ends them. The entry's own link
    // would load a whole wizard page into the menu's frame: the click moves the wizard instead,
    // and on the entries past the tenth it does nothing at all.
    const long long hMenu = GetFrameDocument(L"menuframe");
    for (int k = 0;; ++k)
    {
        const long long h = FindElement(hMenu, L"menuhref" + std::to_wstring(k));
        if (!h)
            break;
        Attach(h, L"click", k < 10 ? m_pMenuSink.get() : nullptr, k, true, false);
    }
}

void CHtmlWizard::AttachChangeHandlers()
{
    for (const auto& pControl : GetPageControls(m_nCurrentPage))
        for (const long long h : m_pBody->GetElementsByName(pControl->GetName()))
        {
            // Handlers the page gives its elements itself are left alone.
            Attach(h, L"keyup", m_pChangeSink.get(), h, false, true);
            Attach(h, L"click", m_pChangeSink.get(), h, false, true);
        }
}

void CHtmlWizard::OnPageEvent(const std::wstring& sType, long long hElement)
{
    if (!m_pView || m_pView->GetPageBridge().GetGeneration() != m_nSinkGeneration)
        return;
    const auto it = m_sinks.find(hElement);
    if (it == m_sinks.end() || it->second.sTypes.find(L"|" + sType + L"|") == std::wstring::npos)
        return;
    // The sinks read the page, which the engine answers only outside its own calls: they run
    // from the dialog's timer.
    m_aPendingEvents.emplace_back(it->second, m_nSinkGeneration);
    SetTimer(kEventTimer, 1);
}

void CHtmlWizard::RunPendingEvents()
{
    auto aEvents = std::move(m_aPendingEvents);
    m_aPendingEvents.clear();
    for (const auto& [sink, nGeneration] : aEvents)
    {
        // An earlier event moved to another page: the later ones were the old page's.
        if (!m_pView || m_pView->GetPageBridge().GetGeneration() != nGeneration || nGeneration != m_nSinkGeneration)
            break;
        if (!sink.pSink)
            continue;
        try
        {
            sink.pSink->Invoke(sink.nArg);
        }
        catch (const QM::Base::CException& error)
        {
            // The handler's own failure (a page description UpdatePage cannot read, say) is
            // told and the wizard goes on: nothing above the event loop would catch it.
            Win::MessageBox(this, error.GetText(), std::wstring(), Win::MB_OK | Win::MB_ICONERROR);
        }
        catch (const std::exception& error)
        {
            Win::MessageBox(this, Win::MultiByteToWide(Win::CP_ACP, error.what()), std::wstring(),
                            Win::MB_OK | Win::MB_ICONERROR);
        }
        if (IsEnded())
            break;
    }
}

void CHtmlWizard::OnButtonPrev()
{
    DoDataExchange(true);
    if (m_nCurrentPage > 0)
        ShowPage(m_nCurrentPage - 1);
    else
        ShowPage(m_nCurrentPage);
}

void CHtmlWizard::OnButtonNext()
{
    DoDataExchange(true);
    if (m_nCurrentPage < int(m_aPages.size()) - 1)
        ShowPage(m_nCurrentPage + 1);
    else
        ShowPage(m_nCurrentPage);
}

void CHtmlWizard::OnMenuClick(int nPage)
{
    DoDataExchange(true);
    if (nPage >= 0 && nPage < int(m_aPages.size()))
        ShowPage(nPage);
}

void CHtmlWizard::OnButtonFinish()
{
    DoDataExchange(true);
    m_sResult = BuildResult();
    const std::wstring sError = m_pHandler ? m_pHandler->Validate(m_sResult) : std::wstring();
    if (!sError.empty())
    {
        Win::MessageBox(this, sError, std::wstring(), Win::MB_OK);
        return;
    }
    if (m_pHandler)
        m_pHandler->Finish(m_sResult);
    EndDialog(Win::IDOK);
}

void CHtmlWizard::OnButtonCancel()
{
    EndDialog(Win::IDCANCEL);
}

void CHtmlWizard::OnCancel()
{
    OnButtonCancel();
}

void CHtmlWizard::OnElementChange(long long hElement)
{
    DoDataExchange(true);
    std::wstring sName;
    try
    {
        sName = m_pView->GetPageBridge().Read(L"getattr", {hElement, std::wstring(L"name")}).AsString();
    }
    catch (const Web::CPageBridgeError&)
    {
        return;
    }
    for (const auto& pControl : GetPageControls(m_nCurrentPage))
        if (pControl->GetName() == sName)
        {
            if (m_pHandler)
                m_pHandler->OnControl(sName, pControl->GetValue(), this);
            return;
        }
}

bool CHtmlWizard::OnBeforeNavigate(const std::wstring& sUrl, bool bMainFrame)
{
    const std::wstring sScheme = Win::Path::UrlScheme(sUrl);
    if (sScheme == L"http" || sScheme == L"https")
    {
        QM::SDK::OpenWithDesktop(sUrl, this);
        return false;
    }
    if (!bMainFrame && sScheme == L"file")
    {
        if (std::find(m_aPages.begin(), m_aPages.end(), Win::Path::LocalFileOfUrl(sUrl)) != m_aPages.end())
            return false;
    }
    return true;
}

void CHtmlWizard::UpdatePage(const std::wstring& sPage)
{
    QM::XML::CXmlParser page;
    page.Load(sPage, false);
    const auto it = m_pageNames.find(page.GetNodeText(L"/page/@name"));
    if (it == m_pageNames.end())
        return;
    const int nPage = it->second;
    ReplacePageControls(sPage, nPage);
    RewriteBodyFile(nPage, page.GetNodeText(L"/page/content"));
    if (nPage == m_nCurrentPage && m_pView)
    {
        m_sinks.clear();
        m_pBody.reset();
        m_pView->Reload(true);
    }
}
