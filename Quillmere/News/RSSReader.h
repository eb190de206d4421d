#pragma once
// The news reader service: the feeds plug-ins register, read once after the start's first
// picture on the news thread and on demand from the news commands, and the "Latest News" dialog that shows them.
// Two reads never run at once: a second one waits for the first to end.

#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/IRSSReader.h"
#include "Interface/SDK/IThread.h"

#include <boost/signals2/connection.hpp>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Win
{
class CStopFlag;
}
namespace QM::SDK
{
class IApplication;
class IMenu;
} // namespace QM::SDK

namespace QM::News
{

// "Mon, 2 Aug 2016 14:00:00 GMT" -> "02 Aug 2016" (the month as written; a two-digit year in
// this century or the last, as the mail rules say); empty when it has no day and month.
std::wstring DateOfRfc822(const std::wstring& sText);
// "2016-08-22T10:00:00Z" -> "22 Aug 2016"; a month outside 01..12 gives "-".
std::wstring DateOfIso8601(const std::wstring& sText);
// (year - 2000) x 1000 + 30 x month + day from the fixed places of the date text: day in
// characters 1-2, month name in 4-6 (-1 when not in the table, case-sensitive), year in 8-11.
int DateValue(const std::wstring& sDate);
// The items of an RSS document (its bytes, its encoding as it declares): "/rss/channel/item"
// with title, link, description and the pubDate or Dublin Core date. A document that does not
// parse, or has no such items, gives none; the feed's earlier items are dropped either way.
void ParseFeed(const std::string& bytes, QM::SDK::SRSSFeed& feed);
// Items newer than the stored date are unseen up to the first that is not; that one and the
// rest are seen.
void MarkUnseen(int nStored, QM::SDK::SRSSFeed& feed);

// A wait for the reads before: entered on one thread, left on any.
class CReadGate
{
public:
    // False when the stop flag was set first (then the gate was not entered).
    bool Enter(const Win::CStopFlag* pStop);
    void Leave();

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bBusy = false;
};

class CRSSReader : public QM::SDK::IRSSReader
{
public:
    static constexpr const wchar_t* kSettingsKey = L"RSSReader";

    explicit CRSSReader(QM::SDK::IApplication* pApplication);
    virtual ~CRSSReader();
    CRSSReader(const CRSSReader&) = delete;
    CRSSReader& operator=(const CRSSReader&) = delete;

    void AddFeed(const std::wstring& sHost, const std::wstring& sName, const std::wstring& sPath) override;
    void ShowNews(const std::wstring& sName) override;

    // The automatic read, on the news thread: fetches, then (with "Show on Startup") shows the
    // dialog on the user-interface thread and waits for it to close.
    void ReadNewsAutomatically(const Win::CStopFlag* pStop);

    void LoadSettings();
    void SaveSettings(int nDate);
    void StartNewsThread();
    // The start's read: once the main window's first picture is on the screen. Its thread and
    // the HTTP client's process would only compete with that picture for the processor.
    void StartNewsThreadAfterFirstPicture();
    void ConnectMenu();
    void OnFillMenu(QM::SDK::IMenu* pMenu);

    const std::vector<std::unique_ptr<QM::SDK::SRSSFeed>>& GetFeeds() const { return m_aFeeds; }
    int GetStoredDate() const { return m_nDate; }
    bool GetShow() const { return m_bShow != 0; }
    // Waits for the news thread to end (tests, and the reader's end).
    bool JoinNewsThread(unsigned nTimeoutMs);
    // Runs while the user-interface thread shows the dialog (tests answer it there).
    std::shared_ptr<QM::SDK::IThreadCtrl> GetNewsThread() const { return m_pThreadCtrl; }

private:
    // With the gate held, on a worker: every feed read and marked; the newest date value.
    int FetchFeeds(bool bManual, const Win::CStopFlag* pStop);
    // User-interface thread: stores the date, runs the dialog and stores its "Show on Startup".
    void ShowDialog(int nNewest);

    std::wstring m_strSelectedFeed;
    int m_nDate = 0;
    std::shared_ptr<QM::SDK::IThreadCtrl> m_pThreadCtrl;
    std::vector<std::unique_ptr<QM::SDK::SRSSFeed>> m_aFeeds;
    QM::SDK::IApplication* m_pApplication;
    int m_bShow = 1;
    CReadGate m_gate;
    bool m_bManualRead = false;
    int m_nStartIdle = 0;
    boost::signals2::scoped_connection m_fillMenu;
};

class CRSSThread : public QM::SDK::IThread
{
public:
    explicit CRSSThread(CRSSReader* pReader) : m_pReader(pReader) {}
    void Release() override;
    void Run() override;
    int GetPriority() override { return 0; }
    std::wstring GetThreadName() override { return L"CRSSThread"; }

private:
    CRSSReader* m_pReader;
};

class CShowNewsCmd : public QM::SDK::CEmptyCmd
{
public:
    CShowNewsCmd(QM::SDK::IRSSReader* pReader, const std::wstring& sFeed)
        : CEmptyCmd(sFeed + L" Latest News"), m_pReader(pReader), m_strFeed(sFeed)
    {
    }
    std::wstring GetCommandName() override { return L"CShowNewsCmd"; }
    void Execute(int) override { m_pReader->ShowNews(m_strFeed); }

private:
    QM::SDK::IRSSReader* m_pReader;
    std::wstring m_strFeed;
};

} // namespace QM::News
