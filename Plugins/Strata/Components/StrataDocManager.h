#pragma once
// Ties the Strata plug-in to the open project and to each new parser document. Opening a project
// records its layout for the whole plug-in (the project kind: 2 for the new layout with
// "app/Resources/views", "app/StrataRequirements.php" or "vendor/strata", 1 for the legacy layout
// with "strata", -1 for none); while a Strata project is open, each new parser document whose path
// names a task class, an actions file, a template or a PHP file under "web/" gets the parser or the
// completion handler of its kind, and so does each such file a project parse reads on its worker.
// Closing the project empties the three stores. Documents opened before are not revisited.

#include "Plugins/Strata/Components/StrataCSLoader.h"
#include "Win/Gui/Image.h"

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
class CDefRegions;
class IACManager;
class ISynxDocument;
} // namespace QM::SyntaxParser

class CStrataTaskStore;
class CStrataActionStore;
class CStrataApplicationStore;

// The project kind of the whole plug-in.
void DetectStrataProjectKind(const std::wstring& sProjectFolder);
int GetStrataProjectKind();
void ResetStrataProjectKind();

struct SStrataStores
{
    CStrataTaskStore* pTasks = nullptr;
    CStrataActionStore* pActions = nullptr;
    CStrataApplicationStore* pApplications = nullptr;
};

// Hangs on the document what its path names, in this order: a task parser for a path ending in
// "Task.class.php", else an actions parser for one ending in "/actions.class.php", else, for a
// template ("/templates/", ending in "Success.php"), fnTemplate (when given); then a front
// controller parser for a path under "/web/" whose last ".php" ends it. With bEveryPath every
// document gets the three parsers (for measurements). A document that has a Strata parser
// already gets nothing. Whether a parser was added.
bool WireStrataDocument(QM::SyntaxParser::ISynxDocument& document, const SStrataStores& stores,
                        QM::SyntaxParser::CDefRegions* pRegions, bool bEveryPath, const std::function<void()>& fnTemplate);

struct SStrataTemplateContext
{
    QM::SDK::IApplication* pApp = nullptr;
    Win::HICON hIcon = nullptr;
    CStrataActionStore* pActions = nullptr;
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument;
    QM::SyntaxParser::IACManager* pCompletion = nullptr;
};

class CStrataDocManager
{
public:
    CStrataDocManager();
    ~CStrataDocManager();
    CStrataDocManager(const CStrataDocManager&) = delete;
    CStrataDocManager& operator=(const CStrataDocManager&) = delete;

    // Connects to the parser's new documents and the project's open and close, and the loader
    // to the code model (the storage's error for a missing component).
    void Init(QM::SDK::IApplication* pApp, CStrataTaskStore* pTasks, CStrataActionStore* pActions,
              CStrataApplicationStore* pApplications, Win::HICON hIcon);
    // Ends every connection: afterwards no signal reaches the wiring and a project parse's files
    // get nothing.
    void Disconnect();
    bool IsConnected() const;

    void OnProjectOpened(QM::Projectory::IProjectory* pProject);
    void OnProjectClosed(QM::Projectory::IProjectory* pProject);
    void OnDocumentCreated(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument);

    int IsStrataProject() const { return m_nStrataProject.load(); }
    // The project kind as the wiring last set it (the library's own, read where the library's
    // functions are not the plug-in's: a program that links the plug-in's classes as well).
    int GetProjectKind() const { return m_nProjectKind.load(); }
    CStrataCSLoader& GetLoader() { return m_loader; }
    // The template completion handler of a template document, made by the template completion
    // (null: the step looks up the document's completion manager and adds nothing).
    std::function<void(SStrataTemplateContext&)>& TemplateSlot() { return m_fnTemplate; }
    // For measurements: every path counts as a task class, an actions file and a front controller.
    void SetEveryPathWired(bool bOn) { m_bEveryPath = bOn; }
    // How many documents got a parser so far.
    int GetWiredCount() const { return m_nWired.load(); }

private:
    void Wire(QM::SyntaxParser::ISynxDocument& document, const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pShared);

    QM::SDK::IApplication* m_pApp = nullptr;
    Win::HICON m_hIcon = nullptr;
    CStrataTaskStore* m_pTasks = nullptr;
    CStrataActionStore* m_pActions = nullptr;
    CStrataApplicationStore* m_pApplications = nullptr;
    QM::SyntaxParser::CDefRegions* m_pRegions = nullptr;
    CStrataCSLoader m_loader;
    // Read by the worker documents' step.
    std::atomic<int> m_nStrataProject{0};
    std::atomic<int> m_nProjectKind{-1};
    std::atomic<bool> m_bEveryPath{false};
    std::atomic<int> m_nWired{0};
    std::function<void(SStrataTemplateContext&)> m_fnTemplate;
    std::shared_ptr<QM::PluginKit::CWorkerDocumentsHook> m_pWorkerHook;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};
