#include "Lib/pluginkit/CmsPreviewManager.h"

#include "Interface/Base/Exception.h"
#include "Interface/PagePeek/IInspectorManager.h"
#include "Interface/PagePeek/IWebBrowserComponent.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Logger/Logger.h"
#include "Win/CodePage.h"

namespace QM::PluginKit
{

// The plug-in's builder as long as the plug-in runs; afterwards pages build nothing.
class CCmsPreviewManager::CBuilderLink final : public ICmsPreviewBuilder
{
public:
    explicit CBuilderLink(ICmsPreviewBuilder& builder) : m_pBuilder(&builder) {}
    void Build(std::wstring& sOut, const std::wstring& sPath) override
    {
        sOut.clear();
        if (m_pBuilder)
            m_pBuilder->Build(sOut, sPath);
    }
    std::vector<SPreviewMapEntry> GetMapEntries() const override
    {
        return m_pBuilder ? m_pBuilder->GetMapEntries() : std::vector<SPreviewMapEntry>();
    }
    std::wstring GetTemplateUrl() const override { return m_pBuilder ? m_pBuilder->GetTemplateUrl() : std::wstring(); }
    void Forget() { m_pBuilder = nullptr; }

private:
    ICmsPreviewBuilder* m_pBuilder;
};

CCmsPreviewManager::CCmsPreviewManager(QM::SyntaxParser::ISynxDocumentManager* pDocuments, ICmsPreviewBuilder& builder,
                                       SCmsPreviewStyle style)
    : m_pDocuments(pDocuments), m_pBuilder(std::make_shared<CBuilderLink>(builder)), m_style(std::move(style))
{
}

CCmsPreviewManager::~CCmsPreviewManager() = default;

void CCmsPreviewManager::Detach()
{
    m_pPage.reset();
    if (m_pBuilder)
        m_pBuilder->Forget();
    m_pBuilder.reset();
}

bool CCmsPreviewManager::AttachDocument(QM::SDK::IDocument* pDocument)
{
    m_pPage.reset();
    if (!pDocument || !m_pBuilder)
        return false;
    const std::wstring sPath = pDocument->GetPathName();
    if (!IsTemplateFile(sPath))
        return false;
    m_pPage = std::make_shared<CCmsPreviewPage>(m_pBuilder, m_pDocuments, sPath, m_style);
    return true;
}

QM::PagePeek::IHTMLInspectorHandlerWraper* CCmsPreviewManager::CreateInspectorHandler(QM::SDK::IDocument*)
{
    if (!m_pPage)
        return nullptr;
    try
    {
        // Nothing is rendered before the preview is shown: the handler takes the page's tree
        // when the inspector first reads it after a rendering.
        return new CCmsInspectorHandler(m_pPage);
    }
    catch (const QM::Base::CException& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, e.GetMessage() + L" " + m_pPage->GetDocumentPath());
    }
    catch (const std::exception& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                m_style.sError + L" " + m_pPage->GetDocumentPath() + L": " + Win::FromUtf8(e.what()));
    }
    return nullptr;
}

QM::PagePeek::IHTMLPreviewHandlerWraper* CCmsPreviewManager::CreatePreviewHandler(QM::SDK::IDocument*)
{
    return m_pPage ? new CCmsPreviewHandler(m_pPage) : nullptr;
}

boost::signals2::connection OfferDocumentsAgainWhenProjectsOpen(QM::SDK::IApplication* pApp)
{
    QM::Projectory::IProjectory* pProject = nullptr;
    try
    {
        pProject = pApp ? QM::Projectory::FindProjectory(pApp) : nullptr;
    }
    catch (const QM::Base::CException&)
    {
    }
    if (!pProject)
        return {};
    return pProject->sigProjectOpened.connect(
        [pApp](QM::Projectory::IProjectory*)
        {
            try
            {
                const auto pBrowser =
                    std::dynamic_pointer_cast<QM::PagePeek::IWebBrowserComponent>(pApp->GetComponent(L"IWebBrowserComponent"));
                if (QM::PagePeek::IInspectorManager* pInspectors = pBrowser ? pBrowser->GetInspectorManager() : nullptr)
                    pInspectors->OfferDocumentsAgain();
            }
            catch (const QM::Base::CException&)
            {
                // No preview: nothing shows the templates.
            }
        });
}

} // namespace QM::PluginKit
