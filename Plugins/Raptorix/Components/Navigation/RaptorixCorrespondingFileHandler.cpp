#include "Plugins/Raptorix/Components/Navigation/RaptorixCorrespondingFileHandler.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Win/CharType.h"

#include <string_view>

namespace
{

constexpr std::wstring_view kControllersFolder = L"/controllers/";
constexpr std::wstring_view kViewsFolder = L"/views/";
constexpr std::wstring_view kControllerSuffix = L"controller.php";
constexpr std::wstring_view kActionSuffix = L"action";
// Tried in this order: a view of either kind answers for the action.
constexpr std::wstring_view kViewExtensions[] = {L".phtml", L".php"};

bool EndsWith(std::wstring_view s, std::wstring_view sEnd)
{
    return s.size() > sEnd.size() && s.substr(s.size() - sEnd.size()) == sEnd;
}

// The path's folders are cut at the positions found in its lower-cased copy, which must then
// stand character for character for the real one.
bool PathsAlign(const QM::PluginKit::SMvcContext& context)
{
    return context.sLowerPath.size() == context.sSlashPath.size();
}

} // namespace

CRaptorixCorrespondingFileHandler::CRaptorixCorrespondingFileHandler() = default;

CRaptorixCorrespondingFileHandler::~CRaptorixCorrespondingFileHandler()
{
    Disconnect();
}

void CRaptorixCorrespondingFileHandler::Init(QM::SDK::IApplication* pApp)
{
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
    m_pNavigator = std::make_unique<QM::PluginKit::CMvcNavigator>(pApp, L"Raptorix");
    m_pNavigator->Connect(pParser.get(), Steps());
}

void CRaptorixCorrespondingFileHandler::Disconnect()
{
    if (m_pNavigator)
        m_pNavigator->Disconnect();
}

std::vector<QM::PluginKit::TMvcStep> CRaptorixCorrespondingFileHandler::Steps()
{
    return {[this](QM::PluginKit::SMvcContext& context) { return GoToView(context); },
            [this](QM::PluginKit::SMvcContext& context) { return GoToController(context); }};
}

int CRaptorixCorrespondingFileHandler::OnGoToCorrespondingFile()
{
    return m_pNavigator ? m_pNavigator->Run(Steps()) : 0;
}

int CRaptorixCorrespondingFileHandler::GoToView(QM::PluginKit::SMvcContext& context)
{
    if (!PathsAlign(context))
        return 0;
    const std::wstring& sLower = context.sLowerPath;
    const std::size_t nControllers = sLower.find(kControllersFolder);
    if (nControllers == std::wstring::npos)
        return 0;
    const std::wstring_view sRest = std::wstring_view(sLower).substr(nControllers + kControllersFolder.size());
    // A controller in a folder below controllers/ has no views folder of its own.
    if (sRest.find(L'/') != std::wstring_view::npos || !EndsWith(sRest, kControllerSuffix))
        return 0;
    const std::wstring_view sController = sRest.substr(0, sRest.size() - kControllerSuffix.size());
    return OpenActionView(context, context.sSlashPath.substr(0, nControllers) + std::wstring(kViewsFolder) +
                                       std::wstring(sController) + L"/");
}

int CRaptorixCorrespondingFileHandler::OpenActionView(QM::PluginKit::SMvcContext& context, const std::wstring& sViews)
{
    const std::wstring sMethod = Win::ToLowerCase(context.InnermostFunctionName());
    if (!EndsWith(sMethod, kActionSuffix))
        return 0;
    const std::wstring sAction = sMethod.substr(0, sMethod.size() - kActionSuffix.size());
    for (std::wstring_view sExtension : kViewExtensions)
        if (const std::optional<std::wstring> view = QM::PluginKit::ResolveNoCase(sViews + sAction + std::wstring(sExtension)))
            return m_pNavigator->OpenFile(*view) ? 1 : 0;
    return 0;
}

int CRaptorixCorrespondingFileHandler::GoToController(QM::PluginKit::SMvcContext& context)
{
    if (!PathsAlign(context))
        return 0;
    const std::wstring& sLower = context.sLowerPath;
    const std::size_t nViews = sLower.find(kViewsFolder);
    if (nViews == std::wstring::npos)
        return 0;
    const std::wstring_view sRest = std::wstring_view(sLower).substr(nViews + kViewsFolder.size());
    const std::size_t nSlash = sRest.find(L'/');
    if (nSlash == std::wstring_view::npos || nSlash == 0)
        return 0;
    const std::wstring_view sController = sRest.substr(0, nSlash);
    const std::wstring_view sFile = sRest.substr(nSlash + 1);
    // A partial below the controller's folder, or a layout directly in views/, is no action's view.
    if (sFile.find(L'/') != std::wstring_view::npos)
        return 0;
    for (std::wstring_view sExtension : kViewExtensions)
        if (EndsWith(sFile, sExtension))
            return OpenControllerAction(context.sSlashPath.substr(0, nViews) + std::wstring(kControllersFolder),
                                        std::wstring(sController),
                                        std::wstring(sFile.substr(0, sFile.size() - sExtension.size())));
    return 0;
}

int CRaptorixCorrespondingFileHandler::OpenControllerAction(const std::wstring& sControllers,
                                                            const std::wstring& sController, const std::wstring& sView)
{
    const std::optional<std::wstring> controller =
        QM::PluginKit::ResolveNoCase(sControllers + sController + L"Controller.php");
    if (!controller)
        return 0;
    // The action's declared name as a whole, in any case: a fooListAction() is not listAction's.
    return m_pNavigator->OpenAtFirstMatch(*controller, sView + std::wstring(kActionSuffix), QM::PluginKit::EMatchCase::Lower,
                                          QM::PluginKit::ECaretAt::LineEnd, QM::PluginKit::EDeclaredName::Exactly)
               ? 1
               : 0;
}
