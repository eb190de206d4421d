#include "Quillmere/News/RSSReader.h"

#include "Common/TextParts.h"
#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IStatusBar.h"
#include "Lib/xml/XmlParser.h"
#include "Quillmere/News/RSSDlg.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Wnd.h"
#include "Win/Net/Http.h"
#include "Win/Thread.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <array>
#include <chrono>

namespace QM::News
{

namespace
{

constexpr std::array<const wchar_t*, 12> kMonths = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                                    L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
constexpr const wchar_t* kDublinCoreDate =
    L"*[local-name()='date' and namespace-uri()='http://purl.org/dc/elements/1.1/']";
// Every feed request is bounded.
constexpr unsigned kFeedTimeoutMs = 20000;
constexpr std::uint64_t kMaxFeedBytes = 10u << 20;

using QM::Text::LeadingNumber;

std::wstring_view Part(const std::wstring& s, std::size_t nFrom, std::size_t nCount)
{
    return nFrom < s.size() ? std::wstring_view(s).substr(nFrom, nCount) : std::wstring_view();
}

std::vector<std::wstring> Words(const std::wstring& sText)
{
    std::vector<std::wstring> aWords;
    std::wstring sWord;
    for (wchar_t c : sText + L" ")
    {
        if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L',')
        {
            if (!sWord.empty())
                aWords.push_back(sWord);
            sWord.clear();
        }
        else
            sWord += c;
    }
    return aWords;
}

bool AllDigits(const std::wstring& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

} // namespace

std::wstring DateOfRfc822(const std::wstring& sText)
{
    std::vector<std::wstring> aWords = Words(sText);
    // The day of the week is optional.
    if (!aWords.empty() && !AllDigits(aWords.front()))
        aWords.erase(aWords.begin());
    if (aWords.size() < 3 || !AllDigits(aWords[0]) || aWords[0].size() > 2 || !AllDigits(aWords[2]))
        return {};
    std::wstring sDay = aWords[0].size() == 1 ? L"0" + aWords[0] : aWords[0];
    std::wstring sYear = aWords[2];
    if (sYear.size() == 2)
        sYear = (LeadingNumber(sYear) < 50 ? L"20" : L"19") + sYear;
    return sDay + L" " + aWords[1] + L" " + sYear;
}

std::wstring DateOfIso8601(const std::wstring& sText)
{
    const int nMonth = LeadingNumber(std::wstring(Part(sText, 5, 2)));
    const bool bMonth = Part(sText, 5, 2).size() == 2 && AllDigits(std::wstring(Part(sText, 5, 2)));
    return std::wstring(Part(sText, 8, 2)) + L" " +
           (bMonth && nMonth >= 1 && nMonth <= 12 ? kMonths[std::size_t(nMonth - 1)] : L"-") + L" " +
           std::wstring(Part(sText, 0, 4));
}

int DateValue(const std::wstring& sDate)
{
    const int nDay = LeadingNumber(Part(sDate, 0, 2));
    const std::wstring_view sMonth = Part(sDate, 3, 3);
    int nMonth = -1;
    for (std::size_t i = 0; i < kMonths.size(); ++i)
        if (sMonth == kMonths[i])
            nMonth = int(i) + 1;
    const int nYear = LeadingNumber(Part(sDate, 7, 4));
    return (nYear - 2000) * 1000 + 30 * nMonth + nDay;
}

void ParseFeed(const std::string& bytes, QM::SDK::SRSSFeed& feed)
{
    feed.m_aItems.clear();
    std::vector<std::vector<std::wstring>> aRows;
    try
    {
        QM::XML::CXmlParser parser;
        parser.LoadBytes(bytes);
        parser.GetNodeFields(aRows, L"/rss/channel/item", {L"title", L"link", L"description", L"pubDate", kDublinCoreDate});
    }
    catch (const QM::Base::CException&)
    {
        // Not XML, or not a feed: no items.
        return;
    }
    for (const std::vector<std::wstring>& row : aRows)
    {
        QM::SDK::SRSS item;
        item.m_strTitle = row[0];
        item.m_strLink = row[1];
        item.m_strDescription = row[2];
        item.m_strDate = !row[3].empty() ? DateOfRfc822(row[3]) : !row[4].empty() ? DateOfIso8601(row[4]) : L"";
        item.m_bSeen = 1;
        feed.m_aItems.push_back(std::move(item));
    }
}

void MarkUnseen(int nStored, QM::SDK::SRSSFeed& feed)
{
    bool bNew = true;
    for (QM::SDK::SRSS& item : feed.m_aItems)
    {
        bNew = bNew && DateValue(item.m_strDate) > nStored;
        item.m_bSeen = bNew ? 0 : 1;
    }
}

bool CReadGate::Enter(const Win::CStopFlag* pStop)
{
    std::unique_lock lock(m_mutex);
    while (m_bBusy)
    {
        if (pStop && pStop->IsSet())
            return false;
        m_cv.wait_for(lock, std::chrono::milliseconds(50));
    }
    m_bBusy = true;
    return true;
}

void CReadGate::Leave()
{
    {
        std::lock_guard lock(m_mutex);
        m_bBusy = false;
    }
    m_cv.notify_all();
}

CRSSReader::CRSSReader(QM::SDK::IApplication* pApplication) : m_pApplication(pApplication) {}

CRSSReader::~CRSSReader()
{
    m_fillMenu.disconnect();
    if (m_nStartIdle != 0)
        if (Win::CApp* pApp = Win::CApp::Get())
            pApp->RemoveIdleHandler(m_nStartIdle);
    // The news thread reads this object: it ends first (its request breaks off at the stop).
    if (m_pThreadCtrl)
    {
        m_pThreadCtrl->RequestStop();
        JoinNewsThread(30000);
    }
}

void CRSSReader::AddFeed(const std::wstring& sHost, const std::wstring& sName, const std::wstring& sPath)
{
    auto pFeed = std::make_unique<QM::SDK::SRSSFeed>();
    pFeed->m_strHost = sHost;
    pFeed->m_strName = sName;
    pFeed->m_strPath = sPath;
    m_aFeeds.push_back(std::move(pFeed));
}

void CRSSReader::LoadSettings()
{
    QM::SDK::IQMRegistryManager* pStore = m_pApplication ? m_pApplication->GetRegistryManager() : nullptr;
    m_bShow = pStore && pStore->ReadString(kSettingsKey, L"Show") == L"TRUE";
    m_nDate = pStore ? LeadingNumber(pStore->ReadString(kSettingsKey, L"Date")) : 0;
}

void CRSSReader::SaveSettings(int nDate)
{
    if (QM::SDK::IQMRegistryManager* pStore = m_pApplication ? m_pApplication->GetRegistryManager() : nullptr)
    {
        pStore->WriteString(kSettingsKey, L"Date", std::to_wstring(nDate));
        pStore->WriteString(kSettingsKey, L"Show", m_bShow ? L"TRUE" : L"FALSE");
    }
}

int CRSSReader::FetchFeeds(bool bManual, const Win::CStopFlag* pStop)
{
    // The settings store belongs to the user-interface thread.
    if (!Win::CallOnUIThread([this] { LoadSettings(); }, 0xFFFFFFFFu, pStop))
        return m_nDate;
    int nNewest = m_nDate;
    for (const std::unique_ptr<QM::SDK::SRSSFeed>& pFeed : m_aFeeds)
    {
        pFeed->m_aItems.clear();
        if (pStop && pStop->IsSet())
            break;
        Win::SHttpGet request;
        request.sUrl = L"http://" + pFeed->m_strHost + pFeed->m_strPath;
        request.sAgent = L"RSS Read";
        request.nConnectTimeoutMs = kFeedTimeoutMs;
        request.nTotalTimeoutMs = kFeedTimeoutMs;
        request.nMaxBytes = kMaxFeedBytes;
        const Win::SHttpResult result = Win::HttpGet(request, pStop);
        // No answer: the feed keeps no items, and the next one is read.
        if (!result.Answered())
            continue;
        ParseFeed(Win::TextOfBlocks(result.body), *pFeed);
        if (pFeed->m_aItems.empty())
            continue;
        const int nFirst = DateValue(pFeed->m_aItems.front().m_strDate);
        if (bManual || nFirst >= m_nDate)
        {
            MarkUnseen(m_nDate, *pFeed);
            // The largest: a manual read of an older feed never moves the stored date back.
            nNewest = std::max(nNewest, nFirst);
        }
    }
    return nNewest;
}

void CRSSReader::ShowDialog(int nNewest)
{
    SaveSettings(nNewest);
    CRSSDlg dlg(nullptr);
    dlg.m_pApplication = m_pApplication;
    for (const std::unique_ptr<QM::SDK::SRSSFeed>& pFeed : m_aFeeds)
        dlg.m_aFeeds.push_back(pFeed.get());
    dlg.m_bShow = m_bShow;
    dlg.SetSelectedFeed(m_strSelectedFeed);
    dlg.DoModal();
    m_bShow = dlg.m_bShow;
    if (QM::SDK::IQMRegistryManager* pStore = m_pApplication ? m_pApplication->GetRegistryManager() : nullptr)
        pStore->WriteString(kSettingsKey, L"Show", m_bShow ? L"TRUE" : L"FALSE");
}

void CRSSReader::ShowNews(const std::wstring& sName)
{
    // A command chosen while this read waits (the window still takes input) does not start a
    // second read behind it: that one could never run before this one ends.
    if (m_bManualRead)
        return;
    m_bManualRead = true;
    m_strSelectedFeed = sName;
    QM::SDK::IStatusBarLayer* pLayer = nullptr;
    try
    {
        if (QM::SDK::IMainFrame* pFrame = m_pApplication ? m_pApplication->GetMainFrame() : nullptr)
            if (QM::SDK::IStatusBarHandler* pStatus = pFrame->GetStatusBarHandler())
                pLayer = pStatus->AddLayer(1, L"Reading...");
    }
    catch (const QM::Base::CException&)
    {
        // No main frame (a tool without windows): no status text.
    }
    // The network is waited for on a worker; this thread goes on painting meanwhile.
    int nNewest = 0;
    Win::CThread worker(
        [this, &nNewest](const Win::CStopFlag& stop) -> unsigned
        {
            if (!m_gate.Enter(&stop))
                return 1;
            nNewest = FetchFeeds(true, &stop);
            return 0;
        },
        Win::EThreadPriority::Normal, "news read");
    worker.Resume();
    while (!worker.Join(10))
        Win::CApp::PumpMessages();
    if (pLayer)
        pLayer->Release();
    if (worker.GetExitCode() == 0)
    {
        ShowDialog(nNewest);
        m_gate.Leave();
    }
    m_bManualRead = false;
}

void CRSSReader::ReadNewsAutomatically(const Win::CStopFlag* pStop)
{
    if (!m_gate.Enter(pStop))
        return;
    const int nNewest = FetchFeeds(false, pStop);
    // Workers never touch windows: the dialog runs on the user-interface thread while this
    // thread waits for it.
    if (m_bShow && !(pStop && pStop->IsSet()))
        Win::CallOnUIThread([this, nNewest] { ShowDialog(nNewest); }, 0xFFFFFFFFu, pStop);
    m_gate.Leave();
}

void CRSSReader::StartNewsThread()
{
    QM::SDK::IThreadManager* pThreads = m_pApplication ? m_pApplication->GetThreadManager() : nullptr;
    if (!pThreads)
        return;
    m_pThreadCtrl = pThreads->StartThread(new CRSSThread(this), true);
    if (m_pThreadCtrl)
        m_pThreadCtrl->Resume();
}

void CRSSReader::StartNewsThreadAfterFirstPicture()
{
    Win::CApp* pApp = Win::CApp::Get();
    if (!pApp)
    {
        StartNewsThread();
        return;
    }
    if (m_nStartIdle != 0 || m_pThreadCtrl)
        return;
    m_nStartIdle = pApp->AddIdleHandler(
        [this, pApp](long)
        {
            if (!pApp->IsMainWindowPainted())
                return false;
            pApp->RemoveIdleHandler(m_nStartIdle);
            m_nStartIdle = 0;
            StartNewsThread();
            return false;
        });
}

bool CRSSReader::JoinNewsThread(unsigned nTimeoutMs)
{
    Win::CThread* pThread = m_pThreadCtrl ? m_pThreadCtrl->GetThread() : nullptr;
    return !pThread || pThread->Join(nTimeoutMs);
}

void CRSSReader::ConnectMenu()
{
    m_fillMenu = m_pApplication->GetMainFrame()->sigFillMenuSecondPass.connect(
        99, boost::bind(&CRSSReader::OnFillMenu, this, boost::placeholders::_1));
}

void CRSSReader::OnFillMenu(QM::SDK::IMenu* pMenu)
{
    const boost::shared_ptr<QM::SDK::IMenuItem> pPlugins = pMenu->GetItem({L"Plug&ins"});
    const int n = pPlugins->GetItemCount();
    pPlugins->AddCommand(new CShowNewsCmd(this, L"All"), n >= 2 ? n - 2 : -1, 0);
    for (const std::unique_ptr<QM::SDK::SRSSFeed>& pFeed : m_aFeeds)
    {
        auto* pCmd = new CShowNewsCmd(this, pFeed->m_strName);
        boost::shared_ptr<QM::SDK::IMenuItem> pSub;
        try
        {
            pSub = pMenu->GetItem({L"Plug&ins", pFeed->m_strName});
        }
        catch (const QM::SDK::CMenuException&)
        {
            // The feed's plug-in made no submenu of that caption: the command goes at the end.
            pPlugins->AddCommand(pCmd, -1, 0);
            continue;
        }
        pSub->AddCommand(pCmd, pFeed->m_strName == L"Drupal" ? 5 : 1, 0);
    }
}

void CRSSThread::Release()
{
    m_nValid = 100;
    delete this;
}

void CRSSThread::Run()
{
    const std::shared_ptr<QM::SDK::IThreadCtrl> pCtrl = m_pReader->GetNewsThread();
    Win::CThread* pThread = pCtrl ? pCtrl->GetThread() : nullptr;
    m_pReader->ReadNewsAutomatically(pThread ? &pThread->StopFlag() : nullptr);
}

} // namespace QM::News
