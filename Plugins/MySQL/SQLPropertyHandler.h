#pragma once
// The connection of the selected connection node on the host's "Properties" bar: the page "SQL
// Connection" with the group "General" of five run-time-only variables (alias, host, port, user
// name and the password, masked with "*"). The database tree bar makes one, tells it which
// connection to show and applies the values when it reports an edit. User-interface thread only.

#include "Plugins/MySQL/Components/SQLConnectionInfo.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IPreferenceVariable;
class IPropertyBar;
class IQMPropertyPage;
} // namespace QM::SDK

namespace DbDesk
{

class CSQLConnection;

class CSQLPropertyHandler
{
public:
    // Fired when the user edited a value on the page.
    boost::signals2::signal<void()> sigPropertiesChanged;

    CSQLPropertyHandler() = default;
    CSQLPropertyHandler(const CSQLPropertyHandler&) = delete;
    CSQLPropertyHandler& operator=(const CSQLPropertyHandler&) = delete;

    // The page on the application's property bar and its five variables, empty.
    virtual void Init(QM::SDK::IApplication* pApplication);
    // The connection's values, which count as no edit; null clears the bar and forgets.
    void ShowConnection(CSQLConnection* pConnection);
    // Select, then the bar brought forward.
    virtual void Show();
    // The page becomes the bar's current one, the bar staying where it is.
    virtual void Select();
    virtual void Clear();
    virtual void NotifyChanged();
    // The five fields as the page holds them (Database empty), and the shown connection.
    virtual CSQLConnection* GetInfo(SSQLConnectionInfo& info);
    virtual ~CSQLPropertyHandler();

    CSQLConnection* GetShownConnection() const { return m_pConnection; }
    QM::SDK::IQMPropertyPage* GetPage() const { return m_pPage; }

    // The variables' keys, in the page's order.
    static constexpr const wchar_t* kKeys[] = {L"SQL_ALIAS", L"SQL_HOST", L"SQL_PORT", L"SQL_USER",
                                               L"SQL_PASSWORD"};

private:
    enum EField
    {
        kAlias,
        kHost,
        kPort,
        kUser,
        kPassword,
        kFieldCount
    };
    QM::SDK::IPropertyBar* Bar() const;
    std::wstring Value(EField eField) const;

    QM::SDK::IApplication* m_pApplication = nullptr;
    QM::SDK::IPreferenceVariable* m_apVariables[kFieldCount] = {};
    CSQLConnection* m_pConnection = nullptr;
    QM::SDK::IQMPropertyPage* m_pPage = nullptr;
    std::vector<boost::signals2::scoped_connection> m_aLinks;
    // Set while ShowConnection writes the values: they are not the user's.
    bool m_bShowing = false;
    // Set once Clear emptied the bar.
    bool m_bCleared = false;
};

} // namespace DbDesk
