#include "Plugins/Blogstead/Components/BlogsteadDynHelp.h"

namespace Blogstead
{

namespace
{

QM::PluginKit::SIndexHelpDescription Describe()
{
    QM::PluginKit::SIndexHelpDescription d;
    d.sTitle = L" : Blogstead";
    d.sIndexFile = L"BlogsteadData/blogsteadhlp.xml";
    d.sSettingsSection = L"Blogstead";
    d.sSiteSetting = L"HelpBase";
    d.sSiteDefault = L"https://developer.blogstead.example";
    d.sPluginName = L"Blogstead";
    return d;
}

} // namespace

CBlogsteadDynHelpHandler::CBlogsteadDynHelpHandler(QM::SDK::IApplication* pApp) : CQuietIndexHelpProvider(pApp, Describe())
{
}

QM::XML::IXmlElementHandler* CBlogsteadDynHelpHandler::OnElementStart(const QM::XML::SXmlElement& element)
{
    const std::wstring& sElement = element.m_sName;
    const std::string_view sName = element.GetUtf8Attribute(L"name");
    std::wstring sDisplay;
    if (sElement == L"class")
    {
        m_sCurrentClass.clear();
        QM::XML::AppendAttributeValue(sName, m_sCurrentClass);
        sDisplay = m_sCurrentClass + L" class";
    }
    else if (sElement == L"topic")
    {
        const std::string_view sKind = element.GetUtf8Attribute(L"dispname");
        if (sKind != "function")
            sDisplay = m_sCurrentClass + L"::";
        QM::XML::AppendAttributeValue(sName, sDisplay);
        sDisplay += L' ';
        QM::XML::AppendAttributeValue(sKind, sDisplay);
    }
    else
        return this;
    AddTopic(sName, std::move(sDisplay), element.GetUtf8Attribute(L"location"));
    return this;
}

} // namespace Blogstead
