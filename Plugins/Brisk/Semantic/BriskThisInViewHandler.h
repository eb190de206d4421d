#pragma once
// In a view file of a Brisk project "$this" is the controller that renders the view: the PHP
// completion asks the parser component for the class of "$this" where the code stands in no
// class, and this handler names the controller of the view's folder
// (".../views/site/index.php" is rendered by SiteController), or the framework's CController
// when the project has no such class.

#include <boost/signals2/connection.hpp>

#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace Brisk
{

class CBriskDocManager;

class CBriskThisInViewHandler
{
public:
    // Connects to the parser component's question (the storage's error when it is missing).
    void Init(QM::SDK::IApplication* pApp, CBriskDocManager* pManager);
    void Disconnect() { m_connection.disconnect(); }
    bool IsConnected() const { return m_connection.connected(); }

    // Leaves sClass as it is outside a Brisk project's view file; never raises.
    void OnThisClassRequest(std::wstring& sClass);
    // The controller class a view at sPath would be rendered by, from the path alone; empty
    // when the path names no view file of a controller's folder.
    static std::wstring ControllerOfView(const std::wstring& sPath);

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    CBriskDocManager* m_pManager = nullptr;
    boost::signals2::scoped_connection m_connection;
};

} // namespace Brisk
