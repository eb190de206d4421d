#pragma once
// Go to Definition on a theme's include tag ("get_header", "get_sidebar", "get_footer",
// "get_search_form") while the preview's inspector runs: opens the file the tag pulls in, found
// from the active document's folder upwards (a missing search form is taken from the "default"
// theme beside it). Any other word, no inspector, no file inside the open site: the handler
// answers 0 and the program's own Go to Definition goes on.

#include <boost/signals2/connection.hpp>

#include <functional>
#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace Blogstead
{

class CBXThemeGoToInclude
{
public:
    using FSiteFolder = std::function<std::wstring()>;
    // Connects to the parser component's go-to-definition signal (nothing without one). Files are
    // taken only inside the folder fnSiteFolder names.
    void Init(QM::SDK::IApplication* pApp, FSiteFolder fnSiteFolder);
    void Disconnect() { m_connection.disconnect(); }
    // 1 when it opened the file behind the tag, else 0.
    int OnGoToInclude(const std::wstring& sFunction);

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    FSiteFolder m_fnSiteFolder;
    boost::signals2::scoped_connection m_connection;
};

} // namespace Blogstead
