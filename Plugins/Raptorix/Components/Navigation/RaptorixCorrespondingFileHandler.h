#pragma once
// "Go To Corresponding File" in a Raptorix application: from an action method (a name ending in
// "Action") of controllers/<Name>Controller.php to its view views/<name>/<action>.phtml (or .php)
// in the views folder beside the controllers folder, and from such a view back to its
// controller with the caret at the end of the line declaring the action. It reads only the
// document's path and text, so it works with no project open. The names are written in lower
// case on the view's side and capitalised on the controller's, so every path component is found
// ignoring case and the file opened under its real name. Volt templates (".volt") are not
// navigated. User-interface thread, from the command that fires the parser component's signal.

#include "Lib/pluginkit/MvcNavigator.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

class CRaptorixCorrespondingFileHandler
{
public:
    CRaptorixCorrespondingFileHandler();
    ~CRaptorixCorrespondingFileHandler();
    CRaptorixCorrespondingFileHandler(const CRaptorixCorrespondingFileHandler&) = delete;
    CRaptorixCorrespondingFileHandler& operator=(const CRaptorixCorrespondingFileHandler&) = delete;

    // Keeps the application and joins the parser component's signal; a second call replaces the
    // first. The storage's error when the parser component is missing.
    void Init(QM::SDK::IApplication* pApp);
    void Disconnect();

    // 1 when a file was opened, else 0: the view of the action around the caret, else the
    // controller of the view. A failure in either is logged and answers 0.
    int OnGoToCorrespondingFile();

    // From a controller file directly in a controllers folder to the view of the action method
    // around the caret.
    int GoToView(QM::PluginKit::SMvcContext& context);
    // sViews is the views folder's path with a "/" at its end and the controller's folder below it
    // ("…/views/index/"), written in any case.
    int OpenActionView(QM::PluginKit::SMvcContext& context, const std::wstring& sViews);
    // From a view directly in a controller's folder of a views folder to the controller.
    int GoToController(QM::PluginKit::SMvcContext& context);
    // sControllers is the controllers folder beside the views folder, with a "/" at its end; the
    // names are lower case. 1 once the controller is open, whether its action is found or not.
    int OpenControllerAction(const std::wstring& sControllers, const std::wstring& sController, const std::wstring& sView);

private:
    std::vector<QM::PluginKit::TMvcStep> Steps();

    std::unique_ptr<QM::PluginKit::CMvcNavigator> m_pNavigator;
};
