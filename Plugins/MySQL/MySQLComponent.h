#pragma once
// The MySQL client plug-in ("MySQL Plugin"): one static component that the host finds through
// the library's GetPluginComponent. It keeps the stored connection list, adds the docking bar
// "SQL" with the database tree and its toolbar when the main frame is made, the entry
// "&Tools" > "MySQL" > "SQL manager" that shows the bar, and writes the list at shut-down.

#include "Interface/SDK/Component.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/IPlugin.h"
#include "Plugins/MySQL/Components/SQLConnectionStore.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLACItemFactory.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLKeysHolder.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLRegions.h"
#include "Plugins/MySQL/DbDeskViewCtrl.h"
#include "Plugins/MySQL/SQLFileDocImpl.h"
#include "Plugins/MySQL/SQLFileTypes.h"
#include "Win/Gui/DocView.h"
#include "Win/Gui/Image.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <vector>

namespace QM::SyntaxParser
{
class ISynxDocument;
}

namespace QM::SDK
{
class IPreferenceVariable;
class IBar;
class IChildFrame;
class IContextMenuManager;
class IDocument;
class IMainFrame;
class IMenu;
} // namespace QM::SDK

namespace DbDesk
{

class CSQLProjectConnectionManager;
class CSQLTableDocument;

class CMySQLComponent : public QM::SDK::CStorageImpl<QM::SDK::IPlugin>
{
public:
    CMySQLComponent();
    ~CMySQLComponent() override;

    std::wstring GetPluginName() override { return L"MySQL Plugin"; }
    void Notify() override {}
    std::wstring GetComponentName() override { return L"CMySQLComponent"; }
    void SetApplication(QM::SDK::IApplication*) override {}
    void InitPlugin(QM::SDK::IApplication* pApplication) override;
    Win::HICON GetIcon() override;
    void OnPluginsInitialized(QM::SDK::IApplication*) override {}
    void OnShutdown() override;

    virtual void OnFillContextMenus(QM::SDK::IContextMenuManager* pManager);

    CDbDeskViewCtrl* GetDbDeskViewCtrl() { return &m_viewCtrl; }
    CSQLConnectionStore* GetConnectionStore() { return m_pConnectionStore.get(); }
    // The manager of the open project's connection; null before InitPlugin.
    CSQLProjectConnectionManager* GetProjectConnections() const { return m_pProjectConnections.get(); }
    QM::SDK::IBar* GetBar() const { return m_pBar; }
    QM::SDK::IApplication* GetApplication() const { return m_pApplication; }

    void OnMainFrameCreated(QM::SDK::IMainFrame* pFrame);
    void OnFillMainFrameAmplaMenu(QM::SDK::IMenu* pMenu);
    // A table document's frame gets its keys and the "SQL Table Toolbar"; others are left alone.
    void OnChildFrameCreated(QM::SDK::IChildFrame* pFrame, QM::SDK::IDocument* pDocument);
    void AddTableToolbar(QM::SDK::IChildFrame* pFrame, CSQLTableDocument* pDocument);
    // The path of a file about to open (".sql" for a new SQL document): the query windows'
    // list keeps it for the frame that follows.
    void OnBeforeDocumentOpen(std::wstring sPath);
    // A host text document's frame is being made: an SQL document's becomes a query window.
    void OnDocumentFrameAttached(QM::SDK::IChildFrame* pFrame, QM::SDK::IDocument* pDocument);
    // The query windows' controllers.
    CSQLFileDocImplList& GetFileFrames() { return m_fileFrames; }
    // The template of table documents (the application owns it); null before InitPlugin.
    Win::CDocTemplate* GetTableTemplate() const { return m_pDocTemplate; }

    // The keyword definitions of SQL completion (Plugins/MySQLData/sql_keys.xml).
    CSQLKeysHolder& GetKeysHolder() { return m_keys; }
    // The maker of SQL completion's entries, every document's; ready once the main frame is.
    CSQLACItemFactory* GetSQLACItemFactory() { return &m_acItemFactory; }
    // The nine SQL regions every SQL document and lexer shares.
    CSQLRegionKeeper* GetRegionKeeper() { return m_pRegions.get(); }
    // A parser document set up and initialised by the parser library: a PHP document with a host
    // document gets the SQL of its strings, a query parser over the keyword definitions and the
    // SQL completion handler beside PHP's own.
    void OnSynxDocumentReady(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument);
    // The colour and font preferences of the SQL regions ("SQL:SQL Keyword", ...
    // "SQL:SQL Keyword_fnt", ...) on the colour page "SQL", with its sample; then ApplyColors.
    void RegisterColors(QM::SDK::IApplication* pApplication);
    // Copies the preferences' colours and fonts into the regions; after every change of them.
    void ApplyColors();

private:
    void LoadImages();
    // The SQL file type with the document manager and the "SQL" file template with the frame's
    // template manager.
    void RegisterFileType(QM::SDK::IApplication* pApplication);
    // The keyword definitions; a file that cannot be read is said once and leaves them empty.
    void LoadKeywordDefinitions(QM::DbDesk::ISQLTablesDataGetterManager* pTables);

    QM::SDK::IApplication* m_pApplication = nullptr;
    CSQLACItemFactory m_acItemFactory;
    std::unique_ptr<CSQLConnectionStore> m_pConnectionStore;
    std::shared_ptr<CSQLProjectConnectionManager> m_pProjectConnections;
    CDbDeskViewCtrl m_viewCtrl;
    Win::CImageList m_images;
    Win::CImageList m_pluginImages;
    Win::HICON m_hIcon = nullptr;
    QM::SDK::IBar* m_pBar = nullptr;
    // What the template makes table documents and their views with; they outlive it.
    Win::CRuntimeClass m_tableDocClass;
    Win::CRuntimeClass m_tableViewClass;
    Win::CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<boost::signals2::scoped_connection> m_aLinks;
    std::unique_ptr<CSQLRegionKeeper> m_pRegions;
    CSQLKeysHolder m_keys;
    // The SQL type the document manager was given; it asks it for as long as the host runs.
    std::unique_ptr<CSQLFileType> m_pSQLFileType;
    // In region order; regions of one name share their variable.
    std::vector<std::pair<QM::SyntaxParser::ISynRegion*, QM::SDK::IPreferenceVariable*>> m_aColorVars;
    std::vector<std::pair<QM::SyntaxParser::ISynRegion*, QM::SDK::IPreferenceVariable*>> m_aFontVars;
    CSQLFileDocImplList m_fileFrames;
};

// "SQL manager": shows the "SQL" bar.
class CSQLShowBarCmd : public QM::SDK::CEmptyCmd
{
public:
    CSQLShowBarCmd(QM::SDK::IApplication* pApplication, CMySQLComponent* pComponent)
        : CEmptyCmd(L"SQL manager"), m_pApplication(pApplication), m_pComponent(pComponent)
    {
    }
    std::wstring GetCommandName() override { return L"CSQLShowBarCmd"; }
    void Execute(int) override;

private:
    QM::SDK::IApplication* m_pApplication;
    CMySQLComponent* m_pComponent;
};

} // namespace DbDesk
