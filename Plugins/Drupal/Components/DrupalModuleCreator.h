#pragma once
// The module generator behind "Create Module": a two-page HTML wizard, "New Drupal module", that
// asks for the module's name, its folder and the fields of its .info file, then writes the
// skeleton of a Drupal module (the .info, .module and .install files and, for Drupal 7, a .test
// file) below the modules directory chosen, adds the module's folder to the open project and
// opens the files. It is also the wizard's handler.
//
// What the user types goes into PHP and .info text, so it is held to forms that cannot change
// what those files say: the module name is a PHP identifier, and no .info value holds a line
// break. The files are written through the confined tree of the modules directory, each whole or
// not at all; files already there are replaced only when the user agrees.

#include "Interface/SDK/IWizardHandler.h"
#include "Lib/pluginkit/WizardPages.h"

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace Drupal
{

// The fields of a module, as the wizard's controls give them.
struct SModuleFields
{
    std::wstring sModuleName;  // "modulename"
    std::wstring sModulesDir;  // "moduledir"
    std::wstring sInfoName;    // "infoname"
    std::wstring sDescription; // "infodescrip"
    std::wstring sDependencies; // "infodepend"
    std::wstring sPackage;     // "infopackage"
    std::wstring sVersion;     // "infoversion"
    std::wstring sProject;     // "infoproject"
    std::wstring sCore;        // "infocore"
    std::wstring sPhp;         // "infophp"
};

// The texts of the module's files for a Drupal major version (5, 6, 7 ...).
std::wstring ModuleInfoText(const SModuleFields& fields, int nVersion);
std::wstring ModuleCodeText(const std::wstring& sModule, int nVersion);
std::wstring ModuleInstallText(const std::wstring& sModule);
std::wstring ModuleTestText(const std::wstring& sModule);
// The module name in lower case with its first character in upper case ("my_module" gives
// "My_module").
std::wstring SuggestedModuleName(const std::wstring& sModule);
// Whether the name is a PHP identifier of ASCII letters, digits and "_" that does not start
// with a digit.
bool IsModuleIdentifier(const std::wstring& sName);

class CDrupalModuleCreator final : public QM::SDK::IWizardHandler
{
public:
    explicit CDrupalModuleCreator(QM::SDK::IApplication* pApp);

    // Detects the open site again and runs the wizard (modal).
    void Run();

    // Reads the controls into the fields; the messages of the missing or refused values, each
    // followed by a line break (empty accepts).
    std::wstring Validate(const std::wstring& sResult) override;
    // Writes the module from the fields Validate filled. Files of the module already there are
    // replaced only after the user agreed (No writes nothing). A folder or file that cannot be
    // made throws a CException naming it: the wizard shows it and stays open.
    void Finish(const std::wstring& sResult) override;
    // Typing in "modulename" rebuilds the Info page with the suggested name.
    void OnControl(const std::wstring& sName, const std::wstring& sValue, QM::SDK::IHTMLWizard* pWizard) override;

    // The site detection of Run without the wizard: the site folder, the version (7 when no
    // site was found) and the default modules directory.
    void DetectSite();
    // The pages document and the Info page with a suggested name, for the current version; the
    // core control proposes "7.x" when bCoreDefault, else it is empty too.
    std::wstring BuildWizard() const;
    std::wstring BuildInfoPage(const std::wstring& sSuggestedName, bool bCoreDefault = true) const;

    int GetDrupalVersion() const { return m_nVersion; }
    const std::wstring& GetSiteFolder() const { return m_sSiteFolder; }
    const std::wstring& GetDefaultModulesDir() const { return m_sDefaultDir; }
    const SModuleFields& GetFields() const { return m_fields; }
    // The files the last Finish wrote, in order (empty when it wrote nothing).
    const std::vector<std::wstring>& GetWrittenFiles() const { return m_aWritten; }

private:
    std::wstring BuildGeneralPage() const;
    QM::PluginKit::SWizardPage PageFrame(const wchar_t* pszName, const wchar_t* pszHeader,
                                         const wchar_t* pszSubHeader) const;

    QM::SDK::IApplication* m_pApp;
    std::wstring m_sWizardFolder;
    QM::PluginKit::CWizardPages m_pages;
    std::wstring m_sHeaderImage;
    std::wstring m_sBackgroundImage;
    int m_nVersion = -1;
    std::wstring m_sSiteFolder;
    std::wstring m_sDefaultDir;
    SModuleFields m_fields;
    std::vector<std::wstring> m_aWritten;
};

} // namespace Drupal
