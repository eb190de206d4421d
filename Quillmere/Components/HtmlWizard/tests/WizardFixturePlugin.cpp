// A fixture plug-in for trying the HTML wizard in the running program: "Plugins" > "Wizard
// Fixture..." runs a three-page site wizard (a name and options, a database choice, a summary
// page with a link to the web); Finish refuses an empty site name, and the result document is
// shown in a message box. It is built beside the tests, never into the program's Plugins folder.
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IPlugin.h"
#include "Interface/SDK/IWizardHandler.h"

#include <boost/bind/bind.hpp>

#include <string>

namespace
{

const wchar_t* const kPages = LR"XML(<root name="New Fixture Site">
<page name="Site" header="A new site" headercolor="#1A3C63" subheader="Its name and options" subheadercolor="#2F6AA3">
<control type="text" name="site" value=""/>
<control type="checkbox" name="ssl" value="1"/>
<control type="text" name="owner" value="Webmaster &amp; Co"/>
<content><![CDATA[<html><body style="font-family: sans-serif; font-size: 13px">
<p>Site name: <input type="text" name="site" size="30"></p>
<p>Owner: <input type="text" name="owner" size="30"></p>
<p><label><input type="checkbox" name="ssl"> Serve it over TLS</label></p>
</body></html>]]></content>
</page>
<page name="Database" header="The database" headercolor="#1A3C63" subheader="Where the site keeps its data" subheadercolor="#2F6AA3">
<control type="radio" name="db" value="1"/>
<control type="list" name="charset"/>
<content><![CDATA[<html><body style="font-family: sans-serif; font-size: 13px">
<p><label><input type="radio" name="db"> SQLite</label><br>
<label><input type="radio" name="db"> MariaDB</label><br>
<label><input type="radio" name="db"> PostgreSQL</label></p>
<p>Character sets:<br><select name="charset" multiple size="3"><option>utf8mb4</option><option>latin1</option><option>ascii</option></select></p>
</body></html>]]></content>
</page>
<page name="Finish" header="Ready" headercolor="#1A3C63" subheader="Press Finish to create the site" subheadercolor="#2F6AA3">
<control type="href" name="docs"/>
<content><![CDATA[<html><body style="font-family: sans-serif; font-size: 13px">
<p>The site will be created with the values of the earlier pages.</p>
<p><a name="docs" href="http://example.com/">Read about sites</a> (opens in your browser)</p>
</body></html>]]></content>
</page>
</root>)XML";

class CFixtureHandler final : public QM::SDK::IWizardHandler
{
public:
    std::wstring Validate(const std::wstring& sResult) override
    {
        return sResult.find(L"name=\"site\" value=\"\"") != std::wstring::npos ? L"Enter a site name." : L"";
    }
    void Finish(const std::wstring&) override {}
    void OnControl(const std::wstring&, const std::wstring&, QM::SDK::IHTMLWizard*) override {}
};

class CRunWizardCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CRunWizardCmd(QM::SDK::IApplication* pApp) : CEmptyCmd(L"Wizard Fixture..."), m_pApp(pApp) {}
    std::wstring GetCommandName() override { return L"CRunWizardFixtureCmd"; }
    void Execute(int) override
    {
        CFixtureHandler handler;
        QM::SDK::IMainFrame* pFrame = m_pApp->GetMainFrame();
        const std::wstring sResult = pFrame->RunHtmlWizard(kPages, &handler);
        pFrame->MessageBoxWithLink(sResult.empty() ? L"The wizard was cancelled." : sResult, 0, L"");
    }

private:
    QM::SDK::IApplication* m_pApp;
};

class CWizardFixturePlugin : public QM::SDK::CStorageImpl<QM::SDK::IPlugin>
{
public:
    std::wstring GetPluginName() override { return L"Wizard Fixture"; }
    std::wstring GetComponentName() override { return L"Wizard Fixture"; }
    void SetApplication(QM::SDK::IApplication* pApp) override { m_pApp = pApp; }
    void InitPlugin(QM::SDK::IApplication* pApp) override
    {
        m_pApp = pApp;
        pApp->GetMainFrame()->sigFillMenuSecondPass.connect(
            boost::bind(&CWizardFixturePlugin::OnFillMenu, this, boost::placeholders::_1));
    }
    Win::HICON GetIcon() override { return nullptr; }
    void OnPluginsInitialized(QM::SDK::IApplication*) override {}
    void OnShutdown() override {}

private:
    void OnFillMenu(QM::SDK::IMenu* pMenu)
    {
        pMenu->GetItem({L"Plug&ins"})->AddCommand(new CRunWizardCmd(m_pApp), -1, 0);
    }

    QM::SDK::IApplication* m_pApp = nullptr;
};

CWizardFixturePlugin g_plugin;

} // namespace

extern "C" __attribute__((visibility("default"))) QM::SDK::IPlugin* GetPluginComponent()
{
    return &g_plugin;
}
