#pragma once
// Vellum's programming interface in the help pane: the topics of "VellumData/vellumhlp.xml"
// (class, method, var and function elements; methods and member variables belong to the class
// read last), each with its page below the help site of the setting "Vellum"/"HelpBase", for a
// caret in PHP code.

#include "Lib/pluginkit/IndexHelp.h"

namespace Vellum
{

class CVellumDynHelpHandler : public QM::PluginKit::CQuietIndexHelpProvider
{
public:
    explicit CVellumDynHelpHandler(QM::SDK::IApplication* pApp);

    // Captions: "Name class", "name function", "Class::name method" (a member variable too).
    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;

private:
    std::wstring m_sCurrentClass;
};

} // namespace Vellum
