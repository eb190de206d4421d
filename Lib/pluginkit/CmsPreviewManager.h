#pragma once
// What a CMS plug-in registers with the preview's inspector manager: for a template file of the
// plug-in's kind it makes the kit's page over the plug-in's preview builder and gives the preview
// and inspector handlers over it. The plug-in says which files qualify; a page without an HTML
// tree gets no inspector (logged), so that the preview still shows it.

#include "Interface/PagePeek/IHTMLManager.h"
#include "Lib/pluginkit/CmsPreviewPage.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{
class ISynxDocumentManager;
}

namespace QM::PluginKit
{

class CCmsPreviewManager : public QM::PagePeek::IHTMLManager
{
public:
    // The builder lives with the plug-in: Detach before it goes.
    CCmsPreviewManager(QM::SyntaxParser::ISynxDocumentManager* pDocuments, ICmsPreviewBuilder& builder,
                       SCmsPreviewStyle style);
    ~CCmsPreviewManager() override;

    // True, with a new page for it, for a file IsTemplateFile accepts; the page before is let go.
    bool AttachDocument(QM::SDK::IDocument* pDocument) override;
    // Over the page of the last AttachDocument; null (and a log line) when the page has no HTML
    // tree.
    QM::PagePeek::IHTMLInspectorHandlerWraper* CreateInspectorHandler(QM::SDK::IDocument* pDocument) override;
    QM::PagePeek::IHTMLPreviewHandlerWraper* CreatePreviewHandler(QM::SDK::IDocument* pDocument) override;

    virtual bool IsTemplateFile(const std::wstring& sPath) const = 0;
    const std::shared_ptr<CCmsPreviewPage>& GetPage() const { return m_pPage; }
    // The plug-in stops: the pages the preview still holds no longer reach its builder, and
    // nothing is attached any more.
    void Detach();

private:
    class CBuilderLink;

    QM::SyntaxParser::ISynxDocumentManager* m_pDocuments;
    std::shared_ptr<CBuilderLink> m_pBuilder;
    const SCmsPreviewStyle m_style;
    std::shared_ptr<CCmsPreviewPage> m_pPage;
};

// Each project opened has the preview offer the documents whose frames no manager took to the
// managers again: a site opened after its templates were takes them then. An empty connection in
// a program without projects or without the preview.
boost::signals2::connection OfferDocumentsAgainWhenProjectsOpen(QM::SDK::IApplication* pApp);

} // namespace QM::PluginKit
