#pragma once
// Decides which documents get the Brisk completion and hangs it on them: while the open project
// is a Brisk project (its tree holds a file whose path contains "briskc.php", letter case
// counting) or Brisk 1 completion is switched on, every new PHP parser document gets the
// path-alias completion, the Brisk semantic parser and the behaviour completion, in that order.
// The decision is made once, when the document is set up: documents opened before the project
// are not revisited, and closing the project takes nothing from the documents that have the
// parts. Also owns the plug-in's per-project stores (the behaviours and the aliases) and starts
// their companions once, at the plug-in's start.

#include "Plugins/Brisk/Components/BriskBehaviors.h"
#include "Plugins/Brisk/Components/BriskCorrespondingFileHandler.h"
#include "Plugins/Brisk/Components/BriskPathAliasResolver.h"
#include "Plugins/Brisk/Components/BriskProjectData.h"
#include "Plugins/Brisk/Semantic/BriskThisInViewHandler.h"
#include "Win/Gui/Image.h"

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace QM::SDK
{
class IApplication;
template <class I> class IComponent1;
} // namespace QM::SDK
namespace QM::Projectory
{
class IProjectory;
}
namespace QM::PluginKit
{
class CWorkerDocumentsHook;
}
namespace QM::SyntaxParser
{
class CDefRegions;
class ISynxDocument;
} // namespace QM::SyntaxParser

namespace Brisk
{

class CBriskSettings;
class CBriskDocManager;

// The steps of the parts that join the wiring later; an empty step does nothing, its place kept.
struct SBriskDocParts
{
    using Step = std::function<void(CBriskDocManager&)>;
    // At Init, after the resolver: the corresponding-file handler (with the views keeper).
    Step fnInitNavigator;
    // At Init, after the class collector: the project data loader, then the this-in-view handler.
    Step fnInitDataLoader;
    Step fnInitThisInView;
    // For each equipped document, between the two completion handlers: the semantic parser,
    // made from the parser component's regions; added to the document's components last.
    std::function<std::shared_ptr<QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>>(
        CBriskDocManager&, QM::SyntaxParser::CDefRegions*)>
        fnCreateSemanticParser;
};

class CBriskDocManager
{
public:
    CBriskDocManager();
    ~CBriskDocManager();
    CBriskDocManager(const CBriskDocManager&) = delete;
    CBriskDocManager& operator=(const CBriskDocManager&) = delete;

    // Connects to the parser's new documents and to the project's opening and closing, then
    // starts the stores' companions. Raises the storage's error for a missing component.
    void Init(QM::SDK::IApplication* pApp, Win::HICON hIcon, CBriskSettings* pSettings);
    // Ends every connection of the wiring and its companions.
    void Disconnect();
    bool IsConnected() const;

    void OnDocumentCreated(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument);
    void OnProjectOpened(QM::Projectory::IProjectory* pProject);
    void OnProjectClosed(QM::Projectory::IProjectory* pProject);
    // Brisk 1 completion switched on or off.
    void SetCompletionEnabled(bool bOn) { m_bCompletionEnabled = bOn; }

    bool IsBriskProject() const { return m_bBriskProject.load(); }
    bool IsCompletionEnabled() const { return m_bCompletionEnabled.load(); }
    QM::SDK::IApplication* GetApplication() const { return m_pApp; }
    Win::HICON GetIcon() const { return m_hIcon; }
    CBriskSettings* GetSettings() const { return m_pSettings; }
    CBriskBehaviorsKeeper& GetBehaviorsKeeper() { return m_behaviors; }
    CBriskPathAliasResolver& GetAliasResolver() { return m_aliases; }
    CBriskACClassCollectorHandler& GetClassCollector() { return m_classCollector; }
    CBriskViewsKeeper& GetViewsKeeper() { return m_views; }
    CBriskProjectDataLoader& GetDataLoader() { return m_loader; }
    CBriskThisInViewHandler& GetThisInView() { return m_thisInView; }
    CBriskCorrespondingFileHandler& GetCorrespondingFileHandler() { return m_correspondingFile; }
    SBriskDocParts& Parts() { return m_parts; }
    // The parts the plug-in starts with: the corresponding-file handler, the semantic parser, the
    // data loader and the this-in-view handler.
    static SBriskDocParts StandardParts();

private:
    // The semantic parser alone, for a file the project parse reads on its worker.
    void EquipWorkerDocument(QM::SyntaxParser::ISynxDocument& document);
    void Equip(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument);

    QM::SDK::IApplication* m_pApp = nullptr;
    Win::HICON m_hIcon = nullptr;
    // Read by the project's parse thread (the data restore acts only in Brisk projects).
    std::atomic<bool> m_bBriskProject{false};
    std::atomic<bool> m_bCompletionEnabled{false};
    CBriskBehaviorsKeeper m_behaviors;
    CBriskPathAliasResolver m_aliases;
    CBriskACClassCollectorHandler m_classCollector;
    CBriskViewsKeeper m_views;
    CBriskProjectDataLoader m_loader;
    CBriskThisInViewHandler m_thisInView;
    CBriskCorrespondingFileHandler m_correspondingFile;
    std::shared_ptr<QM::PluginKit::CWorkerDocumentsHook> m_pWorkerHook;
    // Taken at Init: the worker hook runs off the user-interface thread.
    QM::SyntaxParser::CDefRegions* m_pDefRegions = nullptr;
    CBriskSettings* m_pSettings = nullptr;
    SBriskDocParts m_parts;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

} // namespace Brisk
