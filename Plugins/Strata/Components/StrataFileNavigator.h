#pragma once
// "Go To Corresponding File" in a Strata project: between an action and its template in the
// legacy layout (modules with "actions/actions.class.php" and "templates/<action>Success.php"),
// between a controller's action method and its view in the new layout (bundles under "src/"
// with "Controller/" and "Resources/views/", overrides under "app/Resources/").

#include "Lib/pluginkit/MvcNavigator.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{
struct SSemanticTreeNode;
}

namespace Strata
{

// What a view's path tells: its action, controller, and for an override the bundle and vendor.
struct SStrataViewPath
{
    std::wstring sAction;
    std::wstring sController;
    std::wstring sBundle;
    std::wstring sVendor;
};

class CStrataFileNavigator
{
public:
    // Binds the navigation to the parser component's signal for as long as the plug-in runs.
    void Init(QM::SDK::IApplication* pApp);
    void Disconnect();

    // The steps, each 1 when a file was opened, else 0; over the active document's context.
    int GoToCorrespondingFile(QM::PluginKit::SMvcContext& context);
    int NavigateLegacyLayout(QM::PluginKit::SMvcContext& context);
    int NavigateNewLayout(QM::PluginKit::SMvcContext& context);
    int GoToTemplateFromAction(QM::PluginKit::SMvcContext& context, const std::wstring& sTemplateFolder);
    int GoToActionFromTemplate(QM::PluginKit::SMvcContext& context, const std::wstring& sAction);
    int GoToViewFromController(QM::PluginKit::SMvcContext& context);
    int GoToControllerFromView(QM::PluginKit::SMvcContext& context);
    int OpenFileAtFunction(const std::wstring& sFile, const std::wstring& sFunction);

private:
    std::unique_ptr<QM::PluginKit::CMvcNavigator> m_pNavigator;
};

// The six places a controller action's view may be, in the order they are tried: the
// application's override folder, then the bundle's own views, each as ".html.twig",
// ".html.php" and ".css.twig". None when the path has no "/Controller/".
std::vector<std::wstring> BuildViewCandidates(const std::wstring& sControllerPath, const std::wstring& sController,
                                              const std::wstring& sAction);
// A view path read from its end; parts it cannot read stay empty.
SStrataViewPath ParseViewPath(const std::wstring& sPath);
// A character that equals its upper-case form (a digit counts).
bool IsUpperChar(wchar_t ch);

} // namespace Strata
