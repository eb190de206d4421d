#include "Plugins/Strata/Components/StrataFileNavigator.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Plugins/Strata/Components/StrataDocManager.h"
#include "Win/CharType.h"

namespace Strata
{

namespace
{

using QM::PluginKit::SMvcContext;

std::shared_ptr<QM::SyntaxParser::IParserComponent> ParserOf(QM::SDK::IApplication* pApp)
{
    return std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
}

// The innermost node of the function kind around the caret, and the node just outside it; -1
// when there is none.
int InnermostFunction(QM::SDK::IApplication* pApp, SMvcContext& context)
{
    auto pParser = ParserOf(pApp);
    QM::SyntaxParser::CDefRegions* pRegions = pParser ? pParser->GetDefRegions() : nullptr;
    if (!pRegions)
        return -1;
    const auto& aChain = context.EnclosingMembers();
    for (int i = int(aChain.size()) - 1; i >= 0; --i)
        if (aChain[std::size_t(i)].m_pRegion == pRegions->m_pPhp->m_pFunction->m_pName)
            return i;
    return -1;
}

bool EndsWith(const std::wstring& s, const std::wstring& sEnd)
{
    return s.size() >= sEnd.size() && s.compare(s.size() - sEnd.size(), sEnd.size(), sEnd) == 0;
}

// The last component of a path ("/" separated) and the path before it; false without a "/".
bool CutLast(std::wstring& sPath, std::wstring& sLast)
{
    const std::size_t n = sPath.rfind(L'/');
    if (n == std::wstring::npos)
        return false;
    sLast = sPath.substr(n + 1);
    sPath.resize(n);
    return true;
}

// The part of the real path before the text found in its lower-cased copy (lower-casing keeps
// the length of every name these layouts use; otherwise the lower-cased part is taken).
std::wstring RealPrefix(const SMvcContext& context, std::size_t nLength)
{
    return context.sSlashPath.size() == context.sLowerPath.size() ? context.sSlashPath.substr(0, nLength)
                                                                  : context.sLowerPath.substr(0, nLength);
}

} // namespace

void CStrataFileNavigator::Init(QM::SDK::IApplication* pApp)
{
    m_pNavigator = std::make_unique<QM::PluginKit::CMvcNavigator>(pApp, L"Strata Plugin");
    auto pParser = ParserOf(pApp);
    if (!pParser)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    m_pNavigator->Connect(pParser.get(), {[this](SMvcContext& context) { return GoToCorrespondingFile(context); }});
}

void CStrataFileNavigator::Disconnect()
{
    if (m_pNavigator)
        m_pNavigator->Disconnect();
}

int CStrataFileNavigator::GoToCorrespondingFile(SMvcContext& context)
{
    return GetStrataProjectKind() == 1 ? NavigateLegacyLayout(context) : NavigateNewLayout(context);
}

int CStrataFileNavigator::NavigateLegacyLayout(SMvcContext& context)
{
    const std::wstring& sLower = context.sLowerPath;
    const std::size_t nActions = sLower.find(L"/actions/actions.class.php");
    if (nActions != std::wstring::npos)
        return GoToTemplateFromAction(context, RealPrefix(context, nActions) + L"/templates/");
    if (sLower.find(L"/templates/") == std::wstring::npos)
        return 0;
    const std::wstring sFile = sLower.substr(sLower.rfind(L'/') + 1);
    const std::size_t nSuccess = sFile.find(L"success.php");
    if (nSuccess == std::wstring::npos)
        return 0;
    return GoToActionFromTemplate(context, sFile.substr(0, nSuccess));
}

int CStrataFileNavigator::GoToTemplateFromAction(SMvcContext& context, const std::wstring& sTemplateFolder)
{
    if (!context.caret)
        return 0;
    const int nFunction = InnermostFunction(m_pNavigator->GetApplication(), context);
    if (nFunction < 0)
        return 0;
    const std::wstring sName = Win::ToLowerCase(context.EnclosingMembers()[std::size_t(nFunction)].m_sName);
    if (sName.size() < 7)
        return 0;
    const std::optional<std::wstring> found = QM::PluginKit::ResolveNoCase(sTemplateFolder + sName.substr(7) + L"Success.php");
    return found && m_pNavigator->OpenFile(*found) ? 1 : 0;
}

int CStrataFileNavigator::GoToActionFromTemplate(SMvcContext& context, const std::wstring& sAction)
{
    const std::size_t nTemplates = context.sSlashPath.find(L"/templates/");
    if (nTemplates == std::wstring::npos)
        return 0;
    const std::optional<std::wstring> found =
        QM::PluginKit::ResolveNoCase(context.sSlashPath.substr(0, nTemplates) + L"/actions/actions.class.php");
    if (!found)
        return 0;
    return m_pNavigator->OpenAtFirstMatch(*found, L"execute" + sAction, QM::PluginKit::EMatchCase::Lower,
                                          QM::PluginKit::ECaretAt::LineStart)
               ? 1
               : 0;
}

int CStrataFileNavigator::NavigateNewLayout(SMvcContext& context)
{
    const std::wstring& sLower = context.sLowerPath;
    for (const wchar_t* szView : {L".html.twig", L".html.php", L".css.twig"})
        if (sLower.find(szView) != std::wstring::npos)
            return GoToControllerFromView(context);
    if (sLower.find(L"controller.php") != std::wstring::npos)
        return GoToViewFromController(context);
    return 0;
}

int CStrataFileNavigator::GoToViewFromController(SMvcContext& context)
{
    if (!context.caret)
        return 0;
    const int nFunction = InnermostFunction(m_pNavigator->GetApplication(), context);
    if (nFunction < 1)
        return 0;
    const auto& aChain = context.EnclosingMembers();
    const std::wstring sMethod = Win::ToLowerCase(aChain[std::size_t(nFunction)].m_sName);
    if (sMethod.size() <= 6 || !EndsWith(sMethod, L"action"))
        return 0;
    const std::wstring sAction = sMethod.substr(0, sMethod.size() - 6);
    const auto& outer = aChain[std::size_t(nFunction) - 1];
    auto pParser = ParserOf(m_pNavigator->GetApplication());
    QM::SyntaxParser::CDefRegions* pRegions = pParser ? pParser->GetDefRegions() : nullptr;
    if (!pRegions || outer.m_pRegion != pRegions->m_pPhp->m_pClass->m_pName)
        return 0;
    const std::wstring& sClass = outer.m_sName;
    if (sClass.size() <= 10 || !EndsWith(sClass, L"Controller"))
        return 0;
    for (const std::wstring& sCandidate :
         BuildViewCandidates(context.sSlashPath, sClass.substr(0, sClass.size() - 10), sAction))
        if (const std::optional<std::wstring> found = QM::PluginKit::ResolveNoCase(sCandidate))
            return m_pNavigator->OpenFile(*found) ? 1 : 0;
    return 0;
}

int CStrataFileNavigator::GoToControllerFromView(SMvcContext& context)
{
    const SStrataViewPath view = ParseViewPath(context.sSlashPath);
    if (view.sAction.empty() || view.sController.empty())
        return 0;
    const std::wstring sMethod = view.sAction + L"Action";
    const std::wstring sClass = view.sController + L"Controller";
    if (m_pNavigator->OpenClassMethod(sClass, sMethod))
        return 1;
    const std::wstring& sPath = context.sSlashPath;
    if (!view.sBundle.empty() && !view.sVendor.empty())
    {
        const std::size_t nApp = sPath.find(L"/app/Resources");
        if (nApp == std::wstring::npos)
            return 0;
        return OpenFileAtFunction(sPath.substr(0, nApp) + L"/src/" + view.sVendor + L"/" + view.sBundle +
                                      L"/Controller/" + sClass + L".php",
                                  sMethod);
    }
    const std::size_t nViews = sPath.find(L"Resources/views/");
    if (nViews == std::wstring::npos)
        return 0;
    return OpenFileAtFunction(sPath.substr(0, nViews) + L"Controller/" + sClass + L".php", sMethod);
}

int CStrataFileNavigator::OpenFileAtFunction(const std::wstring& sFile, const std::wstring& sFunction)
{
    const std::optional<std::wstring> found = QM::PluginKit::ResolveNoCase(sFile);
    if (!found)
        return 0;
    return m_pNavigator->OpenAtFirstMatch(*found, sFunction, QM::PluginKit::EMatchCase::Exact,
                                          QM::PluginKit::ECaretAt::LineStart)
               ? 1
               : 0;
}

std::vector<std::wstring> BuildViewCandidates(const std::wstring& sControllerPath, const std::wstring& sController,
                                              const std::wstring& sAction)
{
    const std::size_t nController = sControllerPath.find(L"/Controller/");
    if (nController == std::wstring::npos)
        return {};
    std::wstring sBundlePath = sControllerPath.substr(0, nController);
    std::wstring sRest = sBundlePath;
    std::wstring sBundle, sVendor;
    CutLast(sRest, sBundle);
    CutLast(sRest, sVendor);
    const std::size_t nSrc = sControllerPath.find(L"/src/");
    const std::wstring sRoot = nSrc == std::wstring::npos ? sControllerPath : sControllerPath.substr(0, nSrc);
    const std::wstring sOverride =
        sRoot + L"/app/Resources/" + sVendor + sBundle + L"/views/" + sController + L"/" + sAction;
    const std::wstring sOwn = sBundlePath + L"/Resources/views/" + sController + L"/" + sAction;
    std::vector<std::wstring> aCandidates;
    for (const std::wstring* pBase : {&sOverride, &sOwn})
        for (const wchar_t* szEnd : {L".html.twig", L".html.php", L".css.twig"})
            aCandidates.push_back(*pBase + szEnd);
    return aCandidates;
}

SStrataViewPath ParseViewPath(const std::wstring& sPathIn)
{
    SStrataViewPath view;
    std::wstring sPath = sPathIn;
    std::wstring sFile;
    if (!CutLast(sPath, sFile))
        return view;
    const std::size_t nDot = sFile.find(L'.');
    if (nDot == std::wstring::npos)
        return view;
    view.sAction = sFile.substr(0, nDot);
    if (!CutLast(sPath, view.sController))
        return view;
    std::wstring sViews, sFolder;
    if (!CutLast(sPath, sViews) || !CutLast(sPath, sFolder))
        return view;
    if (sFolder == L"Resources" || sFolder.size() <= 1)
        return view;
    std::size_t i = 1;
    while (i < sFolder.size() && !IsUpperChar(sFolder[i]))
        ++i;
    if (i > 1 && i < sFolder.size())
    {
        view.sVendor = sFolder.substr(0, i);
        view.sBundle = sFolder.substr(i);
    }
    return view;
}

bool IsUpperChar(wchar_t ch)
{
    return Win::ToUpperChar(ch) == ch;
}

} // namespace Strata
