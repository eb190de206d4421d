#pragma once
// Ties the Vellum plug-in to the open project and to each new parser document. A project is a
// Vellum site when its folder holds "libraries/vellum" or "vellum.xml"; while one is open, or
// while "Vellum3" completion is switched on, every new PHP document gets the plug-in's region
// consumers (the semantic parser, the template PHP block parser, the template statement parser)
// and its template statement completion, once, when it is created; documents made before are not
// revisited and keep what they got. The consumers and the completion come from the slots below,
// which the features that build them fill; an empty slot makes nothing.
//
// CVellumCSManager makes the project's code model parse a site's template files again at every
// project parse. What it decides on is read on the user-interface thread when the project opens;
// the code model's worker only reads an atomic flag.
//
// The template consumers' stores (the statements and the PHP blocks of each document), the word
// lists of template statement completion and the template preview's builder live here, as long as
// the plug-in; a document's entries go with its consumers.
//
// The site's release ("3.4"), read from "libraries/vellum/version.php" or "vellum.xml" when a
// project opens, stays cached for the generators until the next project opens.

#include "Interface/SDK/Component.h"
#include "Lib/pluginkit/PassedOverDocuments.h"
#include "Lib/pluginkit/SiteReparseRule.h"
#include "Plugins/Vellum/Components/VellumFuncTypesLoader.h"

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
namespace Win
{
struct HICON__;
using HICON = HICON__*;
} // namespace Win
namespace QM::Projectory
{
class IProjectory;
}
namespace QM::SyntaxParser
{
class ISemanticParserBase;
class ISynxDocument;
} // namespace QM::SyntaxParser
namespace Vellum
{

class CVellumDocManager;
class CVellumJDocElementsGetter;
class CVellumJDocKeeper;
class CVellumPhpBlocksKeeper;
class CVellumThemePreviewBuilder;

// What the steps for one new PHP document share.
struct SVellumDocContext
{
    QM::SDK::IApplication* pApp = nullptr;
    CVellumDocManager* pManager = nullptr;
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument;
    // The document's first semantic parser of the language "PHP".
    std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> pPhpParser;
};

struct SVellumDocSlots
{
    using ComponentPtr = std::shared_ptr<QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>>;
    // Forgets the template PHP blocks recorded for a path, before its document is read again.
    std::function<void(CVellumDocManager&, const std::wstring& sPath)> removeBlocks;
    // The three region consumers, each joined to the document's reader and parser by its slot;
    // the manager then stores them in the document, in this order, so they live with it.
    std::function<ComponentPtr(SVellumDocContext&)> semanticParser;
    std::function<ComponentPtr(SVellumDocContext&)> themePhpParser;
    std::function<ComponentPtr(SVellumDocContext&)> jdocParser;
    // The template statement completion, given to the document's "IACManager" by the slot.
    std::function<void(SVellumDocContext&)> completionHandler;
};

class CVellumDocManager
{
public:
    // Connects to the parser's new documents and to the project's open and close; the table of
    // function types gets its file but is not read yet. Raises the storage's "Can't find
    // component" for a missing "IParserComponent" or "IPMComponent".
    explicit CVellumDocManager(QM::SDK::IApplication* pApp);
    ~CVellumDocManager();
    CVellumDocManager(const CVellumDocManager&) = delete;
    CVellumDocManager& operator=(const CVellumDocManager&) = delete;

    // Ends the connections: a signal afterwards reaches nothing of the plug-in.
    void Disconnect();

    void OnDocumentCreated(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument);
    // A Vellum site opened: the documents of its files open since before it get the plug-in's
    // parsers and are parsed again, so that templates opened first are read as the site's.
    void OnProjectOpened(QM::Projectory::IProjectory* pProject);
    void OnProjectClosed(QM::Projectory::IProjectory* pProject);
    void SetVellum3Completion(bool bOn) { m_bVellum3 = bOn; }

    bool IsSite() const { return m_bSite; }
    // The open site's folder; empty while no Vellum site is open.
    const std::wstring& GetSiteFolder() const { return m_sSiteFolder; }
    bool IsVellum3Completion() const { return m_bVellum3; }
    CVellumFuncTypesLoader& GetFuncTypesLoader() { return *m_pFuncTypes; }
    const std::shared_ptr<CVellumFuncTypesLoader>& GetFuncTypes() const { return m_pFuncTypes; }
    const std::shared_ptr<CVellumJDocKeeper>& GetJDocKeeper() const { return m_pJDocKeeper; }
    const std::shared_ptr<CVellumPhpBlocksKeeper>& GetBlocksKeeper() const { return m_pBlocksKeeper; }
    CVellumJDocElementsGetter& GetElementsGetter() { return *m_pElements; }
    // The template preview's builder, over the two stores above.
    CVellumThemePreviewBuilder& GetPreviewBuilder() { return *m_pPreviewBuilder; }
    // The image of the template statement completion's entries (the plug-in's own picture).
    void SetItemImage(Win::HICON hImage) { m_hItemImage = hImage; }
    Win::HICON GetItemImage() const { return m_hItemImage; }
    SVellumDocSlots& Slots() { return m_slots; }
    QM::SDK::IApplication* GetApplication() const { return m_pApp; }

private:
    // The plug-in's parsers of a PHP document, added to it; those added.
    std::vector<SVellumDocSlots::ComponentPtr> AddParsers(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument);

    QM::SDK::IApplication* m_pApp;
    // Shared with the documents' consumers, which may end after the plug-in.
    std::shared_ptr<CVellumFuncTypesLoader> m_pFuncTypes = std::make_shared<CVellumFuncTypesLoader>();
    std::shared_ptr<CVellumJDocKeeper> m_pJDocKeeper;
    std::shared_ptr<CVellumPhpBlocksKeeper> m_pBlocksKeeper;
    std::unique_ptr<CVellumJDocElementsGetter> m_pElements;
    std::unique_ptr<CVellumThemePreviewBuilder> m_pPreviewBuilder;
    Win::HICON m_hItemImage = nullptr;
    bool m_bSite = false;
    std::wstring m_sSiteFolder;
    bool m_bVellum3 = false;
    // The documents made while no site was open: the site opened later takes them.
    QM::PluginKit::CPassedOverDocuments m_passedOver;
    SVellumDocSlots m_slots;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

// Fills the document set-up's slots with the template consumers and the statement completion.
void InstallTemplateSlots(CVellumDocManager& manager);

// Whether the folder is a Vellum site: it holds "libraries/vellum" (a file or a folder) or else
// "vellum.xml".
bool IsVellumSiteFolder(const std::wstring& sFolder);

// The kit's rule over a folder holding "configuration.php" and a "templates" folder, forcing the
// paths below a "templates" folder.
class CVellumCSManager : public QM::PluginKit::CSiteReparseRule
{
public:
    CVellumCSManager();
};

// Reads the release of the site in the folder: the first line of "libraries/vellum/version.php"
// assigning $RELEASE a quoted text, or, only when that file is missing, the first
// "<version>...</version>" line of "vellum.xml"; empty when neither gives one. The result is
// cached (also an empty one) and returned.
std::wstring DetectVellumVersion(const std::wstring& sFolder);
// The release the last detection gave.
std::wstring GetVellumVersion();

} // namespace Vellum
