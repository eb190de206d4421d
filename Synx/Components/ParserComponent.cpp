#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/Todo/TodoManager.h"
#include "Synx/Components/FileBrowser/FileBrowserCtrl.h"

#include "Synx/Components/AutoComplete/ACCommand.h"
#include "Synx/Components/AutoComplete/ACItemFactory.h"
#include "Synx/Components/AutoComplete/TTFunctionHelpHandler.h"
#include "Synx/Components/Comment/CommentCommands.h"
#include "Synx/Components/Menus/ParserCommands.h"
#include "Synx/Components/Menus/SymbolSearch.h"
#include "Synx/Components/ParserComponent/ResolveAmbiguityDlg/ResolveAmbiguityDlg.h"
#include "Synx/Components/ObjectInterpreter.h"
#include "Synx/Parser/Cacher.h"
#include "Win/Gui/MessageBox.h"
#include "Lib/helpers/PathHelpers.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IColorSettings.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IFileType.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ISemanticCodeFormater.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/SynRegion.h"
#include "Logger/Logger.h"
#include "Synx/Components/Cf/FormatCmd.h"
#include "Synx/Components/ChangeHighlightCmd.h"
#include "Synx/Components/CodeToolTips/CodeSemanticToolTipManager.h"
#include "Synx/Components/CodeToolTips/CssCompatibilityTTHandler.h"
#include "Synx/Components/GoToDefinition/GoToCorrespondingFile.h"
#include "Synx/Components/MembersGetter/PhpMembersGetter.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"
#include "Synx/Components/ParserFile/FileType.h"
#include "Synx/Components/SynxDocument/Factories/SynxDocumentManager.h"
#include "Win/Gui/Image.h"
#include "Kit/MDIFrameWnd.h"

#include <boost/bind/bind.hpp>

#include <functional>
#include <map>

namespace QM::SyntaxParser
{

namespace
{

// The library's picture strips: file-type icons and region images.
constexpr Win::UINT kFileTypeImages = 10;
constexpr Win::UINT kRegionImages = 11;

// Colour variables carry both channels.
constexpr int kColorChannels = 3;

// The menus' command strip and its pictures.
constexpr Win::UINT IDB_SYNX_RES = 2010;
constexpr int kAutocompleteImage = 0;
constexpr int kParameterInfoImage = 1;
constexpr int kGoToDefinitionImage = 2;

// The colour page of each language that has one.
std::wstring ColorPageOf(const std::wstring& sLanguage)
{
    static const std::map<std::wstring, std::wstring> pages = {
        {L"XML", L"XML"}, {L"PHP", L"PHP"}, {L"JS", L"Java Script"}, {L"CSS", L"CSS"}};
    const auto it = pages.find(sLanguage);
    return it == pages.end() ? std::wstring() : it->second;
}

// The path (or title) of the active view's document; empty when there is none.
std::wstring ActiveViewDocumentPath(QM::SDK::IApplication* pApplication)
{
    try
    {
        QM::SDK::IView* pView = pApplication->GetActiveView();
        QM::SDK::IDocument* pDocument = pView ? pView->GetDocument() : nullptr;
        if (!pDocument)
            return {};
        const std::wstring sPath = pDocument->GetPathName();
        return sPath.empty() ? pDocument->GetTitle() : sPath;
    }
    catch (...)
    {
        return {};
    }
}

Win::CWnd* FrameWindowOf(QM::SDK::IApplication* pApplication)
{
    try
    {
        QM::SDK::IMainFrame* pFrame = pApplication ? pApplication->GetMainFrame() : nullptr;
        return QM::Base::IsAlive(pFrame) ? pFrame->GetFrameWnd() : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        return nullptr;
    }
}

} // namespace

CParserComponent::CParserComponent()
    : m_pOwnManager(std::make_shared<CSynxDocumentManager>(this)), m_pSynxDocManager(m_pOwnManager),
      m_pFormatter(std::make_unique<ISemanticCodeFormater>()),
      m_pFileBrowser(std::make_unique<CFileBrowserCtrl>(&m_defRegions))
{
    SetIconsForDefRegions();
    m_pTodoManager = std::make_unique<CTodoManager>(this);
    CPhpCodeStructure* pCodeStructure = m_phpComponents.GetCodeStructure();
    m_pFuncTypes = std::make_unique<CPhpFuncTypesKeeper>(&m_defRegions, pCodeStructure);
    m_pFuncTypes->Connect(m_pSynxDocManager.get());
    pCodeStructure->SetFunctionTypesRecorder(
        [this](const CCodeStructureTree<CPhpMember>& tree) { m_pFuncTypes->RecordGlobalFunctions(tree); });
}

CParserComponent::~CParserComponent()
{
    // Background passes read the region definitions this component owns.
    CCacher::StopAllWorkers();
    m_phpComponents.GetCodeStructure()->SetFunctionTypesRecorder({});
}

IACItemFactory* CParserComponent::GetACItemFactory()
{
    // Made at the first completion list, not at start: it loads a font and two icon strips that
    // nothing on the first screen shows.
    if (!m_pACItemFactory && m_pApplication)
        m_pACItemFactory = std::make_unique<CACItemFactory>(m_pApplication, &m_defRegions);
    return m_pACItemFactory.get();
}

IObjectInterpreter* CParserComponent::GetInterpreter()
{
    return m_pInterpreter.get();
}

void CParserComponent::InitComponent(QM::SDK::IApplication* pApplication)
{
    QM_CHECK_ALIVE(pApplication);
    m_pApplication = pApplication;
    m_baseParserConstructor.SetApplication(pApplication);
    m_preparseManager.SetApplication(pApplication);

    if (QM::SDK::IASManager* pPrefs = pApplication->GetASManager())
    {
        const QM::SDK::SPrefColor invalidCode{QM::SDK::PrefColorBackTransparent, Win::RGB(164, 160, 160),
                                              Win::RGB(255, 0, 0)};
        pPrefs->AddColorVariable(L"Invalid code", L"Editor", invalidCode, kColorChannels);
        // Only the default: a colour the user stored stays current.
        if (QM::SDK::IPreferenceVariable* pVar = pPrefs->GetVariable(L"Editor:Invalid code"))
            pVar->SetColor(invalidCode, true);
    }
    CompletePreferences(pApplication);
    InitClassView();
    m_pInterpreter = std::make_unique<CObjectInterpreter>(
        // The running program's folder, as for the keyword files (a host's own answer may name
        // another place in tools and tests).
        ::GetModuleFolder() + L"Data/",
        [](const std::wstring& sMessage) { Win::MessageBox(nullptr, sMessage, {}, Win::MB_OK); });
    pApplication->sigDocumentOpened.connect(
        boost::bind(&CParserComponent::OnOpenDoc, this, boost::placeholders::_1, boost::placeholders::_2));
    InitFileTypes();
    if (m_pSynxDocManager == m_pOwnManager)
        m_pOwnManager->Init(pApplication);
    m_parserModeResolver.RegisterFileTypes(m_aFileTypes, this);
    m_pFileBrowser->Init(pApplication, this);
    // The editor's library is loaded before this one; a host without it (a tool) has no edit views,
    // and its storage's lookup would raise for the missing name.
    for (const auto& pComponent : pApplication->GetComponents(L"IEditor"))
        if (auto pEditor = std::dynamic_pointer_cast<QM::Editor::IEditor>(pComponent))
        {
            pEditor->sigFillEditorCtxMenu.connect(
                boost::bind(&CParserComponent::OnFillEditorCtxMenu, this, boost::placeholders::_1));
            break;
        }
    // The frame exists (not yet as a window) and fills its menus after every component is
    // initialised. A host without a frame (a tool, a test) has no menus to fill.
    try
    {
        QM::SDK::IMainFrame* pFrame = pApplication->GetMainFrame();
        pFrame->sigFillDSMenu.connect(boost::bind(&CParserComponent::OnFillDSMenu, this, boost::placeholders::_1));
        pFrame->sigMainFrameCreated.connect(
            boost::bind(&CParserComponent::OnMainFrameCreated, this, boost::placeholders::_1));
        pFrame->sigFillMainFrameAmplaMenu.connect(
            boost::bind(&CParserComponent::OnFillMainFrameAmplaMenu, this, boost::placeholders::_1));
        pFrame->sigMainFrameLoaded.connect(
            boost::bind(&CParserComponent::RegisterGoToDefinitionCmd, this, boost::placeholders::_1));
    }
    catch (const QM::Base::CAccessViolation&)
    {
    }
    OnColorsChange();
}

void CParserComponent::SetSynxDocManager(std::shared_ptr<ISynxDocumentManager> pManager)
{
    m_pSynxDocManager = std::move(pManager);
    m_pTodoManager->Connect(m_pSynxDocManager.get());
    m_pFuncTypes->Connect(m_pSynxDocManager.get());
    // Before InitComponent the resolver connects itself when the file types are registered.
    if (m_pApplication)
        m_parserModeResolver.Connect(m_pSynxDocManager.get());
}

void CParserComponent::OnFillDSMenu(QM::SDK::IMenu* pMenu)
{
    QM_CHECK_ALIVE(pMenu);
    FillParsingModeMenu(pMenu->GetItem({L"&View"}), m_pApplication);
    // The frame fills this menu once, so one completion command watches every text view of the run.
    boost::shared_ptr<QM::SDK::IMenuItem> pEdit =
        pMenu->GetItem({})->AddSubMenu(new QM::SDK::CEmptyCmd(L"&Edit"), 1);
    // The comment commands head the menu, whoever filled it before.
    pEdit->AddCommand(new CCommentLinesCommand(m_pApplication), 0, 0);
    pEdit->AddCommand(new CUnCommentLinesCommand(m_pApplication), 1, 0);
    pEdit->AddCommand(new CByLineCommentLinesCommand(m_pApplication), 2, 0);
    pEdit->AddSeparator(3);
    boost::shared_ptr<QM::SDK::IMenuItem> pIntellisense =
        pEdit->AddSubMenu(new QM::SDK::CEmptyCmd(L"Intellisense"), -1);
    pIntellisense->AddCommand(new CACCommand(m_pApplication, CommandImage(kAutocompleteImage)), -1, 0);
    m_pParameterInfoCmd = new CToolTipHelpCmd(m_pApplication, CommandImage(kParameterInfoImage));
    pIntellisense->AddCommand(m_pParameterInfoCmd, -1, 0);
    if (QM::SDK::ICommand* pCmd = CreateGoToDefinitionCmd(CommandImage(kGoToDefinitionImage)))
        pEdit->AddCommand(pCmd, -1, 0);
    if (QM::SDK::ICommand* pCmd = CreateGoToCorrespondingFileCmd())
        pEdit->AddCommand(pCmd, -1, 0);
}

void CParserComponent::OnFillEditorCtxMenu(QM::SDK::IContextMenu* pMenu)
{
    // A command of its own for each menu: the menu owns what it holds.
    if (QM::SDK::ICommand* pCmd = CreateGoToDefinitionCmd(CommandImage(kGoToDefinitionImage)))
        pMenu->GetItem({})->AddCommand(pCmd, -1, 0);
}

Win::HICON CParserComponent::CommandImage(int nImage)
{
    if (!m_pCommandImages)
    {
        m_pCommandImages = std::make_unique<Win::CImageList>();
        if (m_pCommandImages->Create(IDB_SYNX_RES, 16, 4, Win::RGB(255, 255, 255)))
            for (int i = 0; i < m_pCommandImages->GetImageCount(); ++i)
                m_aCommandIcons.push_back(m_pCommandImages->ExtractIcon(i));
    }
    return nImage < int(m_aCommandIcons.size()) ? m_aCommandIcons[std::size_t(nImage)] : nullptr;
}

void CParserComponent::OnMainFrameCreated(QM::SDK::IMainFrame* pFrame)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pFrame), 98, "ParserComponent");
    // The CSS definitions are read at the first idle moment after the frame shows: both
    // style-sheet handlers ask for them at each query.
    const FCssDefinitions fnDefinitions = [this]() -> const CCSSAttributesLoader* {
        auto* pCode = dynamic_cast<CPhpCodeStructure*>(GetCodeStructure());
        CPhpMembersGetter* pGetter = pCode ? pCode->GetMembersGetter() : nullptr;
        return pGetter ? pGetter->GetCSSAttributesLoader() : nullptr;
    };
    // In this order. The format settings page may come this late: the preferences dialog builds
    // its page tree only once every component has seen the frame.
    const std::pair<const wchar_t*, std::function<void()>> aSteps[] = {
        {L"bars",
         [&]
         {
             QM::SDK::IDocBarManager* pBars = pFrame->GetDocBarManager();
             AddFileBrowserBar(pBars);
             AddClassViewBar(pBars);
         }},
        {L"PHP components", [&] { m_phpComponents.OnMainFrameCreated(m_pApplication); }},
        // The frame's tooltip manager holds the tooltip handlers from here on.
        {L"function help", [&] { CTTFunctionHelpHandler::Register(m_pApplication, pFrame); }},
        {L"CSS compatibility tooltip",
         [&]
         {
             CCssCompatibilityTTHandler::Register(m_pApplication, pFrame->GetToolTipManager(), fnDefinitions,
                                                  &m_defRegions);
         }},
        {L"CSS completion tooltip",
         [&]
         {
             m_pCssAcTTHandler =
                 std::make_unique<CCssCompatibilityACTTHandler>(m_pApplication, fnDefinitions, &m_defRegions);
         }},
        // The HTML toolbar comes before the TODO bar.
        {L"HTML toolbar", [&] { m_htmlToolbars.Init(m_pApplication, pFrame); }},
        {L"TODO manager", [&] { m_pTodoManager->OnMainFrameCreated(m_pApplication); }},
        {L"format settings", [&] { m_cfOptions.Init(m_pApplication, GetSemanticCodeFormater()); }},
        {L"code formatter", [&] { InitSemanticCodeFormater(); }},
        {L"code tooltips", [&] { CCodeSemanticToolTipManager::Register(m_pApplication, pFrame); }},
    };
    for (const auto& [szName, fnStep] : aSteps)
    {
        m_aMainFrameSteps.emplace_back(szName);
        fnStep();
    }
}

void CParserComponent::OnFillMainFrameAmplaMenu(QM::SDK::IMenu* pMenu)
{
    FillCodeFormatMenu(pMenu, m_pApplication, GetSemanticCodeFormater());
    boost::shared_ptr<QM::SDK::IMenuItem> pTools = pMenu->GetItem({})->AddSubMenu(new QM::SDK::CEmptyCmd(L"&Tools"), -1);
    pTools->AddSubMenu(new QM::SDK::CEmptyCmd(L"SCSS"), -1)->AddCommand(new CSCSSGotoSiteCmd(m_pApplication), -1, 0);
    pTools->AddSubMenu(new QM::SDK::CEmptyCmd(L"LESS"), -1)->AddCommand(new CLESSGotoSiteCmd(m_pApplication), -1, 0);
    // Plug-ins put their entries here when they fill their menus.
    pMenu->GetItem({L"&View"})->AddSubMenu(new QM::SDK::CEmptyCmd(L"Autocomplete for ..."), 0);
}

void CParserComponent::InitSemanticCodeFormater()
{
    m_pFormatter->Initialise(m_pApplication, m_pSynxDocManager.get(), &m_cfOptions, &m_defRegions);
}

void CParserComponent::CompletePreferences(QM::SDK::IApplication* pApplication)
{
    QM_CHECK_ALIVE(pApplication);
    QM::SDK::IASManager* pPrefs = pApplication->GetASManager();
    if (!pPrefs)
        return;
    // Regions that share a page and colour name share one variable: the manager hands back the
    // one made for the first of them, whose colour is then its default.
    for (ISynRegion* pRegion : m_defRegions.GetRegions())
    {
        const std::wstring sPage = ColorPageOf(pRegion->GetLanguage());
        if (sPage.empty())
            continue;
        QM::SDK::IPreferenceVariable* pVar =
            pPrefs->AddColorVariable(pRegion->GetName(), sPage, pRegion->GetColor(), kColorChannels);
        if (pVar)
            m_aColorVariables.emplace_back(pRegion, pVar);
    }
    // The colours page shows each language's sample text in its colours; XML and HTML share one group.
    if (QM::SDK::IColorSettings* pColors = pPrefs->GetColorSettings())
    {
        const std::wstring sData = pApplication->GetProgramFolder() + L"Data/";
        pColors->SetPreviewSample(L"XML", sData + L"cp_xml.xml");
        pColors->SetGroupCaption(L"XML", L"XML/HTML");
        pColors->SetPreviewSample(L"CSS", sData + L"cp_css.xml");
        pColors->SetPreviewSample(L"Java Script", sData + L"cp_js.xml");
        pColors->SetPreviewSample(L"PHP", sData + L"cp_php.xml");
    }
    m_pFontManager = std::make_unique<CRegionsFontManager>(pApplication);
    m_pFontManager->RegisterFontVariables(m_defRegions.GetRegions());
    // After the handlers of lower groups, so that what they changed is seen.
    pPrefs->m_sigApplied.connect(99, boost::bind(&CParserComponent::OnColorsChange, this));
}

void CParserComponent::OnColorsChange()
{
    for (const auto& [pRegion, pVar] : m_aColorVariables)
    {
        const QM::SDK::SPrefColor color = pVar->GetColor();
        if (auto* pSynRegion = dynamic_cast<CSynRegion*>(pRegion))
            pSynRegion->SetColor(color.m_dwFlags, color.m_crBack, color.m_crFore);
    }
    if (m_pFontManager)
        m_pFontManager->ApplyFontVariables();
    sigColorsChanged();
}

void CParserComponent::InitFileTypes()
{
    QM_CHECK_ALIVE(m_pApplication);
    QM::SDK::IDocManager* pDocManager = m_pApplication->GetDocManager();
    if (!pDocManager)
        return;
    // In this order: the host asks them in registration order, and plug-ins' types come after.
    CFileType* aTypes[] = {new CXmlFileType,        new CXslFileType,        new CHtmlFileType(this),
                           new CPhpFileType(this),  new CJSFileType(this),   new CCSSFileType(this),
                           new CSCSSFileType(this), new CLESSFileType(this), new CTextFileType};
    // The icons stay with the types; the list only lends them.
    Win::CImageList images;
    const bool bImages = images.Create(kFileTypeImages, 16, 0, Win::RGB(255, 0, 0));
    for (CFileType* pType : aTypes)
    {
        if (bImages)
            pType->SetIcon(images.ExtractIcon(pType->GetIconIndex()));
        pDocManager->AddFileType(pType);
        m_aFileTypes.push_back(pType);
    }
}

void CParserComponent::SetIconsForDefRegions()
{
    Win::CImageList images;
    if (!images.Create(kRegionImages, 16, 0, Win::RGB(255, 255, 255)))
        return;
    const CDefRegions& r = m_defRegions;
    const std::pair<ISynRegion*, int> aTable[] = {
        {r.m_pXml->m_pElement->m_pAttribute->m_pValue, 1},
        {r.m_pXml->m_pElement->m_pAttribute->m_pLinkValue, 17},
        {r.m_pXml->m_pElement->m_pName, 0},
        {r.m_pXml->m_pElement->m_pAttrName, 1},
        {r.m_pXml->m_pTag->m_pName, 9},
        {r.m_pXml->m_pSpecialSymbol, 20},
        {r.m_pPhp->m_pInterface->m_pName, 15},
        {r.m_pPhp->m_pFunction->m_pName, 10},
        {r.m_pPhp->m_pClass->m_pName, 13},
        {r.m_pPhp->m_pVar->m_pName, 11},
        {r.m_pPhp->m_pBase->m_pKeyword, 6},
        {r.m_pPhp->m_pBase->m_pInclude, 17},
        {r.m_pPhp->m_pGlobal->m_pBlock, 14},
        {r.m_pPhp->m_pGlobal->m_pVarName, 12},
        {r.m_pPhp->m_pGlobal->m_pFuncName, 5},
        {r.m_pJs->m_pFunction->m_pName, 10},
        {r.m_pJs->m_pFunction->m_pName2, 13},
        {r.m_pJs->m_pVar->m_pName, 11},
        {r.m_pJs->m_pBase->m_a[1], 6},
        {r.m_pCss->m_pSelector->m_a[0], 6},
        {r.m_pCss->m_pSelector->m_a[5], 19},
        {r.m_pCss->m_pSelector->m_a[4], 19},
        {r.m_pCss->m_pSelector->m_a[2], 19},
        {r.m_pCss->m_pSelector->m_a[6], 19},
        {r.m_pCss->m_pSelector->m_a[1], 19},
        {r.m_pCss->m_pBody->m_pParamName, 1},
        {r.m_pCss->m_pBody->m_pParamValue, 2},
        {r.m_pCss->m_pBase->m_a[15], 17},
        {r.m_pCss->m_pScss->m_pVariable, 11},
        {r.m_pCss->m_pScss->m_pFunction, 10},
        {r.m_pCss->m_pScss->m_pMixin, 19},
    };
    // The icons live as long as the process; the regions do not own them.
    for (const auto& [pRegion, nImage] : aTable)
        if (auto* pSynRegion = dynamic_cast<CSynRegion*>(pRegion))
            pSynRegion->SetIcon(images.ExtractIcon(nImage));
}

void CParserComponent::OnOpenDoc(QM::SDK::IDocument* pDocument, int)
{
    if (!QM::Base::IsAlive(pDocument))
        return;
    pDocument->sigDestroying.connect(
        boost::bind(&CParserComponent::OnCloseDoc, this, boost::placeholders::_1));
}

void CParserComponent::OnCloseDoc(QM::SDK::IDocument* pDocument)
{
    // The closed file leaves the code structure unless the project holds it.
    if (QM::Base::IsAlive(pDocument))
        m_phpComponents.GetCodeStructure()->OnDocumentClosed(pDocument->GetPathName());
}

void CParserComponent::GoToSymbol(const std::wstring& sName, ISynRegion* pKind)
{
    const std::wstring sCurrent = ActiveViewDocumentPath(m_pApplication);
    std::vector<SSymbolData> aFound = FindSymbols(*m_phpComponents.GetCodeStructure()->GetPhpTree(), sName, pKind);
    CResolveAmbiguityDlg(m_pApplication, &aFound, sName, sCurrent, FrameWindowOf(m_pApplication));
}

QM::SDK::ICommand* CParserComponent::CreateGoToCorrespondingFileCmd()
{
    return new CGoToCorrespondingFile(m_pApplication, this);
}

} // namespace QM::SyntaxParser
