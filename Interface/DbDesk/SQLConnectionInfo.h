#pragma once
// One MySQL connection's settings, copied by value everywhere: the MySQL plug-in's stored
// records and what a framework plug-in reads from its project's configuration.

#include <string>

namespace QM::DbDesk
{

struct SSQLConnectionInfo
{
    std::wstring UserName;
    std::wstring Password; // in the clear in memory only; stored through the secret store
    std::wstring Host;
    std::wstring Port; // empty: the client's default port
    std::wstring Alias;
    std::wstring Database; // empty: every database of the server, when the connection is added

    // The label of the connection: the Alias, else the Host.
    const std::wstring& GetDisplayName() const { return Alias.empty() ? Host : Alias; }
    void Clear() { *this = SSQLConnectionInfo(); }
    friend bool operator==(const SSQLConnectionInfo&, const SSQLConnectionInfo&) = default;
};

} // namespace QM::DbDesk
