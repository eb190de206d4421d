#pragma once
// Ties the Blogstead plug-in to the open project and to each new parser document. A project is
// a Blogstead site when its folder holds "wp-content" (a file or a folder); while one is open,
// or while "Blogstead" completion is switched on, every new parser document whose path ends in
// "php" gets the plug-in's function-argument parser, its argument completion and its theme
// parser, once, when it is created; documents made before are not revisited and keep what they
// got. The parsers and the completion come from the slots below, which the features that build
// them fill; an empty slot makes nothing.
//
// CBlogsteadCSManager makes the project's code model parse a site's theme files
// ("wp-content/themes/...") again at every project parse; what it decides on is read on the
// user-interface thread when the project opens, the code model's worker only reads an atomic flag.

#include "Lib/pluginkit/PassedOverDocuments.h"
#include "Lib/pluginkit/SiteReparseRule.h"
#include "Plugins/Blogstead/Components/BXACDataLoader.h"
#include "Plugins/Blogstead/Components/Theme/BXThemeRecords.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>
#include <string>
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
namespace QM::SyntaxParser
{
class ISynxDocument;
}

namespace Blogstead
{

class CBXDocManager;
class CBXThemePreviewBuilder;

// What the steps for one new PHP document share.
struct SBXDocContext
{
    QM::SDK::IApplication* pApp = nullptr;
    CBXDocManager* pManager = nullptr;
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument;
};

struct SBXDocSlots
{
    using ComponentPtr = std::shared_ptr<QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>>;
    // Forgets the theme PHP blocks recorded for a path, before its document is read again.
    std::function<void(CBXDocManager&, const std::wstring& sPath)> eraseBlocks;
    // The function-argument parser, joined to the document's parser by the slot; the manager
    // stores it in the document at once, so it lives with it.
    std::function<ComponentPtr(SBXDocContext&)> argumentsParser;
    // The argument completion over that parser, given to the document's "IACManager" by the slot.
    std::function<void(SBXDocContext&, const ComponentPtr& pArgumentsParser)> argumentsCompletion;
    // The theme PHP parser, joined and stored as the argument parser is.
    std::function<ComponentPtr(SBXDocContext&)> themeParser;
};

class CBXDocManager
{
public:
    // Connects to the parser's new documents and to the project's open and close; the completion
    // table gets its file but is not read yet. Raises the storage's "Can't find component" for a
    // missing "IParserComponent" or "IPMComponent".
    explicit CBXDocManager(QM::SDK::IApplication* pApp);
    ~CBXDocManager();
    CBXDocManager(const CBXDocManager&) = delete;
    CBXDocManager& operator=(const CBXDocManager&) = delete;

    // Ends the connections: a signal afterwards reaches nothing of the plug-in.
    void Disconnect();

    void OnDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument);
    // A Blogstead site opened: the documents of its files open since before it get the plug-in's
    // parsers and are parsed again, so that theme files opened first are read as the site's.
    void OnProjectOpened(QM::Projectory::IProjectory* pProject);
    void OnProjectClosed(QM::Projectory::IProjectory* pProject);
    void SetBlogsteadCompletion(bool bOn) { m_bCompletion = bOn; }

    bool IsSiteOpen() const { return m_bSiteOpen; }
    bool IsCompletion() const { return m_bCompletion; }
    // Reads the completion table the first time (from any thread); later calls do nothing.
    void LoadCompletionTable() { m_ACData.Load(m_pApp); }
    CBXACDataLoader& GetACData() { return m_ACData; }
    SBXDocSlots& Slots() { return m_slots; }
    // The theme files' PHP blocks, shared by their theme parsers and the preview.
    const std::shared_ptr<CBXPhpBlocksKeeper>& GetBlocksKeeper() const { return m_pBlocks; }
    // The open site's folder; empty while none is open.
    const std::wstring& GetSiteFolder() const { return m_sSiteFolder; }
    QM::SDK::IApplication* GetApplication() const { return m_pApp; }
    // The theme preview's builder, over the blocks store and the open site.
    CBXThemePreviewBuilder& GetPreviewBuilder() { return *m_pPreviewBuilder; }

private:
    // The plug-in's parsers of a PHP document, added to it; those added.
    std::vector<SBXDocSlots::ComponentPtr> AddParsers(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument);

    QM::SDK::IApplication* m_pApp;
    CBXACDataLoader m_ACData;
    bool m_bSiteOpen = false;
    std::wstring m_sSiteFolder;
    std::shared_ptr<CBXPhpBlocksKeeper> m_pBlocks = std::make_shared<CBXPhpBlocksKeeper>();
    bool m_bCompletion = false;
    SBXDocSlots m_slots;
    // The documents made while no site was open: the site opened later takes them.
    QM::PluginKit::CPassedOverDocuments m_passedOver;
    std::unique_ptr<CBXThemePreviewBuilder> m_pPreviewBuilder;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

// Whether the folder is a Blogstead site: it holds "wp-content" (a file or a folder).
bool IsBlogsteadSiteFolder(const std::wstring& sFolder);

// The kit's rule over a Blogstead site, forcing the paths below "wp-content/themes".
class CBlogsteadCSManager : public QM::PluginKit::CSiteReparseRule
{
public:
    CBlogsteadCSManager();
};

} // namespace Blogstead
