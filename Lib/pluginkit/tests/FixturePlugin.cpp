#include "Lib/pluginkit/tests/FixturePlugin.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IBarWnd.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/pluginkit/DataTables.h"
#include "Lib/pluginkit/Download.h"
#include "Lib/xml/XmlSaxParser.h"
#include "Win/CodePage.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Gui/Wnd.h"

#include <cwchar>

namespace PluginKitFixture
{

namespace
{

CFixturePlugin g_plugin;

// The bar's window: an empty child window.
class CFixtureBarWnd final : public Win::CWnd, public QM::SDK::IBarWnd
{
public:
    using Win::CWnd::Create;
    void Release() override { delete this; }
    Win::BOOL Create(Win::CWnd* pParent) override { return Win::CWnd::Create(pParent, 0, Win::RECT{}) ? 1 : 0; }
    void Move(int nLeft, int nTop, int nRight, int nBottom) override
    {
        MoveWindow(Win::RECT{nLeft, nTop, nRight, nBottom}, true);
    }
};

class CRowCounter final : public QM::XML::IXmlElementHandler
{
public:
    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override
    {
        if (element.m_sName == L"row")
            ++m_nRows;
        return nullptr;
    }
    void OnElementEnd(const QM::XML::SXmlElement&) override {}
    void Release() override {}
    int m_nRows = 0;
};

} // namespace

QM::PluginKit::SPluginDescription SFixtureTraits::Describe()
{
    QM::PluginKit::SPluginDescription d;
    d.sPluginName = L"Fixture Plugin";
    d.sComponentName = L"CFixtureComponent";
    d.sResourceModule = L"Fixture";
    d.nIconBitmap = 11010;
    d.sMenuCaption = L"Fixture";
    d.sSettingsSection = L"Plugins\\Fixture";
    // This machine: a start of the program with the fixture reaches no other.
    d.sSiteDefault = L"https://localhost";
    d.sNewsPath = L"/news/feed/";
    d.sGoToSiteCaption = L"Fixture Web Site";
    d.sGoToSitePath = L"/start/";
    d.sBarCaption = L"Fixture";
    d.aLibraries = {{L"Fixture1", L"Fixture 1", L"CFixture1EnableACCmd", L"FixtureData/fixture1_ac.xml"},
                    {L"Fixture2", L"Fixture 2", L"CFixture2EnableACCmd", L"FixtureData/fixture2_ac.xml"}};
    return d;
}

void SFixtureTraits::AddCommands(QM::PluginKit::CPluginSpineBase& spine, std::vector<QM::SDK::ICommand*>& aCommands)
{
    aCommands.push_back(new CFixtureCmd);
    aCommands.push_back(new CFixtureDownloadCmd(static_cast<CFixturePlugin&>(spine)));
    aCommands.push_back(new CFixtureUnpackCmd(static_cast<CFixturePlugin&>(spine)));
    aCommands.push_back(new CFixtureAcquireCmd(static_cast<CFixturePlugin&>(spine)));
}

void CFixtureDownloadCmd::Execute(int)
{
    QM::SDK::IApplication* pApp = m_plugin.GetApplication();
    QM::SDK::IQMRegistryManager* pStore = pApp ? pApp->GetRegistryManager() : nullptr;
    if (!pStore)
        return;
    const std::wstring sSection = L"Plugins\\Fixture";
    const std::wstring sUrl = pStore->ReadString(sSection, L"DownloadUrl");
    const std::uint64_t nSize = std::wcstoull(pStore->ReadString(sSection, L"DownloadSize").c_str(), nullptr, 10);
    const std::string sSha256 = Win::ToUtf8(pStore->ReadString(sSection, L"DownloadSha256"));
    const std::wstring sTarget = QM::PluginKit::StateFolder(L"Fixture") + L"/download.zip";
    m_plugin.m_aDownloads.push_back(QM::PluginKit::DownloadWithProgress(
        pApp, sUrl, sTarget, L"Downloading the fixture archive", nSize, sSha256, nullptr));
}

QM::SDK::IBarWnd* SFixtureTraits::CreateBarWindow(QM::PluginKit::CPluginSpineBase&)
{
    return new CFixtureBarWnd;
}

void SFixtureTraits::HandOverDbConnectionHandler(QM::PluginKit::CPluginSpineBase& spine,
                                                 std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pManager)
{
    if (pManager)
        ++static_cast<CFixturePlugin&>(spine).m_nHandOvers;
}

void SFixtureTraits::LoadTables(QM::PluginKit::CPluginSpineBase& spine)
{
    auto& plugin = static_cast<CFixturePlugin&>(spine);
    CRowCounter counter;
    plugin.m_bTableWhole = QM::PluginKit::LoadTable(
        QM::PluginKit::DataFile(spine.GetApplication(), L"FixtureData/fixture_table.xml"), &counter, L"Fixture Plugin");
    plugin.m_nTableRows = counter.m_nRows;
}

void CFixtureUnpackCmd::Execute(int)
{
    QM::SDK::IApplication* pApp = m_plugin.GetApplication();
    QM::SDK::IQMRegistryManager* pStore = pApp ? pApp->GetRegistryManager() : nullptr;
    if (!pStore)
        return;
    const std::wstring sArchive = pStore->ReadString(L"Plugins\\Fixture", L"UnpackArchive");
    m_plugin.m_aUnpacks.push_back(QM::PluginKit::UnzipWithProgress(pApp, sArchive,
                                                                   QM::PluginKit::StateFolder(L"Fixture") + L"/site",
                                                                   true, {}, L"Unpacking the fixture release", nullptr));
}

void CFixtureAcquireCmd::Execute(int)
{
    QM::SDK::IApplication* pApp = m_plugin.GetApplication();
    QM::SDK::IQMRegistryManager* pStore = pApp ? pApp->GetRegistryManager() : nullptr;
    if (!pStore)
        return;
    const std::wstring sSection = L"Plugins\\Fixture";
    QM::PluginKit::SArchiveOffer offer;
    offer.sUrl = pStore->ReadString(sSection, L"AcquireUrl");
    offer.sSha256 = Win::ToUtf8(pStore->ReadString(sSection, L"AcquireSha256"));
    offer.nBarSize = 3200000;
    const QM::PluginKit::CPackageAcquirer acquirer(
        pApp, L"Fixture", L"fixture", L"1.0",
        QM::PluginKit::ReadKnownReleases(QM::PluginKit::DataFile(pApp, L"FixtureData/releases.xml"),
                                         L"Fixture Plugin"));
    QM::PluginKit::SUnpackPlan plan;
    plan.sTarget = pStore->ReadString(sSection, L"AcquireFolder");
    plan.sCaption = L"Unpacking the fixture release";
    plan.aLayout = {L"index.php"};
    plan.sProjectFile = L"site.qmproj";
    m_plugin.m_aAcquires.push_back(acquirer.Acquire({[offer](std::wstring&) { return std::optional(offer); }}, plan,
                                                    L"Downloading the fixture release"));
    // As a site creator reports it: what each source passed over did.
    const QM::PluginKit::SAcquireResult& result = m_plugin.m_aAcquires.back();
    if (!result.bOk)
    {
        std::wstring sText = L"The fixture release was not brought into " + plan.sTarget + L".";
        for (const std::wstring& sWarning : result.aWarnings)
            sText += L"\n" + sWarning;
        Win::MessageBox(nullptr, sText, L"Fixture Plugin", Win::MB_OK | Win::MB_ICONERROR);
    }
}

} // namespace PluginKitFixture

extern "C" __attribute__((visibility("default"))) QM::SDK::IPlugin* GetPluginComponent()
{
    return &PluginKitFixture::g_plugin;
}
