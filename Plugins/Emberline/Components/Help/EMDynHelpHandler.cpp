#include "Plugins/Emberline/Components/Help/EMDynHelpHandler.h"

#include "Interface/DynHelp/IHelpLensComponent.h"
#include "Interface/SDK/IApplication.h"
#include "Plugins/Emberline/EmberlineComponent.h"

namespace
{

QM::PluginKit::SIndexHelpDescription Describe()
{
    QM::PluginKit::SIndexHelpDescription d;
    d.sTitle = L" : Emberline";
    d.sIndexFile = L"EmberlineData/emhelp.xml";
    d.sSettingsSection = L"Emberline";
    d.sSiteSetting = L"UserGuide";
    d.sSiteDefault = L"https://emberline.example";
    d.sPluginName = L"Emberline Plugin";
    return d;
}

} // namespace

CEMDynHelpHandler::CEMDynHelpHandler(QM::SDK::IApplication* pApp) : CIndexHelpProvider(pApp, Describe()) {}

void CEMDynHelpHandler::Init(QM::SDK::IApplication* pApp)
{
    // A broken index leaves through the reader's error, which the help manager shows on the
    // user-interface thread; the class is forgotten either way.
    struct SForget
    {
        std::wstring& s;
        ~SForget() { s.clear(); }
    } forget{m_sCurrentClass};
    m_sCurrentClass.clear();
    CIndexHelpProvider::Init(pApp);
}

QM::XML::IXmlElementHandler* CEMDynHelpHandler::OnElementStart(const QM::XML::SXmlElement& element)
{
    // Names compared as written: "Class" or "Topic" is no element of the index.
    if (element.m_sName == L"class")
    {
        const std::string_view sName = element.GetUtf8Attribute(L"name");
        m_sCurrentClass.clear();
        QM::XML::AppendAttributeValue(sName, m_sCurrentClass);
        AddTopic(sName, m_sCurrentClass + L" class", element.GetUtf8Attribute(L"location"));
    }
    else if (element.m_sName == L"topic")
    {
        const std::string_view sName = element.GetUtf8Attribute(L"name");
        const std::string_view sKind = element.GetUtf8Attribute(L"dispname");
        std::wstring sDisplay;
        if (sKind != "function")
            sDisplay = m_sCurrentClass + L"::";
        QM::XML::AppendAttributeValue(sName, sDisplay);
        sDisplay += L' ';
        QM::XML::AppendAttributeValue(sKind, sDisplay);
        AddTopic(sName, std::move(sDisplay), element.GetUtf8Attribute(L"location"));
    }
    return this;
}

void RegisterEMHelpHandler(CEMComponent& component)
{
    QM::SDK::IApplication* pApp = component.GetApplication();
    if (QM::DynHelp::IHelpLensManager* pManager = QM::PluginKit::FindHelpManager(pApp))
        pManager->AddHandler(std::make_shared<CEMDynHelpHandler>(pApp));
}
