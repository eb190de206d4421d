#pragma once
// Reading the "SQL" bar's tree and making records for the test server, for every test of the
// MySQL plug-in in a running program, whichever program folder it runs over.

#include "Lib/testing/MariaDbServer.h"
#include "Plugins/MySQL/DbDeskViewCtrl.h"
#include "Win/CodePage.h"

#include <string>
#include <vector>

namespace DbTreeKit
{

// The labels of the items under the parent (the root items for null).
inline std::vector<std::wstring> Labels(DbDesk::CDbDeskViewCtrl& bar, Win::HTREEITEM hParent)
{
    std::vector<std::wstring> a;
    for (Win::HTREEITEM h = hParent ? bar.GetChildItem(hParent) : bar.GetRootItem(); h;
         h = bar.GetNextSiblingItem(h))
        a.push_back(bar.GetItemText(h));
    return a;
}

inline Win::HTREEITEM Find(DbDesk::CDbDeskViewCtrl& bar, Win::HTREEITEM hParent, const std::wstring& sText)
{
    for (Win::HTREEITEM h = hParent ? bar.GetChildItem(hParent) : bar.GetRootItem(); h;
         h = bar.GetNextSiblingItem(h))
        if (bar.GetItemText(h) == sText)
            return h;
    return nullptr;
}

// The administrator's record for a database of the server.
inline DbDesk::SSQLConnectionInfo Admin(const QM::Testing::CMariaDbServer& server,
                                        const std::string& sDatabase, const std::wstring& sAlias)
{
    DbDesk::SSQLConnectionInfo info;
    info.UserName = L"qm_admin";
    info.Password = Win::FromUtf8(server.AdminPassword());
    info.Host = L"127.0.0.1";
    info.Port = std::to_wstring(server.Port());
    info.Alias = sAlias;
    info.Database = Win::FromUtf8(sDatabase);
    return info;
}

} // namespace DbTreeKit
