#include "Plugins/Vellum/Components/Theme/VellumWebBrowserHandlers.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Logger/Logger.h"
#include "Plugins/Vellum/Components/Theme/VellumThemePreviewBuilder.h"
#include "Plugins/Vellum/Components/VellumLookups.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <fstream>

namespace Vellum
{

QM::PluginKit::SCmsPreviewStyle VellumPreviewStyle()
{
    return {L"Vellum", L"/css/tempalte.css", L"_qmveltetmp", L"VellumTheme Synx Error!"};
}

// The plug-in's builder as the kit's page asks for it.
class CVellumThemeWBManager::CBuilder final : public QM::PluginKit::ICmsPreviewBuilder
{
public:
    explicit CBuilder(CVellumThemePreviewBuilder& builder) : m_pBuilder(&builder) {}
    void Build(std::wstring& sOut, const std::wstring& sPath) override
    {
        sOut.clear();
        if (m_pBuilder)
            m_pBuilder->Build(sOut, sPath);
    }
    std::vector<QM::PluginKit::SPreviewMapEntry> GetMapEntries() const override
    {
        return m_pBuilder ? m_pBuilder->GetMapEntries() : std::vector<QM::PluginKit::SPreviewMapEntry>();
    }
    std::wstring GetTemplateUrl() const override { return m_pBuilder ? m_pBuilder->GetTemplateUrl() : std::wstring(); }
    // The plug-in's builder goes: pages still shown render nothing.
    void Forget() { m_pBuilder = nullptr; }

private:
    CVellumThemePreviewBuilder* m_pBuilder;
};

CVellumThemeWBManager::CVellumThemeWBManager(QM::SDK::IApplication* pApp, CVellumThemePreviewBuilder& builder)
    : m_pApp(pApp), m_pBuilder(std::make_shared<CBuilder>(builder))
{
}

CVellumThemeWBManager::~CVellumThemeWBManager() = default;

void CVellumThemeWBManager::Detach()
{
    // The handlers the preview keeps hold their pages, which keep the adapter: it no longer
    // reaches the plug-in's builder.
    m_pPage.reset();
    if (m_pBuilder)
        m_pBuilder->Forget();
    m_pBuilder.reset();
}

std::wstring CVellumThemeWBManager::ProjectFolder() const
{
    try
    {
        QM::Projectory::IProjectory* pProject = ProjectOf(m_pApp);
        return pProject->IsOpened() ? pProject->GetProjectFolder() : std::wstring();
    }
    catch (const QM::Base::CException&)
    {
        return {};
    }
}

bool CVellumThemeWBManager::IsVellumSite() const
{
    const std::wstring sFolder = ProjectFolder();
    if (sFolder.empty())
        return false;
    std::ifstream in(Win::ToUtf8(sFolder + L"/configuration.php"));
    std::string sLine;
    while (std::getline(in, sLine))
        if (sLine.find(" VEzoder") != std::string::npos)
            return true;
    return false;
}

bool CVellumThemeWBManager::IsTemplateFile(const std::wstring& sPath) const
{
    if (sPath.size() < 4 || sPath.find(L".php") != sPath.size() - 4 || !IsVellumSite())
        return false;
    const std::wstring sFolder = ProjectFolder();
    for (const wchar_t* szBelow : {L"/templates/", L"/administrator/templates/", L"/components/"})
        if (sPath.find(sFolder + szBelow) != std::wstring::npos)
            return true;
    return false;
}

bool CVellumThemeWBManager::AttachDocument(QM::SDK::IDocument* pDocument)
{
    m_pPage.reset();
    if (!pDocument || !m_pBuilder)
        return false;
    const std::wstring sPath = pDocument->GetPathName();
    if (!IsTemplateFile(sPath))
        return false;
    QM::SyntaxParser::ISynxDocumentManager* pDocuments = nullptr;
    try
    {
        pDocuments = ParserOf(m_pApp)->GetSynxDocManager();
    }
    catch (const QM::Base::CException&)
    {
    }
    m_pPage = std::make_shared<QM::PluginKit::CCmsPreviewPage>(m_pBuilder, pDocuments, sPath, VellumPreviewStyle());
    return true;
}

QM::PagePeek::IHTMLInspectorHandlerWraper* CVellumThemeWBManager::CreateInspectorHandler(QM::SDK::IDocument*)
{
    if (!m_pPage)
        return nullptr;
    try
    {
        // Nothing is rendered before the preview is shown: the handler takes the page's tree
        // when the inspector first reads it after a rendering.
        return new QM::PluginKit::CCmsInspectorHandler(m_pPage);
    }
    catch (const QM::Base::CException& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, e.GetMessage() + L" " + m_pPage->GetDocumentPath());
    }
    catch (const std::exception& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, VellumPreviewStyle().sError + L" " + m_pPage->GetDocumentPath() + L": " +
                                                         Win::FromUtf8(e.what()));
    }
    return nullptr;
}

QM::PagePeek::IHTMLPreviewHandlerWraper* CVellumThemeWBManager::CreatePreviewHandler(QM::SDK::IDocument*)
{
    return m_pPage ? new QM::PluginKit::CCmsPreviewHandler(m_pPage) : nullptr;
}

} // namespace Vellum
