#pragma once
// "Go To Corresponding File" in a Tortel project: from a view template app/View/<Name>/<action>.ctp
// to the controller app/Controller/<Name>Controller.php, with the caret at the end of the line
// that declares the action's method; from a method of a class <Name>Controller to its view. Each
// path component is found ignoring case, as the framework's own lookups on its usual servers
// do. User-interface thread, from the command that fires the parser component's signal.

#include "Lib/pluginkit/MvcNavigator.h"

#include <memory>

namespace QM::SDK
{
class IApplication;
}

class CTortelCorrespondingFileHandler
{
public:
    CTortelCorrespondingFileHandler();
    ~CTortelCorrespondingFileHandler();
    CTortelCorrespondingFileHandler(const CTortelCorrespondingFileHandler&) = delete;
    CTortelCorrespondingFileHandler& operator=(const CTortelCorrespondingFileHandler&) = delete;

    // Keeps the application and joins the parser component's signal (the storage's error when
    // the component is missing); a second call replaces the first.
    void Init(QM::SDK::IApplication* pApp);
    void Disconnect();

    // 1 when a file was opened, else 0: a ".ctp" path goes to its controller, a ".php" one to
    // the view of the method around the caret.
    int OnGoToCorrespondingFile(QM::PluginKit::SMvcContext& context);
    int GoToController(QM::PluginKit::SMvcContext& context);
    int GoToView(QM::PluginKit::SMvcContext& context);

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    std::unique_ptr<QM::PluginKit::CMvcNavigator> m_pNavigator;
};
