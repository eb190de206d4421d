#pragma once
// A Drupal site's themes and theme engines: the themes a site folder holds (for the wizards'
// theme lists), the Smarty engine copied into a new Drupal 5 site, and the engine's row in the
// site's "system" table. Folders end with "/".

#include "Plugins/Drupal/Components/DrupalSiteFiles.h"

#include <string>
#include <vector>

namespace QM::PluginKit
{
class CMySqlProvisioner;
}

namespace Drupal
{

struct SDrupalTheme
{
    std::wstring sName;   // as on disk
    std::wstring sFolder; // full path, without a final "/"
};

class CDrupalThemeFinder
{
public:
    // The themes of the site's "themes" and "sites/all/themes" folders, in that order and each in
    // its listing's order, depth first: every "*.theme" file (named without its extension) and,
    // once a "phptemplate.engine" file was seen anywhere below either folder scanned so far, every
    // folder holding a "page.tpl.php" (named as the folder). Links are not followed.
    const std::vector<SDrupalTheme>& Discover(const std::wstring& sSiteFolder);

    const std::vector<SDrupalTheme>& GetThemes() const { return m_aThemes; }
    // Whether the last Discover saw the page-template engine.
    bool HasPageTemplateEngine() const { return m_bEngine; }

private:
    void FindEngine(const std::wstring& sFolder);
    void FindThemes(const std::wstring& sFolder);

    std::vector<SDrupalTheme> m_aThemes;
    bool m_bEngine = false;
};

// The source's "themes/engines/smarty" (else "sites/all/themes/engines/smarty") copied to the
// same place in the target site; nothing when the source has neither.
void InstallSmartyEngine(const std::wstring& sSourceSite, const std::wstring& sTargetSite, SiteFileFailures& aFailures);
// What the source folder holds copied into the target folder (the theme engines' copy).
void CopyFolder(const std::wstring& sSource, const std::wstring& sTarget, SiteFileFailures& aFailures);
// The engine's row (Smarty's or the page-template engine's) in the selected database's "system"
// table. Throws CDrupalExeption "Set engine error:: " and the server's text.
void RegisterThemeEngine(bool bSmarty, QM::PluginKit::CMySqlProvisioner& connection);

} // namespace Drupal
