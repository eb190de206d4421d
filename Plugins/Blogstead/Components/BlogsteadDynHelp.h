#pragma once
// Blogstead's programming interface in the help pane: the topics of
// "BlogsteadData/blogsteadhlp.xml" (class and topic elements only; a topic belongs to the class
// read last), each with its page below the help site of the setting "Blogstead"/"HelpBase", for
// a caret in PHP code.

#include "Lib/pluginkit/IndexHelp.h"

namespace Blogstead
{

class CBlogsteadDynHelpHandler : public QM::PluginKit::CQuietIndexHelpProvider
{
public:
    explicit CBlogsteadDynHelpHandler(QM::SDK::IApplication* pApp);

    // Captions: "Name class"; "name function" for a topic whose dispname is "function"; else
    // "Class::name dispname", the class being the last one read (none before the first).
    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;

protected:
    // An index read again by libxml2 starts again without a class.
    void ForgetReading() override
    {
        m_sCurrentClass.clear();
        CQuietIndexHelpProvider::ForgetReading();
    }

private:
    std::wstring m_sCurrentClass;
};

} // namespace Blogstead
