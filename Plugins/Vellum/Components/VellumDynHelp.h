#pragma once
// Vellum's programming interface in the help pane: the topics of "VellumData/vellumhlp.xml"
// (class, method, var and function elements; methods and member variables belong to the class
// read last), each with its page below the help site of the setting "Vellum"/"HelpBase", for a
// caret in PHP code.

#include "Lib/pluginkit/IndexHelp.h"

#include <atomic>

namespace Vellum
{

class CVellumDynHelpHandler : public QM::PluginKit::CIndexHelpProvider
{
public:
    explicit CVellumDynHelpHandler(QM::SDK::IApplication* pApp);

    // Reads the index the first time; later calls leave it as it is (a second reading would list
    // every topic twice). A broken index raises the reader's error once, the topics before the
    // fault kept.
    void Init(QM::SDK::IApplication* pApp) override;
    // False, not an error, without an active edit view or its parser document: the pane's other
    // providers are still asked.
    bool IsCurrentLanguage() override;
    // Captions: "Name class", "name function", "Class::name method" (a member variable too).
    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;

private:
    std::wstring m_sCurrentClass;
    std::atomic<bool> m_bInitialised{false};
};

} // namespace Vellum
