#include "Plugins/Vellum/Components/VellumDynHelp.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"

namespace Vellum
{

namespace
{

QM::PluginKit::SIndexHelpDescription Describe()
{
    QM::PluginKit::SIndexHelpDescription d;
    d.sTitle = L" : Vellum";
    d.sIndexFile = L"VellumData/vellumhlp.xml";
    d.sSettingsSection = L"Vellum";
    d.sSiteSetting = L"HelpBase";
    d.sSiteDefault = L"https://docs.vellum.example";
    d.sPluginName = L"Vellum";
    return d;
}

} // namespace

CVellumDynHelpHandler::CVellumDynHelpHandler(QM::SDK::IApplication* pApp) : CQuietIndexHelpProvider(pApp, Describe())
{
}

QM::XML::IXmlElementHandler* CVellumDynHelpHandler::OnElementStart(const QM::XML::SXmlElement& element)
{
    const std::wstring& sElement = element.m_sName;
    const std::string_view sName = element.GetUtf8Attribute(L"name");
    std::wstring sDisplay;
    if (sElement == L"class")
    {
        m_sCurrentClass.clear();
        QM::XML::AppendAttributeValue(sName, m_sCurrentClass);
        QM::XML::AppendAttributeValue(element.GetUtf8Attribute(L"dispname"), sDisplay);
        sDisplay += L" class";
    }
    else if (sElement == L"function")
    {
        QM::XML::AppendAttributeValue(element.GetUtf8Attribute(L"dispname"), sDisplay);
        sDisplay += L" function";
    }
    else if (sElement == L"method" || sElement == L"var")
    {
        sDisplay = m_sCurrentClass + L"::";
        QM::XML::AppendAttributeValue(element.GetUtf8Attribute(L"dispname"), sDisplay);
        sDisplay += L" method";
    }
    else
        return this;
    AddTopic(sName, std::move(sDisplay), element.GetUtf8Attribute(L"location"));
    return this;
}

} // namespace Vellum
