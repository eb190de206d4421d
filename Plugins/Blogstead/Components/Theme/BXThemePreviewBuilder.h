#pragma once
// Turns a theme's PHP file into a page a browser can show: the text outside PHP blocks is copied
// from the editor (unsaved changes included), and each block is replaced by what its template
// tags print on the sample site, or by a visible placeholder when none prints anything. Every
// stretch of the page is recorded with the source stretch it came from, so that the preview's
// inspector can move between the page and the theme file. The files a theme pulls in (header,
// sidebar, footer, includes) are rendered inside the call that pulls them in.
//
// One builder per plug-in, owned by its document manager; builds run on the user-interface
// thread, the blocks store is read through its own lock.

#include "Lib/pluginkit/CmsPreviewPage.h"
#include "Lib/pluginkit/PreviewMap.h"
#include "Plugins/Blogstead/Components/Theme/BXFuncConvertor.h"

#include <boost/signals2/signal.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace QM::SyntaxParser
{
class ISynxDocumentManager;
}
namespace QM::Editor
{
class IDocBuffer;
}
namespace QM::PluginKit
{
class CPreviewSourceText;
}

namespace Blogstead
{

using QM::PluginKit::SPreviewMapEntry;

class CBXThemePreviewBuilder final : public IBXIncludeRenderer, public QM::PluginKit::ICmsPreviewBuilder
{
public:
    using FSiteFolder = std::function<std::wstring()>;
    // Makes every converter. Raises the storage's "Can't find component" without the parser
    // component. fnSiteFolder names the open site (empty: none, and no include is rendered).
    CBXThemePreviewBuilder(QM::SDK::IApplication* pApp, std::shared_ptr<CBXPhpBlocksKeeper> pBlocks,
                           FSiteFolder fnSiteFolder);
    ~CBXThemePreviewBuilder() override;
    CBXThemePreviewBuilder(const CBXThemePreviewBuilder&) = delete;
    CBXThemePreviewBuilder& operator=(const CBXThemePreviewBuilder&) = delete;

    // The page of the theme file open in the editor under sPath, from the editor's text, and its
    // map; fires sigBuilt. A file the last complete parse has not reached yet gives an empty
    // page, one it found no PHP block in its whole text. A path without an open document, or a view that is not the text editor, gives an
    // empty page and leaves the folder, address and map of the last build as they were.
    void Build(std::wstring& sOut, const std::wstring& sPath) override;

    // The theme's folder (".../wp-content/themes/<theme>"), or the whole path of a file outside
    // every theme folder; set by the last build.
    std::wstring GetThemeFolder() const override { return m_sThemeFolder; }
    // The folder's file address.
    std::wstring GetThemeUrl() const override { return m_sThemeUrl; }
    std::wstring GetTemplateUrl() const override { return m_sThemeUrl; }
    std::wstring GetSiteFolder() const override { return m_fnSiteFolder ? m_fnSiteFolder() : std::wstring(); }
    // Another theme file, without map entries (its stretch belongs to the call that pulled it
    // in): the text of its open document, else of the file on disk, parsed then when the store
    // has nothing of it. Nothing for a file being rendered already, one that cannot be read or
    // one no parse reached; a file without blocks is copied whole.
    void RenderInclude(std::wstring& sHtml, const std::wstring& sPath) override;
    std::vector<SPreviewMapEntry> GetMapEntries() const override { return m_aMap; }
    const CBXConvertorsRegistry& GetRegistry() const { return m_registry; }

    boost::signals2::signal<void()> sigBuilt;

private:
    using TPoint = QM::Base::CTextPoint;
    void RenderText(std::wstring& sOut, const QM::PluginKit::CPreviewSourceText& text,
                    const std::vector<SBXPhpBlock>& aBlocks, TPoint* pPosition);
    void RenderBlock(std::wstring& sOut, const SBXPhpBlock& block, TPoint* pPosition);
    void Append(std::wstring& sOut, TPoint* pPosition, const std::wstring& sText, int nKind, const TPoint& sourceStart,
                const TPoint& sourceEnd, const TPoint& anchor);
    void SetThemeOf(const std::wstring& sPath);
    QM::Editor::IDocBuffer* OpenBufferOf(const std::wstring& sPath, bool* pOpen) const;

    QM::SDK::IApplication* m_pApp;
    QM::SyntaxParser::ISynxDocumentManager* m_pDocuments;
    std::shared_ptr<CBXPhpBlocksKeeper> m_pBlocks;
    FSiteFolder m_fnSiteFolder;
    CBXConvertorsRegistry m_registry;
    // The files being rendered, outermost first.
    std::vector<std::wstring> m_aIncludeStack;
    std::wstring m_sThemeFolder;
    std::wstring m_sThemeUrl;
    std::vector<SPreviewMapEntry> m_aMap;
};

// The theme folder of a path: up to the folder right below "wp-content/themes/", or the whole
// path when there is none (a file lying in the themes folder itself included).
std::wstring ThemeFolderOf(const std::wstring& sPath);

} // namespace Blogstead
