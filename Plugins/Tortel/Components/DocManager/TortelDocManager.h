#pragma once
// Ties the Tortel plug-in to the open project and to each new parser document. A project is a
// Tortel project when its folder holds "tortel", else "lib/tortel" (each name found ignoring
// case); while one is open, or while the user has switched Tortel completion on, every new PHP
// document gets a components parser per PHP semantic parser, and, when an editor shows it, the
// component completion handler (a view, whose path holds ".ctp", the view-helper one too) through
// the slots; every file a project parse reads on its worker gets the parser (the parsers fill the
// shared stores the project cache keeps). Documents opened before are not revisited; those that
// have the support keep it.
//
// The manager owns the two name stores (shared with every parser, so that a pass ending after
// the plug-in stopped writes into a store still alive), the project cache and the completion
// entries' factory. User-interface thread, but for the worker documents' step.

#include "Interface/SDK/Component.h"
#include "Plugins/Tortel/Components/AutoComplete/TortelACItemFactory.h"
#include "Plugins/Tortel/Components/Cache/TortelCSManager.h"
#include "Plugins/Tortel/Components/SemanticParser/TortelComponentsSP.h"
#include "Plugins/Tortel/Components/SemanticParser/TortelNameStore.h"

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace QM::PluginKit
{
class CWorkerDocumentsHook;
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

class CTortelDocManager;

// What the completion handlers of one PHP semantic parser of a new document are made from.
struct STortelDocContext
{
    QM::SDK::IApplication* pApp = nullptr;
    CTortelDocManager* pManager = nullptr;
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument;
    std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> pPhpParser;
    std::shared_ptr<CTortelComponentsSP> pComponents;
};

struct STortelDocSlots
{
    // The components completion handler, given to the document's "IACManager" by the step.
    std::function<void(STortelDocContext&)> componentsHandler;
    // The view-helper completion handler of a document whose path holds ".ctp".
    std::function<void(STortelDocContext&)> viewHelpersHandler;
};

class CTortelDocManager
{
public:
    CTortelDocManager();
    ~CTortelDocManager();
    CTortelDocManager(const CTortelDocManager&) = delete;
    CTortelDocManager& operator=(const CTortelDocManager&) = delete;

    // Connects to the parser's new documents, the project's open and close and the code
    // model's project signals (the storage's error for a missing component).
    void Init(QM::SDK::IApplication* pApp);
    // Ends every connection: a project, document or code-model signal afterwards reaches
    // nothing of the plug-in, and the project parse's files get no parser.
    void Disconnect();
    bool IsConnected() const;

    void SetEnabled(int nOn);
    void OnProjectOpened(QM::Projectory::IProjectory* pProject);
    void OnProjectClosed(QM::Projectory::IProjectory* pProject);
    void OnDocumentCreated(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument);

    int IsFrameworkProject() const { return m_nFramework.load(); }
    int IsEnabled() const { return m_nEnabled.load(); }
    CTortelNameStore& GetBehaviourStore() { return *m_pBehaviours; }
    CTortelHelperStore& GetHelperStore() { return *m_pHelpers; }
    CTortelCSManager& GetCache() { return m_cache; }
    CTortelACItemFactory& GetItemFactory() { return m_itemFactory; }
    STortelDocSlots& Slots() { return m_slots; }
    QM::SDK::IApplication* GetApplication() const { return m_pApp; }

private:
    bool IsActive() const { return m_nFramework.load() != 0 || m_nEnabled.load() != 0; }
    std::shared_ptr<CTortelComponentsSP> AttachParser(QM::SyntaxParser::ISynxDocument& document);

    QM::SDK::IApplication* m_pApp = nullptr;
    std::shared_ptr<CTortelNameStore> m_pBehaviours = std::make_shared<CTortelNameStore>();
    std::shared_ptr<CTortelHelperStore> m_pHelpers = std::make_shared<CTortelHelperStore>();
    CTortelCSManager m_cache;
    CTortelACItemFactory m_itemFactory;
    // Read by the worker documents' step.
    std::atomic<int> m_nFramework{0};
    std::atomic<int> m_nEnabled{0};
    STortelDocSlots m_slots;
    std::shared_ptr<QM::PluginKit::CWorkerDocumentsHook> m_pWorkerHook;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};
