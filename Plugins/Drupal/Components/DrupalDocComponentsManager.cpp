#include "Plugins/Drupal/Components/DrupalDocComponentsManager.h"

#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IStringAreasKeeper.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Plugins/Drupal/Components/DrupalLookups.h"
#include "Plugins/Drupal/Components/DrupalPhpRegions.h"
#include "Plugins/Drupal/Components/DrupalVersion.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/viewcells/ViewCells.h"
#include "Win/File.h"
#include "Win/Path.h"

#include "Logger/Logger.h"

#include <boost/bind/bind.hpp>

#include <chrono>

#include <mutex>

namespace Drupal
{

std::wstring DrupalModuleName(const std::wstring& sPath)
{
    const std::size_t nSlash = sPath.find_last_of(L"/\\");
    const std::size_t nStart = nSlash == std::wstring::npos ? 0 : nSlash + 1;
    const std::size_t nDot = sPath.find(L'.', nStart);
    return sPath.substr(nStart, nDot == std::wstring::npos ? std::wstring::npos : nDot - nStart);
}

CDrupalDocComponentsManager::CDrupalDocComponentsManager(QM::SDK::IApplication* pApp) : m_pApp(pApp) {}

CDrupalDocComponentsManager::~CDrupalDocComponentsManager() = default;

void CDrupalDocComponentsManager::Connect()
{
    Disconnect();
    using boost::placeholders::_1;
    QM::SyntaxParser::ISynxDocumentManager* pDocuments = ParserOf(m_pApp)->GetSynxDocManager();
    if (!pDocuments)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    m_aConnections.emplace_back(
        pDocuments->sigDocumentCreated.connect(boost::bind(&CDrupalDocComponentsManager::OnDocumentCreated, this, _1)));
    QM::Projectory::IProjectory* pProject = ProjectOf(m_pApp);
    m_aConnections.emplace_back(
        pProject->sigProjectOpened.connect(boost::bind(&CDrupalDocComponentsManager::OnProjectOpened, this, _1)));
    m_aConnections.emplace_back(
        pProject->sigProjectClosed.connect(boost::bind(&CDrupalDocComponentsManager::OnProjectClosed, this, _1)));
}

void CDrupalDocComponentsManager::Disconnect()
{
    m_aConnections.clear();
}

void CDrupalDocComponentsManager::LoadTables()
{
    if (m_bTablesLoaded)
        return;
    m_bTablesLoaded = true;
    const auto start = std::chrono::steady_clock::now();
    m_hooks.Load(m_pApp);
    m_fields.Load(m_pApp);
    m_forms.Load(m_pApp, GetDetectedDrupalVersion);
    // What the first use of the tables spends on them (the XML library opened among it).
    const auto nUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    QM::Log::CMessageWriter(__FILE__, __LINE__, L"Drupal Plugin: tables read in " + std::to_wstring(nUs) + L" us");
}

const CDrupalACDataLoader& CDrupalDocComponentsManager::GetHookTable()
{
    LoadTables();
    return m_hooks;
}

const CDrupalFieldItemsLoader& CDrupalDocComponentsManager::GetFieldTable()
{
    LoadTables();
    return m_fields;
}

const CDrupalFormACItemsCreator& CDrupalDocComponentsManager::GetFormTable()
{
    LoadTables();
    return m_forms;
}

void CDrupalDocComponentsManager::OnProjectOpened(QM::Projectory::IProjectory* pProject)
{
    const std::wstring sFolder = pProject ? pProject->GetProjectFolder() : std::wstring();
    m_nSiteDetected = !sFolder.empty() && Win::IsFile(Win::Path::Join(sFolder, L"modules/system/system.info")) ? 1 : 0;
}

void CDrupalDocComponentsManager::OnProjectClosed(QM::Projectory::IProjectory*)
{
    m_nSiteDetected = 0;
}

void CDrupalDocComponentsManager::OnDocumentCreated(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument)
{
    if (!pDocument)
        return;
    SDrupalDocContext context;
    context.pApp = m_pApp;
    context.pManager = this;
    context.pDocument = pDocument;
    AttachDrupalHandlers(context);
    // Every document, whatever the flags: an error here goes to the document manager.
    RunStep(m_slots.themeToolTip, context);
    RunStep(m_slots.menuPathParser, context);
}

void CDrupalDocComponentsManager::RunStep(const DrupalDocStep& step, SDrupalDocContext& context)
{
    if (step)
        step(context);
}

void CDrupalDocComponentsManager::AttachDrupalHandlers(SDrupalDocContext& context)
{
    if (!m_nSiteDetected && !m_nCompletionEnabled)
        return;
    try
    {
        // The PHP test: a document without a PHP semantic parser (HTML, CSS, JavaScript, XML,
        // text) raises here and gets none of the steps.
        const std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> pPhp = context.pDocument->GetSemanticParser(L"PHP");
        if (!pPhp)
            return;
        // The first Drupal document is the tables' first use: the handlers below read them.
        LoadTables();
        RunStep(m_slots.themeCompletion, context);
        const std::wstring sPath = context.pDocument->GetPathName();
        context.sModuleName = DrupalModuleName(sPath);
        if (TextEndsWith(sPath, L".module"))
            RunStep(m_slots.hookCompletion, context);
        RunStep(m_slots.fieldsParser, context);
        RunStep(m_slots.fieldsCompletion, context);
        RunStep(m_slots.formsParser, context);
        RunStep(m_slots.formsCompletion, context);
        RunStep(m_slots.menuParser, context);
        RunStep(m_slots.menuCompletion, context);
        RunStep(m_slots.callbackToolTip, context);
    }
    catch (...)
    {
        // What was added before the fault stays; the document works without the rest.
    }
}

void CDrupalGoToSymbol::Init(QM::SDK::IApplication* pApp)
{
    m_pApp = pApp;
    using boost::placeholders::_1;
    using boost::placeholders::_2;
    m_connection = ParserOf(pApp)->sigCollectSymbols.connect(boost::bind(&CDrupalGoToSymbol::OnFindSymbol, this, _1, _2));
}

void CDrupalGoToSymbol::OnFindSymbol(const std::wstring& sWord, std::vector<QM::SyntaxParser::SSymbolData>& aSymbols)
{
    if (!m_pApp || sWord.empty())
        return;
    try
    {
        const std::shared_ptr<QM::SyntaxParser::IParserComponent> pParser = ParserOf(m_pApp);
        QM::SDK::IView* pView = m_pApp->GetActiveView();
        QM::SDK::IDocument* pHost = pView ? pView->GetDocument() : nullptr;
        QM::SyntaxParser::ISynxDocumentManager* pDocuments = pParser->GetSynxDocManager();
        if (!pHost || !pDocuments)
            return;
        const std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument = pDocuments->GetDocument(pHost);
        if (!pDocument)
            return;
        const QM::Base::CTextPoint pt =
            m_pApp->GetActiveViewEdit()->GetTextProcessor()->GetSelection()->GetSel().GetDocRange().begin.GetPos();
        auto pStrings =
            std::dynamic_pointer_cast<QM::SyntaxParser::IStringAreasKeeper>(pDocument->GetComponent(L"CPhpStringAreasKeeper"));
        if (!pStrings || !pStrings->IsInString(pt))
            return;
        QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>* pTree =
            pParser->GetCodeStructure() ? pParser->GetCodeStructure()->GetPhpTree() : nullptr;
        if (!pTree)
            return;
        const std::wstring sTheme = L"theme_" + sWord;
        std::vector<QM::SyntaxParser::SSymbolData> aFound;
        {
            std::lock_guard lock(pTree->m_cs);
            // Theme functions are functions of the top level.
            for (const auto* pNode = pTree->GetRoot()->first_child; pNode; pNode = pNode->next_sibling)
            {
                if (pNode->data.m_sName != sTheme)
                    continue;
                for (const QM::SyntaxParser::SMemberLocation& at : pNode->data.m_aLocations)
                {
                    // The definition tables' members lie in no file to go to.
                    if (at.file.empty() || at.file == L"GLOBAL")
                        continue;
                    QM::SyntaxParser::SSymbolData symbol;
                    symbol.name = sTheme;
                    symbol.qualifiedName = sTheme;
                    symbol.file = at.file;
                    symbol.aPosition[0] = at.x1;
                    symbol.aPosition[1] = at.y1;
                    symbol.aPosition[2] = at.x2;
                    symbol.aPosition[3] = at.y2;
                    symbol.pKind = const_cast<QM::SyntaxParser::ISynRegion*>(pNode->data.m_pRegion);
                    aFound.push_back(std::move(symbol));
                }
            }
        }
        aSymbols.insert(aSymbols.end(), aFound.begin(), aFound.end());
    }
    catch (...)
    {
        // No active document, view or keeper: nothing to add.
    }
}

} // namespace Drupal
