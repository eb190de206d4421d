#include "Plugins/Brisk/Components/BriskCorrespondingFileHandler.h"

#include "Interface/SDK/IApplication.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Plugins/Brisk/Components/BriskLookups.h"
#include "Plugins/Brisk/Components/BriskProjectData.h"
#include "Logger/Logger.h"
#include "Win/CharType.h"
#include "Win/CodePage.h"

#include <exception>
#include <utility>

#include <string_view>

namespace Brisk
{

namespace
{

constexpr std::wstring_view kControllersFolder = L"/controllers/";
constexpr std::wstring_view kViewsFolder = L"/views/";
constexpr std::wstring_view kControllerSuffix = L"controller.php";
constexpr std::wstring_view kActionPrefix = L"action";
constexpr std::wstring_view kPhp = L".php";

// The folders are cut at the positions found in the lower-cased copy of the path, which must
// then stand character for character for the real one.
bool PathsAlign(const QM::PluginKit::SMvcContext& context)
{
    return context.sLowerPath.size() == context.sSlashPath.size();
}

// The file name's part before ".php"; none without ".php" in it.
std::optional<std::wstring> PhpStem(std::wstring_view sFile)
{
    const std::size_t nPhp = sFile.find(kPhp);
    if (nPhp == std::wstring_view::npos)
        return std::nullopt;
    return std::wstring(sFile.substr(0, nPhp));
}

} // namespace

CBriskCorrespondingFileHandler::CBriskCorrespondingFileHandler() = default;

CBriskCorrespondingFileHandler::~CBriskCorrespondingFileHandler()
{
    Disconnect();
}

void CBriskCorrespondingFileHandler::Init(QM::SDK::IApplication* pApp, CBriskViewsKeeper* pViews,
                                          std::function<bool()> fnApplies)
{
    Disconnect();
    const std::shared_ptr<QM::SyntaxParser::IParserComponent> pParser = BriskParserOf(pApp);
    m_pApp = pApp;
    m_pViews = pViews;
    m_fnApplies = std::move(fnApplies);
    m_pNavigator = std::make_unique<QM::PluginKit::CMvcNavigator>(pApp, L"Brisk");
    m_pNavigator->Connect(pParser.get(), Guarded(Steps()));
}

void CBriskCorrespondingFileHandler::Disconnect()
{
    if (m_pNavigator)
        m_pNavigator->Disconnect();
}

std::vector<QM::PluginKit::TMvcStep> CBriskCorrespondingFileHandler::Steps()
{
    return {[this](QM::PluginKit::SMvcContext& context) { return ControllerToView(context); },
            [this](QM::PluginKit::SMvcContext& context) { return ViewToController(context); },
            [this](QM::PluginKit::SMvcContext& context) { return RenderedFileSwitch(context); }};
}

std::vector<QM::PluginKit::TMvcStep> CBriskCorrespondingFileHandler::Guarded(const std::vector<QM::PluginKit::TMvcStep>& aSteps)
{
    std::vector<QM::PluginKit::TMvcStep> aGuarded;
    for (const QM::PluginKit::TMvcStep& step : aSteps)
        aGuarded.emplace_back(
            [this, step](QM::PluginKit::SMvcContext& context)
            {
                if (m_fnApplies && !m_fnApplies())
                    return 0;
                try
                {
                    return step ? step(context) : 0;
                }
                catch (const QM::Base::CException& e)
                {
                    QM::Log::CMessageWriter(__FILE__, __LINE__, L"Brisk: Go To Corresponding File failed: " + e.GetMessage());
                }
                catch (const std::exception& e)
                {
                    QM::Log::CMessageWriter(__FILE__, __LINE__,
                                            L"Brisk: Go To Corresponding File failed: " + Win::FromUtf8(e.what()));
                }
                return 0;
            });
    return aGuarded;
}

bool CBriskCorrespondingFileHandler::Navigate()
{
    return Run(Steps());
}

bool CBriskCorrespondingFileHandler::Run(const std::vector<QM::PluginKit::TMvcStep>& aSteps)
{
    return m_pNavigator && m_pNavigator->Run(Guarded(aSteps)) == 1;
}

int CBriskCorrespondingFileHandler::ControllerToView(QM::PluginKit::SMvcContext& context)
{
    if (!PathsAlign(context))
        return 0;
    const std::wstring& sLower = context.sLowerPath;
    const std::size_t nControllers = sLower.find(kControllersFolder);
    if (nControllers == std::wstring::npos)
        return 0;
    const std::wstring_view sRest = std::wstring_view(sLower).substr(nControllers + kControllersFolder.size());
    // A controller in a folder below controllers/ has no views folder of its own.
    const std::size_t nSuffix = sRest.find(kControllerSuffix);
    if (sRest.find(L'/') != std::wstring_view::npos || nSuffix == std::wstring_view::npos)
        return 0;
    return OpenActionView(context, context.sSlashPath.substr(0, nControllers) + std::wstring(kViewsFolder) +
                                       std::wstring(sRest.substr(0, nSuffix)) + L"/");
}

int CBriskCorrespondingFileHandler::OpenActionView(QM::PluginKit::SMvcContext& context, const std::wstring& sViewFolder)
{
    if (!context.caret)
        return 0;
    const std::wstring sFunction = context.InnermostFunctionName();
    if (Win::ToLowerCase(sFunction).starts_with(kActionPrefix))
        if (const std::optional<std::wstring> view =
                QM::PluginKit::ResolveNoCase(sViewFolder + sFunction.substr(kActionPrefix.size()) + std::wstring(kPhp)))
            return m_pNavigator->OpenFile(*view) ? 1 : 0;
    // Outside an action (or an action without its view): the layout of the outermost class.
    const QM::SyntaxParser::CDefRegions* pRegions = BriskParserOf(m_pApp)->GetDefRegions();
    if (!pRegions || !pRegions->m_pPhp)
        return 0;
    const QM::SyntaxParser::ISynRegion* pClassName = pRegions->m_pPhp->m_pClass->m_pName;
    for (const QM::SyntaxParser::SSemanticTreeNode& node : context.EnclosingMembers())
        if (node.m_pRegion == pClassName)
        {
            std::wstring sLayout = ClassLayout(node);
            if (sLayout.find(kPhp) == std::wstring::npos)
                sLayout += kPhp;
            sLayout = Win::ToLowerCase(sLayout);
            if (sLayout.find(L"layouts") == std::wstring::npos)
                sLayout = L"/layouts/" + sLayout;
            const std::optional<std::wstring> layout = QM::PluginKit::FindFileUpwards(sViewFolder, sLayout);
            return layout && m_pNavigator->OpenFile(*layout) ? 1 : 0;
        }
    return 0;
}

std::wstring CBriskCorrespondingFileHandler::ClassLayout(const QM::SyntaxParser::SSemanticTreeNode& classNode)
{
    if (!m_pViews)
        return L"main";
    std::wstring sLayout = m_pViews->GetClassLayout(classNode.m_sName);
    for (auto it = classNode.m_Info->m_aBases.begin(); sLayout.empty() && it != classNode.m_Info->m_aBases.end(); ++it)
        sLayout = m_pViews->GetClassLayout(*it);
    return sLayout.empty() ? L"main" : sLayout;
}

int CBriskCorrespondingFileHandler::ViewToController(QM::PluginKit::SMvcContext& context)
{
    if (!PathsAlign(context))
        return 0;
    const std::wstring& sLower = context.sLowerPath;
    const std::size_t nViews = sLower.find(kViewsFolder);
    if (nViews == std::wstring::npos)
        return 0;
    const std::wstring_view sRest = std::wstring_view(sLower).substr(nViews + kViewsFolder.size());
    const std::size_t nSlash = sRest.find(L'/');
    // A view directly in views/ (a widget's) or in a folder below the controller's (a partial) is
    // no action's view.
    if (nSlash == std::wstring_view::npos || nSlash == 0 || sRest.find(L'/', nSlash + 1) != std::wstring_view::npos)
        return 0;
    const std::optional<std::wstring> view = PhpStem(sRest.substr(nSlash + 1));
    return view ? OpenControllerAction(context, std::wstring(sRest.substr(0, nSlash)), *view) : 0;
}

int CBriskCorrespondingFileHandler::OpenControllerAction(QM::PluginKit::SMvcContext& context,
                                                         const std::wstring& sController, const std::wstring& sView)
{
    // The folder's name as written: a "Views" folder holds no views of this layout.
    const std::size_t nViews = context.sSlashPath.find(kViewsFolder);
    if (nViews == std::wstring::npos)
        return 0;
    const std::optional<std::wstring> controller = QM::PluginKit::ResolveNoCase(
        context.sSlashPath.substr(0, nViews) + std::wstring(kControllersFolder) + sController + L"Controller.php");
    if (!controller)
        return 0;
    return m_pNavigator->OpenAtFirstMatch(*controller, std::wstring(kActionPrefix) + Win::ToLowerCase(sView),
                                          QM::PluginKit::EMatchCase::Lower, QM::PluginKit::ECaretAt::LineEnd)
               ? 1
               : 0;
}

int CBriskCorrespondingFileHandler::RenderedFileSwitch(QM::PluginKit::SMvcContext& context)
{
    if (!m_pViews)
        return 0;
    const std::wstring& sLower = context.sLowerPath;
    const std::size_t nSlash = context.sSlashPath.rfind(L'/');
    if (sLower.find(kViewsFolder) == std::wstring::npos)
    {
        const std::wstring sName = m_pViews->GetNameByFile(Win::ToLowerCase(context.sPath));
        if (sName.empty() || nSlash == std::wstring::npos)
            return 0;
        const std::optional<std::wstring> view = QM::PluginKit::ResolveNoCase(
            context.sSlashPath.substr(0, nSlash) + std::wstring(kViewsFolder) + sName + std::wstring(kPhp));
        return view && m_pNavigator->OpenFile(*view) ? 1 : 0;
    }
    const std::optional<std::wstring> key =
        PhpStem(std::wstring_view(sLower).substr(sLower.rfind(L'/') == std::wstring::npos ? 0 : sLower.rfind(L'/') + 1));
    if (!key)
        return 0;
    const std::wstring sSource = m_pViews->GetFileByName(*key);
    if (sSource.empty())
        return 0;
    const std::optional<std::wstring> source = QM::PluginKit::ResolveNoCase(sSource);
    return source && m_pNavigator->OpenFile(*source) ? 1 : 0;
}

} // namespace Brisk
