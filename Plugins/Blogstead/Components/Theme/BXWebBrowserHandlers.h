#pragma once
// A Blogstead site's theme files in the web-browser preview: for a theme PHP file the preview
// shows the page the theme preview builder makes of it, and its inspector maps the page's
// elements to the theme's source and back (the kit's CMS page and handlers over the plug-in's
// builder). Registered with the preview's inspector manager when the plug-in starts.

#include "Lib/pluginkit/CmsPreviewManager.h"

#include <string>

namespace Blogstead
{

class CBXDocManager;

// What the Blogstead pages are called and carry: the theme's "style.css" in the wrapper.
QM::PluginKit::SCmsPreviewStyle BlogsteadPreviewStyle();

// A theme file: its path's first ".php" is its last four characters, and it lies below
// "wp-content/themes".
bool IsThemeFilePath(const std::wstring& sPath);

class CBXThemeWBManager final : public QM::PluginKit::CCmsPreviewManager
{
public:
    // Over the document manager's builder; the manager outlives this one's attachments.
    explicit CBXThemeWBManager(CBXDocManager& docs);

    // A theme file of the open Blogstead site.
    bool IsTemplateFile(const std::wstring& sPath) const override;
    // The plug-in stops: nothing is attached or offered any more.
    void Detach();

private:
    const CBXDocManager& m_docs;
    // Theme files opened before their site's project are taken once it opens.
    boost::signals2::scoped_connection m_offer;
};

} // namespace Blogstead
