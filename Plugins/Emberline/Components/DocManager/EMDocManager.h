#pragma once
// Ties the Emberline plug-in to the open project and to each new parser document. A project is
// an Emberline site when its folder holds "system/core/Emberline.php"; while it is open, or while
// the user has switched Emberline completion on (the forced flag), every new PHP document gets
// the plug-in's parsers and completion handler, one set per PHP semantic parser, which the
// document owns from then on. Documents opened before are not revisited.
//
// The manager owns the property tables and shares them with the documents' parsers: a parser
// that finishes a pass after the plug-in has shut down writes into a table still alive. The
// parts later features make (the loader parser, the completion handler, the autoload reader)
// hang themselves on a document through the slots below; an empty slot makes nothing.
// The slots are filled with the plug-in's own parts; a test may put others in.
// User-interface thread.

#include "Interface/SDK/Component.h"
#include "Plugins/Emberline/Components/AutoComplete/EMACHandler.h"
#include "Plugins/Emberline/Components/AutoComplete/EMACItem.h"
#include "Plugins/Emberline/Components/AutoComplete/EMLoaderItems.h"
#include "Plugins/Emberline/Components/SemanticParser/EMACClassCollectorHandler.h"
#include "Plugins/Emberline/Components/SemanticParser/EMPropertiesTables.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace QM::Projectory
{
class IProjectory;
}
namespace QM::SyntaxParser
{
class ISemanticParserBase;
class ISynxDocument;
} // namespace QM::SyntaxParser

class CEMDocManager;

// What the steps for one PHP semantic parser of a new document share.
struct SEMDocContext
{
    using ComponentPtr = std::shared_ptr<QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>>;

    QM::SDK::IApplication* pApp = nullptr;
    CEMDocManager* pManager = nullptr;
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument;
    std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> pPhpParser;
};

struct SEMDocSlots
{
    using ComponentPtr = SEMDocContext::ComponentPtr;
    // The loader parser over the PHP semantic parser, already joined to the document's parser;
    // the manager stores it in the document.
    std::function<ComponentPtr(SEMDocContext&)> semanticParser;
    // The completion handler, given to the document's "IACManager" by the step.
    std::function<void(SEMDocContext&)> completionHandler;
    // The autoload reader of a document whose path holds "autoload.php"; stored by the manager.
    std::function<ComponentPtr(SEMDocContext&)> autoloadsParser;
    // Reads one autoload configuration file of a site into the object table.
    std::function<void(CEMDocManager&, const std::wstring& sPath)> scanAutoloadFile;
};

class CEMDocManager
{
public:
    CEMDocManager();
    ~CEMDocManager();
    CEMDocManager(const CEMDocManager&) = delete;
    CEMDocManager& operator=(const CEMDocManager&) = delete;

    // Connects to the project's open and close and to the parser's new documents, and sets up
    // the class collector and the item factory (the storage's error for a missing component).
    void Init(QM::SDK::IApplication* pApp);
    // Ends every connection of the plug-in: a project, document or member signal afterwards
    // reaches nothing of it.
    void Disconnect();
    bool IsConnected() const;

    void SetForcedEnabled(int nFlag);
    void OnProjectOpened(QM::Projectory::IProjectory* pProject);
    void OnProjectClosed(QM::Projectory::IProjectory* pProject);
    void OnDocumentCreated(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument);
    void ScanAutoloads(QM::Projectory::IProjectory* pProject);

    int IsSiteDetected() const { return m_nSite; }
    int GetForcedEnabled() const { return m_nForced; }
    const std::shared_ptr<CEMClassPropertiesTable>& GetClassProperties() const { return m_pClassProperties; }
    const std::shared_ptr<CEMObjectPropertiesTable>& GetObjectProperties() const { return m_pObjectProperties; }
    CEMACItemFactory& GetItemFactory() { return m_itemFactory; }
    CEMLoaderItemsProvider& GetLoaderItems() { return m_loaderItems; }
    EMACClassCollectorHandler& GetClassCollector() { return m_classCollector; }
    const CEMClassNameResolver& GetClassNameResolver() const { return m_resolver; }
    SEMDocSlots& Slots() { return m_slots; }
    QM::SDK::IApplication* GetApplication() const { return m_pApp; }

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    std::shared_ptr<CEMClassPropertiesTable> m_pClassProperties = std::make_shared<CEMClassPropertiesTable>();
    EMACClassCollectorHandler m_classCollector;
    CEMClassNameResolver m_resolver;
    CEMACItemFactory m_itemFactory;
    CEMLoaderItemsProvider m_loaderItems;
    std::shared_ptr<CEMObjectPropertiesTable> m_pObjectProperties = std::make_shared<CEMObjectPropertiesTable>();
    int m_nSite = 0;
    int m_nForced = 0;
    SEMDocSlots m_slots;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};
