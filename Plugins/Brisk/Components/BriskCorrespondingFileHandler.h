#pragma once
// "Go To Corresponding File" in a Brisk application. A controller protected/controllers/
// SiteController.php keeps the views of its actions in protected/views/site/ (actionLogin has
// login.php) and names a layout per class, found in a "layouts" folder from the views upwards; a
// widget or any other file may render a view kept in a "views" folder beside it, as the views
// keeper records. Tried in order: from a controller to the view of the action around the caret
// (else the class's layout), from a view to its controller at the action's declaration, and
// between a rendered view and the file rendering it. The names are lower-cased on the way, so
// every file is found ignoring case and opened under its real name. User-interface thread.

#include "Lib/pluginkit/MvcNavigator.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace Brisk
{

class CBriskViewsKeeper;

class CBriskCorrespondingFileHandler
{
public:
    CBriskCorrespondingFileHandler();
    ~CBriskCorrespondingFileHandler();
    CBriskCorrespondingFileHandler(const CBriskCorrespondingFileHandler&) = delete;
    CBriskCorrespondingFileHandler& operator=(const CBriskCorrespondingFileHandler&) = delete;

    // Keeps both (not owned) and joins the parser component's signal; a second call replaces the
    // first. fnApplies, when given, says whether the Brisk layout holds for the files now (a
    // Brisk project open or Brisk completion on): without it the handler leaves the command to
    // the plug-ins of other frameworks, whose controllers and views lie out alike. The storage's
    // error when the parser component is missing.
    void Init(QM::SDK::IApplication* pApp, CBriskViewsKeeper* pViews, std::function<bool()> fnApplies = {});
    void Disconnect();

    // True when a file was opened. False without an active document, outside the Brisk layout,
    // when no step answers, or when a step fails (logged; the steps after it still run).
    bool Navigate();
    // What Navigate does with the steps given: each in turn, a failure inside one logged and
    // taken as its answering 0, so that the next still runs.
    bool Run(const std::vector<QM::PluginKit::TMvcStep>& aSteps);

    // A controller directly in a controllers folder: the view of its action, else its layout.
    int ControllerToView(QM::PluginKit::SMvcContext& context);
    // sViewFolder is <views>/<controller id>/, the id lower-cased.
    int OpenActionView(QM::PluginKit::SMvcContext& context, const std::wstring& sViewFolder);
    // A view directly in a controller's folder of a views folder: the controller.
    int ViewToController(QM::PluginKit::SMvcContext& context);
    // 1 once the controller is open, whether the action's declaration is found or not.
    int OpenControllerAction(QM::PluginKit::SMvcContext& context, const std::wstring& sController,
                             const std::wstring& sView);
    // A file rendering a view to <its folder>/views/<name>.php, and such a view back to it.
    int RenderedFileSwitch(QM::PluginKit::SMvcContext& context);

private:
    std::vector<QM::PluginKit::TMvcStep> Steps();
    std::vector<QM::PluginKit::TMvcStep> Guarded(const std::vector<QM::PluginKit::TMvcStep>& aSteps);
    // The layout named for the class, else for the first of its parents naming one, else "main".
    std::wstring ClassLayout(const QM::SyntaxParser::SSemanticTreeNode& classNode);

    QM::SDK::IApplication* m_pApp = nullptr;
    CBriskViewsKeeper* m_pViews = nullptr;
    std::function<bool()> m_fnApplies;
    std::unique_ptr<QM::PluginKit::CMvcNavigator> m_pNavigator;
};

} // namespace Brisk
