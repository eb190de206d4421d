#include "Lib/pluginkit/tests/FixturePlugin.h"

#include "Interface/SDK/IBarWnd.h"
#include "Lib/pluginkit/DataTables.h"
#include "Lib/xml/XmlSaxParser.h"
#include "Win/Gui/Wnd.h"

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

void SFixtureTraits::AddCommands(QM::PluginKit::CPluginSpineBase&, std::vector<QM::SDK::ICommand*>& aCommands)
{
    aCommands.push_back(new CFixtureCmd);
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

} // namespace PluginKitFixture

extern "C" __attribute__((visibility("default"))) QM::SDK::IPlugin* GetPluginComponent()
{
    return &PluginKitFixture::g_plugin;
}
