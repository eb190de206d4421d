#include "Plugins/Tortel/Components/Navigation/TortelCorrespondingFileHandler.h"

#include "Interface/Projectory/IProjectory.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Plugins/Tortel/TortelLookups.h"
#include "Win/CharType.h"

namespace
{

// The project's folder with a separator at its end; empty when no project is open.
std::wstring OpenProjectFolder(QM::SDK::IApplication* pApp)
{
    QM::Projectory::IProjectory* pProject = TortelProjectOf(pApp);
    if (!pProject->IsOpened())
        return {};
    std::wstring sFolder = pProject->GetProjectFolder();
    if (!sFolder.empty() && sFolder.back() != L'/' && sFolder.back() != L'\\')
        sFolder += L'/';
    return sFolder;
}

// Cuts the last path component off; false when there is no separator or nothing after it.
bool CutLastComponent(std::wstring& sPath, std::wstring& sLast)
{
    const std::size_t n = sPath.rfind(L'/');
    if (n == std::wstring::npos || n + 1 == sPath.size())
        return false;
    sLast = sPath.substr(n + 1);
    sPath.resize(n);
    return true;
}

} // namespace

CTortelCorrespondingFileHandler::CTortelCorrespondingFileHandler() = default;

CTortelCorrespondingFileHandler::~CTortelCorrespondingFileHandler()
{
    Disconnect();
}

void CTortelCorrespondingFileHandler::Init(QM::SDK::IApplication* pApp)
{
    m_pApp = pApp;
    m_pNavigator = std::make_unique<QM::PluginKit::CMvcNavigator>(pApp, L"Tortel Plugin");
    m_pNavigator->Connect(TortelParserOf(pApp).get(),
                          {[this](QM::PluginKit::SMvcContext& context) { return OnGoToCorrespondingFile(context); }});
}

void CTortelCorrespondingFileHandler::Disconnect()
{
    if (m_pNavigator)
        m_pNavigator->Disconnect();
}

int CTortelCorrespondingFileHandler::OnGoToCorrespondingFile(QM::PluginKit::SMvcContext& context)
{
    if (context.sPath.find(L".ctp") != std::wstring::npos)
        return GoToController(context);
    if (context.sPath.find(L".php") != std::wstring::npos)
        return GoToView(context);
    return 0;
}

int CTortelCorrespondingFileHandler::GoToController(QM::PluginKit::SMvcContext& context)
{
    const std::wstring sProject = OpenProjectFolder(m_pApp);
    if (sProject.empty())
        return 0;
    // A ".ctp" inside a folder's name is not the view's extension.
    std::wstring sPath = context.sSlashPath;
    const std::size_t nExtension = sPath.rfind(L".ctp");
    if (nExtension == std::wstring::npos)
        return 0;
    sPath.resize(nExtension);
    std::wstring sAction;
    std::wstring sFolder;
    if (!CutLastComponent(sPath, sAction) || !CutLastComponent(sPath, sFolder))
        return 0;
    const std::optional<std::wstring> controller =
        QM::PluginKit::ResolveNoCase(sProject + L"app/Controller/" + sFolder + L"Controller.php");
    if (!controller)
        return 0;
    return m_pNavigator->OpenAtFirstMatch(*controller, Win::ToLowerCase(sAction), QM::PluginKit::EMatchCase::Lower,
                                          QM::PluginKit::ECaretAt::LineEnd, QM::PluginKit::EDeclaredName::Exactly)
               ? 1
               : 0;
}

int CTortelCorrespondingFileHandler::GoToView(QM::PluginKit::SMvcContext& context)
{
    const std::wstring sProject = OpenProjectFolder(m_pApp);
    if (sProject.empty() || !context.caret)
        return 0;
    const std::shared_ptr<QM::SyntaxParser::IParserComponent> pParser = TortelParserOf(m_pApp);
    QM::SyntaxParser::ISynxDocumentManager* pDocuments = pParser->GetSynxDocManager();
    const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pSynx =
        pDocuments ? pDocuments->GetDocument(context.pDocument) : nullptr;
    QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = pSynx ? pSynx->GetStructuresKeeper() : nullptr;
    QM::SyntaxParser::CDefRegions* pRegions = pParser->GetDefRegions();
    if (!pKeeper || !pRegions || !pRegions->m_pPhp || pKeeper->GetLanguageAt(context.caret->x, context.caret->y) != L"PHP")
        return 0;
    // The innermost function around the caret is the action, the class around its method the
    // controller.
    const auto& aChain = context.EnclosingMembers();
    std::size_t n = aChain.size();
    while (n > 0 && aChain[n - 1].m_pRegion != pRegions->m_pPhp->m_pFunction->m_pName)
        --n;
    if (n == 0)
        return 0;
    const std::wstring sAction = context.InnermostFunctionName();
    --n;
    while (n > 0 && aChain[n - 1].m_pRegion != pRegions->m_pPhp->m_pClass->m_pName)
        --n;
    if (n == 0 || sAction.empty())
        return 0;
    const std::wstring& sClass = aChain[n - 1].m_sName;
    const std::size_t kSuffix = 10;
    if (sClass.size() <= kSuffix || sClass.find(L"Controller") != sClass.size() - kSuffix)
        return 0;
    const std::optional<std::wstring> view =
        QM::PluginKit::ResolveNoCase(sProject + L"app/View/" + sClass.substr(0, sClass.size() - kSuffix) + L"/" + sAction + L".ctp");
    return view && m_pNavigator->OpenFile(*view) ? 1 : 0;
}
