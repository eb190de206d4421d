#pragma once
// "Create Component" and "Create Module": two-page HTML wizards ("General" and "Info") that ask
// for a name, the target folders, what to create and the manifest's information, and write the
// skeleton of a Vellum component or site module into those folders. The CMS release typed on the
// Info page (the release of the site opened last by default, else "3.4") picks the road of the
// texts (see ComponentTexts.h).
//
// The names become class, file and folder names, so they must be PHP identifiers; every other
// value reaches the files through the writer of its place (comment, literal, XML). The files are
// written by CGeneratedFiles: existing ones replaced only when the user agrees, failures listed
// once, only what was written opened.

#include "Interface/SDK/IWizardHandler.h"
#include "Lib/pluginkit/WizardPages.h"
#include "Plugins/Vellum/Components/Generators/ComponentTexts.h"
#include "Plugins/Vellum/Components/Generators/GeneratedFiles.h"

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace Vellum
{

// What the two wizards share: the pictures and page frame, the Info page, the release default,
// the reading of the values and the header comment.
class CVellumGeneratorWizard : public QM::SDK::IWizardHandler
{
public:
    CVellumGeneratorWizard() = default;
    CVellumGeneratorWizard(const CVellumGeneratorWizard&) = delete;
    CVellumGeneratorWizard& operator=(const CVellumGeneratorWizard&) = delete;
    virtual ~CVellumGeneratorWizard() = default;

    // Once: keeps the application and builds the pictures' addresses and the page frame.
    void Init(QM::SDK::IApplication* pApp);
    // The release the Info page proposes (the detected site's); GetVellumVersion by default.
    void SetReleaseSource(std::function<std::wstring()> fn) { m_fnRelease = std::move(fn); }
    // The clock of the manifest's date (the system's by default).
    void SetClock(std::function<std::time_t()> fn) { m_fnClock = std::move(fn); }

    // Builds the pages with fresh defaults and runs them in the host's wizard window (modal).
    void RunWizard();
    // The pages document of a run, built with the current defaults.
    virtual std::wstring BuildWizard() const = 0;

    void OnControl(const std::wstring&, const std::wstring&, QM::SDK::IHTMLWizard*) override {}

    // The last run's outcome: the files written, the failures, false when the user kept the
    // existing files.
    const CGeneratedFiles::SResult& GetLastResult() const { return m_lastResult; }
    bool GetLastRunWrote() const { return m_bLastRunWrote; }

    // The folder of the open project, empty without one.
    std::wstring ProjectFolder() const;
    // The release proposed: the detected one, or "3.4".
    std::wstring DefaultRelease() const;

protected:
    QM::PluginKit::SWizardPage Page(const char* pszName, const char* pszHeader, const char* pszSubHeader) const;
    // The Info page of either wizard: the release, the package and the manifest's fields.
    std::wstring BuildInfoPage(const char* pszHeader, const char* pszSubHeader) const;
    // The table of the rows: text inputs, and check boxes where a row's input type says so.
    std::wstring Table(const std::vector<QM::PluginKit::SWizardFormRow>& aRows) const;
    // The name check's lines: one "Incorrect ... name" per word delimiter, then, for any name
    // that is not a PHP identifier, the identifier line.
    static std::wstring NameErrors(const std::wstring& sName, const char* pszIncorrect);
    // Runs the files and keeps the outcome.
    void RunFiles(const CGeneratedFiles& files, const std::vector<std::wstring>& aAddToProject);
    std::wstring Today() const;

    QM::SDK::IApplication* m_pApp = nullptr;
    std::unique_ptr<QM::PluginKit::CWizardPages> m_pPages;
    std::wstring m_sHeaderImage;
    std::wstring m_sBackgroundImage;
    std::function<std::wstring()> m_fnRelease;
    std::function<std::time_t()> m_fnClock;
    CGeneratedFiles::SResult m_lastResult;
    bool m_bLastRunWrote = false;
};

// The values the component wizard reads back.
struct SVellumComponentInfo
{
    std::wstring name; // first letter upper-cased
    std::wstring dir;
    std::wstring admindir;
    int needmodel = 0;
    int needadminmodel = 0;
    int createadmin = 0;
    std::wstring author, authormail, authorurl, copyright, license, description, jver, package;
};

// Writes one component from a copy of the wizard's values: Generate for the legacy and classic
// roads, Generate3 for release 3.
class CVellumComponentGenerator
{
public:
    void SetApplication(QM::SDK::IApplication* pApp) { m_pApp = pApp; }
    // The steps of the run, in the order they are made (the component's folders below the values'
    // dir and admindir).
    CGeneratedFiles Plan(const SVellumComponentInfo& info, const std::wstring& sDate) const;
    void Generate(const SVellumComponentInfo& info, const std::wstring& sDate);
    void Generate3(const SVellumComponentInfo& info, const std::wstring& sDate);

    // The last run's files (Run's outcome) and whether it wrote (not refused).
    CGeneratedFiles::SResult result;
    bool bWrote = false;

    static std::wstring BuildHeaderComment(const SVellumComponentInfo& info);

private:
    void Run(const SVellumComponentInfo& info, const std::wstring& sDate);
    QM::SDK::IApplication* m_pApp = nullptr;
    SVellumComponentInfo m_info;
};

class CVellumComponentWizard final : public CVellumGeneratorWizard
{
public:
    void Init(QM::SDK::IApplication* pApp);
    std::wstring BuildWizard() const override;
    std::wstring Validate(const std::wstring& sResult) override;
    void Finish(const std::wstring& sResult) override;

    const SVellumComponentInfo& GetInfo() const { return m_info; }
    // The defaults of the folder fields for the open project (empty where the folder is missing).
    std::wstring DefaultDir() const;
    std::wstring DefaultAdminDir() const;

private:
    SVellumComponentInfo m_info;
    CVellumComponentGenerator m_generator3;
    CVellumComponentGenerator m_generator;
};

// The module wizard, its own generator.
class CVellumModuleCreator final : public CVellumGeneratorWizard
{
public:
    std::wstring BuildWizard() const override;
    std::wstring Validate(const std::wstring& sResult) override;
    void Finish(const std::wstring& sResult) override;

    // The steps of a run from the values read (the module's folder below moduledir).
    CGeneratedFiles Plan(const std::wstring& sDate) const;
    void Generate();
    std::wstring BuildHeaderComment() const;
    // The default of the folder field: the project folder + "/modules", there or not.
    std::wstring DefaultDir() const;

    std::wstring modulename, moduledir;
    int needhelper = 0, needtmpl = 0;
    std::wstring author, authormail, authorurl, copyright, license, description, jver, package;
};

} // namespace Vellum
