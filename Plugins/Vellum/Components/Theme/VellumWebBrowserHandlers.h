#pragma once
// A Vellum site's templates in the web-browser preview: for a template file of the open site the
// preview shows the page the template preview builder makes of it, and its inspector maps the
// page's elements to the template's source and back (the kit's CMS page and handlers over the
// plug-in's builder). Registered with the preview's inspector manager when the plug-in starts.

#include "Interface/PagePeek/IHTMLManager.h"
#include "Lib/pluginkit/CmsPreviewPage.h"

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
class IDocument;
} // namespace QM::SDK

namespace Vellum
{

class CVellumThemePreviewBuilder;

// What the Vellum pages are called and carry.
QM::PluginKit::SCmsPreviewStyle VellumPreviewStyle();

class CVellumThemeWBManager final : public QM::PagePeek::IHTMLManager
{
public:
    CVellumThemeWBManager(QM::SDK::IApplication* pApp, CVellumThemePreviewBuilder& builder);
    ~CVellumThemeWBManager() override;

    // True, with a new page for it, for a template file of the open Vellum site.
    bool AttachDocument(QM::SDK::IDocument* pDocument) override;
    // Over the page of the last AttachDocument; null (and a log line) when the page has no HTML
    // tree, so that the preview still shows the page.
    QM::PagePeek::IHTMLInspectorHandlerWraper* CreateInspectorHandler(QM::SDK::IDocument* pDocument) override;
    QM::PagePeek::IHTMLPreviewHandlerWraper* CreatePreviewHandler(QM::SDK::IDocument* pDocument) override;

    // The project folder holds "configuration.php" with a line naming " VEzoder".
    bool IsVellumSite() const;
    // A PHP file (".php" its only and last such part) below the site's templates, administrator
    // templates or components folder.
    bool IsTemplateFile(const std::wstring& sPath) const;
    const std::shared_ptr<QM::PluginKit::CCmsPreviewPage>& GetPage() const { return m_pPage; }
    // The plug-in stops: the builder goes, nothing is attached any more.
    void Detach();

private:
    class CBuilder;
    std::wstring ProjectFolder() const;

    QM::SDK::IApplication* m_pApp;
    std::shared_ptr<CBuilder> m_pBuilder;
    std::shared_ptr<QM::PluginKit::CCmsPreviewPage> m_pPage;
};

} // namespace Vellum
