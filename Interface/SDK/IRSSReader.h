#pragma once
// The news reader: plug-ins register the RSS feeds of the sites they support while they
// initialise; the reader fetches them once after start-up and on demand, and shows the news
// dialog with the items newer than those seen last.

#include <string>
#include <vector>

namespace QM::SDK
{

// One news item.
struct SRSS
{
    std::wstring m_strTitle;
    std::wstring m_strDescription;
    // An address opened in the browser.
    std::wstring m_strLink;
    // "22 Aug 2016": day, month name, year; may be empty.
    std::wstring m_strDate;
    // 1 when the item is not newer than the date stored at the last viewing.
    int m_bSeen = 1;
};

// One registered feed.
struct SRSSFeed
{
    // The web server, "name" or "name:port".
    std::wstring m_strHost;
    // Captions the feed's tab and its command; the caption of its plug-in's submenu.
    std::wstring m_strName;
    // The request path on that host.
    std::wstring m_strPath;
    // The items of the last read, in document order.
    std::vector<SRSS> m_aItems;
};

class IRSSReader
{
public:
    // Appends a feed; nothing is fetched yet. No check for duplicates.
    virtual void AddFeed(const std::wstring& sHost, const std::wstring& sName, const std::wstring& sPath) = 0;
    // Reads every feed and shows the dialog with the feed's tab selected ("All" for none);
    // returns when the dialog has been closed. User-interface thread.
    virtual void ShowNews(const std::wstring& sName) = 0;

protected:
    ~IRSSReader() = default;
};

} // namespace QM::SDK
