#include "Plugins/MySQL/MySQLComponent.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocTemplate.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/ITemplateManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IToolBar.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IColorSettings.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/SynRegion.h"
#include "Logger/Logger.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLQuerySemanticParser.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLSemanticACHandler.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLSynxDocFactory.h"
#include "Plugins/MySQL/SQLBaseView.h"
#include "Plugins/MySQL/SQLProjectConnectionManager.h"
#include "Plugins/MySQL/SQLTablesDataGetter.h"
#include "Plugins/MySQL/SQLTableDocument.h"
#include "Plugins/MySQL/ToolbarButtoms.h"
#include "Plugins/MySQL/TreeCommands.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Gui/Wnd.h"

namespace DbDesk
{

namespace
{

const wchar_t kModule[] = L"MySQL";
constexpr Win::UINT kPluginBitmap = 11045;
constexpr Win::COLORREF kWhite = 0x00FFFFFF;
constexpr Win::COLORREF kBlack = 0x00000000;
constexpr Win::COLORREF kOrange = 0x004080FF; // RGB(255, 128, 64)

// The command images by index: bitmap resource and mask colour ("IDB_ADDCONNECT" ... "IDB_SQLFILE").
struct SImage
{
    Win::UINT nBitmap;
    Win::COLORREF crMask;
};
const SImage kImages[] = {
    {11001, kWhite}, {11002, kWhite}, {11003, kWhite}, {11004, kWhite}, {11005, kBlack},
    {11006, kBlack}, {11007, kBlack}, {11008, kBlack}, {11009, kOrange}, {11010, kOrange},
    {11011, kWhite}, {11012, kWhite}, {11013, kWhite},
};

} // namespace

namespace
{

// The colour page of the SQL regions, and the channels their colours have (fore and back).
const wchar_t kSqlPage[] = L"SQL";
constexpr int kColorChannels = 3;

std::shared_ptr<QM::SyntaxParser::IParserComponent> ParserComponentOf(QM::SDK::IApplication* pApplication)
{
    try
    {
        return std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
            pApplication->GetComponent(L"IParserComponent"));
    }
    catch (const QM::Base::CException&)
    {
        return nullptr;
    }
}

} // namespace

CMySQLComponent::CMySQLComponent() : m_pRegions(std::make_unique<CSQLRegionKeeper>()) {}

CMySQLComponent::~CMySQLComponent()
{
    m_aLinks.clear();
    if (m_hIcon)
        Win::DestroyIcon(m_hIcon);
}

Win::HICON CMySQLComponent::GetIcon()
{
    // Made on first use: the library's pictures are registered while it loads, maybe after
    // this object was made.
    if (!m_hIcon && !m_pluginImages.IsCreated())
    {
        Win::CBitmap bitmap;
        if (m_pluginImages.Create(16, 16, Win::ILC_COLOR24 | Win::ILC_MASK, 1, 5) &&
            bitmap.LoadBitmap(kPluginBitmap, kModule) && m_pluginImages.Add(&bitmap, kWhite) >= 0)
            m_hIcon = m_pluginImages.ExtractIcon(0);
    }
    return m_hIcon;
}

void CMySQLComponent::InitPlugin(QM::SDK::IApplication* pApplication)
{
    // The library may stay loaded over a restart of the host in one process (the tests'): nothing
    // of the host before is kept.
    m_aLinks.clear();
    m_pBar = nullptr;
    m_pApplication = pApplication;
    // First in the plug-in's storage: other plug-ins find which tables and fields there are here.
    RemoveComponent(L"ISQLTablesDataGetterManager");
    auto pTables = std::make_shared<CSQLTablesDataGetter>(&m_viewCtrl, pApplication);
    AddComponent(pTables);
    // Second: framework plug-ins hand their project connection handlers to it in their second
    // pass. A host without a project manager gets the manager all the same (no project ever
    // opens there); the plug-in goes on.
    RemoveComponent(QM::DbDesk::kProjectDBConnectionManagerName);
    m_pProjectConnections = std::make_shared<CSQLProjectConnectionManager>(this);
    try
    {
        m_pProjectConnections->ConnectProjectSignals(pApplication);
    }
    catch (const QM::Base::CException& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, L"MySQL Plugin: no project connections: " + e.GetMessage());
    }
    AddComponent(m_pProjectConnections);
    m_pConnectionStore = std::make_unique<CSQLConnectionStore>();
    m_pConnectionStore->Init(pApplication, &m_viewCtrl);
    // Table documents: six empty strings, so that no open or new dialog offers the template.
    m_tableDocClass.m_sClassName = "CSQLTableDocument";
    m_tableDocClass.m_fnCreateDocument = [pApplication]() -> Win::CDocument* { return new CSQLTableDocument(pApplication); };
    m_tableViewClass.m_sClassName = "CSQLTableView";
    m_tableViewClass.m_fnCreateView = [this]() { return CSQLBaseView::CreateByClassName(m_tableViewClass.m_sClassName); };
    m_pDocTemplate = pApplication->CreateDocTemplate(L"\n\n\n\n\n\n", &m_tableDocClass, &m_tableViewClass);
    m_viewCtrl.SetTableTemplate(dynamic_cast<QM::SDK::IDocTemplate*>(m_pDocTemplate));
    m_aLinks.emplace_back(pApplication->sigChildFrameCreated.connect(
        [this](QM::SDK::IChildFrame* pFrame, QM::SDK::IDocument* pDocument) { OnChildFrameCreated(pFrame, pDocument); }));
    m_fileFrames.Clear();
    m_fileFrames.Init(pApplication, &m_viewCtrl);
    m_viewCtrl.SetQueryWindows(&m_fileFrames);
    m_aLinks.emplace_back(pApplication->sigChildFrameCreating.connect(
        [this](QM::SDK::IChildFrame* pFrame, QM::SDK::IDocument* pDocument) { OnDocumentFrameAttached(pFrame, pDocument); }));
    m_aLinks.emplace_back(pApplication->sigFileOpening.connect([this](std::wstring sPath) { OnBeforeDocumentOpen(std::move(sPath)); }));
    QM::SDK::IMainFrame* pFrame = nullptr;
    try
    {
        pFrame = pApplication->GetMainFrame();
    }
    catch (const std::exception&)
    {
        // A host without a main frame (a program run for one task) gets no bar.
    }
    if (pFrame)
    {
        m_aLinks.emplace_back(
            pFrame->sigMainFrameCreated.connect([this](QM::SDK::IMainFrame* p) { OnMainFrameCreated(p); }));
        m_aLinks.emplace_back(
            pFrame->sigFillCtxMenu.connect([this](QM::SDK::IContextMenuManager* p) { OnFillContextMenus(p); }));
        m_aLinks.emplace_back(
            pFrame->sigFillMainFrameAmplaMenu.connect([this](QM::SDK::IMenu* p) { OnFillMainFrameAmplaMenu(p); }));
    }
    LoadKeywordDefinitions(pTables.get());
    // The SQL language in the parser library: the hook on every parser document ready, and the
    // factory of SQL documents after the library's own. A host without the library (a program run
    // for one task) has no SQL documents, and nothing is said of it.
    m_aColorVars.clear();
    m_aFontVars.clear();
    if (auto pParsers = ParserComponentOf(pApplication))
    {
        if (QM::SyntaxParser::ISynxDocumentManager* pManager = pParsers->GetSynxDocManager())
        {
            m_aLinks.emplace_back(pManager->sigDocumentInitialized.connect(
                [this](std::shared_ptr<QM::SyntaxParser::ISynxDocument> p) { OnSynxDocumentReady(std::move(p)); }));
            pManager->AddFactory(std::make_shared<CSQLSynxDocFactory>(
                pApplication, m_pRegions.get(), &m_keys, &m_acItemFactory, pParsers->GetBaseParserConstructor()));
        }
    }
    if (!m_images.IsCreated())
    {
        m_images.Create(16, 16, Win::ILC_COLOR24 | Win::ILC_MASK, 1, 4);
        LoadImages();
    }
    GetIcon();
    RegisterFileType(pApplication);
    RegisterColors(pApplication);
}

void CMySQLComponent::RegisterFileType(QM::SDK::IApplication* pApplication)
{
    // A host started again in the same process has a document manager of its own; the one
    // that held the type before went with the host before.
    m_pSQLFileType.reset();
    if (QM::SDK::IDocManager* pDocuments = pApplication->GetDocManager())
    {
        m_pSQLFileType = std::make_unique<CSQLFileType>();
        pDocuments->AddFileType(m_pSQLFileType.get());
    }
    QM::SDK::IMainFrame* pFrame = nullptr;
    try
    {
        pFrame = pApplication->GetMainFrame();
    }
    catch (const std::exception&)
    {
        return;
    }
    if (QM::SDK::ITemplateManager* pTemplates = pFrame ? pFrame->GetTemplateManager() : nullptr)
        pTemplates->AddTemplate(L"SQL", std::wstring(), L"sql", std::wstring(), GetIcon());
}

void CMySQLComponent::LoadKeywordDefinitions(QM::DbDesk::ISQLTablesDataGetterManager* pTables)
{
    // Read when the first PHP or SQL document asks for them. A missing or broken file costs SQL
    // completion only: the plug-in goes on without it, and says so once.
    const std::wstring sFile = CSQLKeysHolder::FileIn(m_pApplication->GetProgramFolder());
    m_keys.Load(m_pApplication, &m_viewCtrl, pTables,
                [sFile](const QM::Base::CException& e)
                {
                    const std::wstring sText = L"Xml exception: " + e.GetMessage();
                    QM::Log::CMessageWriter(__FILE__, __LINE__, L"MySQL Plugin: " + sFile + L": " + sText);
                    // A box is the user-interface thread's to show.
                    if (Win::IsUIThread())
                        Win::MessageBox(nullptr, sText, L"MySQL Plugin", Win::MB_OK | Win::MB_ICONERROR);
                });
}

void CMySQLComponent::OnSynxDocumentReady(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument)
{
    // Plain texts and the documents of every other factory get nothing; SQL files have their own
    // factory.
    if (!pDocument || !pDocument->GetDocument())
        return;
    if (pDocument->GetFactoryName() != L"PHPSynxDocFactory")
        return;
    auto pParsers = ParserComponentOf(m_pApplication);
    if (!pParsers)
        return;
    // A document the parser library set up without its parser, reader or completion opens as it
    // is, without SQL in its strings.
    try
    {
        auto pQueries = std::make_shared<CSQLQuerySemanticParser>(pParsers->GetDefRegions(), m_pApplication);
        pQueries->AttachToParser(
            std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(pDocument->GetComponent(L"IParser")));
        pQueries->Init(std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(pDocument->GetComponent(L"IReader")),
                       m_keys.GetKeywords(), &m_viewCtrl);
        auto pCompletion =
            std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(pDocument->GetComponent(L"IACManager"));
        auto pHandler = std::make_shared<CSQLSemanticACHandler>(pDocument.get(), pQueries, &m_acItemFactory);
        pDocument->AddComponent(pQueries);
        if (pCompletion)
            pCompletion->AddHandler(pHandler);
    }
    catch (const QM::Base::CException& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, L"MySQL Plugin: no SQL completion in a PHP document: " + e.GetMessage());
    }
}

void CMySQLComponent::RegisterColors(QM::SDK::IApplication* pApplication)
{
    QM::SDK::IASManager* pPrefs = pApplication ? pApplication->GetASManager() : nullptr;
    if (!pPrefs)
        return;
    for (QM::SyntaxParser::ISynRegion* pRegion : m_pRegions->GetRegions())
    {
        // The manager hands the same variable to every region of one name.
        if (QM::SDK::IPreferenceVariable* pColor =
                pPrefs->AddColorVariable(pRegion->GetName(), kSqlPage, pRegion->GetColor(), kColorChannels))
            m_aColorVars.emplace_back(pRegion, pColor);
        if (QM::SDK::IPreferenceVariable* pFont =
                pPrefs->RegisterVariable(std::wstring(kSqlPage) + L":" + pRegion->GetName() + L"_fnt"))
        {
            pFont->SetInt(0, true);
            m_aFontVars.emplace_back(pRegion, pFont);
        }
    }
    // Before the parser library's own handler (group 99), which repaints every open document with
    // the regions' colours as they are then.
    m_aLinks.emplace_back(pPrefs->m_sigApplied.connect(50, [this] { ApplyColors(); }));
    if (QM::SDK::IColorSettings* pColors = pPrefs->GetColorSettings())
        pColors->SetPreviewSample(kSqlPage, pApplication->GetProgramFolder() + L"Plugins/MySQLData/cp_sql.xml");
    ApplyColors();
}

void CMySQLComponent::ApplyColors()
{
    for (const auto& [pRegion, pVar] : m_aColorVars)
    {
        const QM::SDK::SPrefColor color = pVar->GetColor();
        if (auto* pSynRegion = dynamic_cast<QM::SyntaxParser::CSynRegion*>(pRegion))
            pSynRegion->SetColor(color.m_dwFlags, color.m_crBack, color.m_crFore);
    }
    for (const auto& [pRegion, pVar] : m_aFontVars)
        pRegion->SetFontStyle(pVar->GetInt());
}

void CMySQLComponent::OnChildFrameCreated(QM::SDK::IChildFrame* pFrame, QM::SDK::IDocument* pDocument)
{
    auto* pTable = dynamic_cast<CSQLTableDocument*>(pDocument);
    if (!pTable || !pFrame)
        return;
    pTable->SetupFrame(pFrame);
    AddTableToolbar(pFrame, pTable);
}

void CMySQLComponent::OnBeforeDocumentOpen(std::wstring sPath)
{
    m_fileFrames.SetPendingPath(sPath);
}

void CMySQLComponent::OnDocumentFrameAttached(QM::SDK::IChildFrame* pFrame, QM::SDK::IDocument* pDocument)
{
    m_fileFrames.OnDocumentFrameCreated(pFrame, pDocument);
}

void CMySQLComponent::AddTableToolbar(QM::SDK::IChildFrame* pFrame, CSQLTableDocument* pDocument)
{
    // The bar goes with the frame, its buttons' commands with the bar.
    QM::SDK::IToolBar* pBar = pFrame->AddToolBar(32768, L"SQL Table Toolbar");
    if (!pBar)
        return;
    // Each button as wide as its picture and caption need in the toolbar's font (a width fixed
    // for another font cut the captions).
    pBar->AddButton(new CFieldToolbarButtom(m_pApplication, pFrame, pDocument, L"Fields", ButtomBitmap::kFields), -1,
                    Win::RECT{}, 1);
    pBar->AddButton(new CDataToolbarButtom(m_pApplication, pFrame, pDocument, L"Data", ButtomBitmap::kData), -1,
                    Win::RECT{}, 1);
}

void CMySQLComponent::LoadImages()
{
    for (const SImage& image : kImages)
    {
        Win::CBitmap bitmap;
        if (!bitmap.LoadBitmap(image.nBitmap, kModule) || m_images.Add(&bitmap, image.crMask) < 0)
            // Keeps the indexes of the images after it.
            m_images.Add(Win::HICON(nullptr));
    }
}

void CMySQLComponent::OnMainFrameCreated(QM::SDK::IMainFrame* pFrame)
{
    m_pConnectionStore->LoadConnections();
    if (QM::SDK::IDocBarManager* pBars = pFrame->GetDocBarManager())
        m_pBar = pBars->CreateBar(L"SQL", &m_viewCtrl, 0, 0);
    m_viewCtrl.Init(m_pApplication, &m_images, m_pConnectionStore.get());
    // A host without the parser library has no SQL documents to complete in.
    if (ParserComponentOf(m_pApplication))
        m_acItemFactory.Init(m_pApplication);
    if (!m_pBar)
        return;
    m_aLinks.emplace_back(m_pBar->sigContextMenu.connect([this](Win::POINT pt) { m_viewCtrl.ShowContextMenu(pt); }));
    QM::SDK::IToolBar* pToolBar = m_pBar->GetToolBar(3);
    if (!pToolBar)
        return;
    CDbDeskViewCtrl* pTree = &m_viewCtrl;
    pToolBar->AddButton(new CAddHostCmd(pTree, pTree->Icon(kIconAddHost)), 0, Win::RECT{}, 0);
    pToolBar->AddButton(new CConnectCmd(pTree, pTree->Icon(kIconAddConnect)), 1, Win::RECT{}, 0);
    pToolBar->AddButton(new CAddNewTable(pTree, pTree->Icon(kIconAddTable)), 2, Win::RECT{}, 0);
    pToolBar->InsertSeparator(3);
    pToolBar->AddButton(new CTrueConnectCmd(pTree, m_pApplication, pTree->Icon(kIconConnect)), 4, Win::RECT{}, 0);
    pToolBar->AddButton(new CTrueDisconnectCmd(pTree, m_pApplication, pTree->Icon(kIconDisconnect)), 5, Win::RECT{}, 0);
    pToolBar->InsertSeparator(6);
    pToolBar->AddButton(new CRemoveCmd(pTree, pTree->Icon(kIconRemove)), 7, Win::RECT{}, 0);
    pToolBar->InsertSeparator(8);
    pToolBar->AddButton(new CRefreshCmd(pTree, pTree->Icon(kIconRefresh)), 9, Win::RECT{}, 0);
    pToolBar->InsertSeparator(10);
    pToolBar->AddButton(new CPropertiesCmd(pTree, pTree->Icon(kIconProperties)), 11, Win::RECT{}, 0);
}

void CMySQLComponent::OnFillMainFrameAmplaMenu(QM::SDK::IMenu* pMenu)
{
    boost::shared_ptr<QM::SDK::IMenuItem> pRoot = pMenu->GetItem({});
    boost::shared_ptr<QM::SDK::IMenuItem> pTools = pRoot->AddSubMenu(new QM::SDK::CEmptyCmd(L"&Tools"), -1);
    boost::shared_ptr<QM::SDK::IMenuItem> pMySQL = pTools->AddSubMenu(new QM::SDK::CEmptyCmd(L"MySQL"), 0);
    pMySQL->AddCommand(new CSQLShowBarCmd(m_pApplication, this), -1, 0);
}

void CMySQLComponent::OnFillContextMenus(QM::SDK::IContextMenuManager* pManager)
{
    m_viewCtrl.FillContextMenus(pManager);
}

void CMySQLComponent::OnShutdown()
{
    // Shut-down goes on whatever the settings store does.
    try
    {
        if (m_pConnectionStore)
            m_pConnectionStore->SaveConnections();
    }
    catch (...)
    {
    }
    m_viewCtrl.ReleaseProperties();
}

void CSQLShowBarCmd::Execute(int)
{
    if (!m_pApplication || !m_pComponent->GetBar())
        return;
    if (QM::SDK::IDocBarManager* pBars = m_pApplication->GetMainFrame()->GetDocBarManager())
        pBars->ShowBar(m_pComponent->GetBar(), 1);
}

} // namespace DbDesk
