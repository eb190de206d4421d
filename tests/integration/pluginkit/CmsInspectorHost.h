#pragma once
// A CMS plug-in's template in the inspector of the running program, as the user reaches it: the
// template's frame made current and switched to the inspector mode, the inspector's page read
// through the web engine, real clicks of the left button on its elements, and the element the
// page frames. For the host tests of the plug-ins that register their pages with the preview.

#include "Interface/PagePeek/IWebBrowserComponent.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Lib/testing/PumpUntil.h"
#include "PagePeek/HandlerManagement/PreviewDocument.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLDOMContent.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/PaneHighLighters.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/HTMLNodes.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManager.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManagerStorage.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "PagePeek/components/Inspector/Inspector.h"
#include "PagePeek/components/Ui/FrameStorage.h"
#include "PagePeek/components/Ui/UIManager.h"
#include "PagePeek/components/Ui/ViewStorage/ViewStorageBrowser.h"
#include "PagePeek/components/Ui/WebBrowserView.h"
#include "Win/CodePage.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace CmsInspectorTest
{

class CCmsInspection
{
public:
    explicit CCmsInspection(QM::SDK::IApplication& app) : m_app(app) {}

    QM::PagePeek::CUIManager* UI()
    {
        auto pBrowser = std::dynamic_pointer_cast<QM::PagePeek::IWebBrowserComponent>(m_app.GetComponent(L"IWebBrowserComponent"));
        return pBrowser ? dynamic_cast<QM::PagePeek::CUIManager*>(pBrowser->GetUIManager()) : nullptr;
    }
    // The document's frame in the inspector mode, its page built there with the text.
    bool Inspect(QM::SDK::IDocument* pDocument, const std::wstring& sText)
    {
        pDocument->Activate();
        if (!QM::Testing::PumpUntil([&] { return UI() && UI()->GetCurrentFrameStorageImpl() &&
                                                 UI()->GetCurrentFrameStorageImpl()->GetDocument() == pDocument; }, 10000))
        {
            ADD_FAILURE() << "the document's frame never became the current one";
            return false;
        }
        m_pFrame = UI()->GetCurrentFrameStorageImpl();
        m_pFrame->SwitchToGroup(2);
        m_pBrowser = dynamic_cast<QM::PagePeek::CWebBrowserView*>(m_pFrame->GetBrowserViewStorage()->GetBrowser());
        if (!m_pBrowser || !Inspector() || !Inspector()->IsStarted())
        {
            ADD_FAILURE() << "the inspector was not started";
            return false;
        }
        return PageShows(sText);
    }
    bool PageShows(const std::wstring& sText)
    {
        const bool bShown = QM::Testing::PumpUntil(
            [&] { return Script(L"document.body ? document.body.innerText : ''").find(sText) != std::wstring::npos; }, 20000);
        EXPECT_TRUE(bShown) << "the inspector's page with \"" << Win::ToUtf8(sText) << "\": "
                            << Win::ToUtf8(Script(L"document.documentElement ? document.documentElement.outerHTML : ''"))
                            << "\nthe code pane: " << Win::ToUtf8(Code()->GetAllText());
        return bShown;
    }
    // The script's answer in the page's agent world.
    std::wstring Script(const std::wstring& sScript)
    {
        std::wstring sResult;
        bool bDone = false;
        m_pBrowser->RunAgentScript(sScript, [&](const std::wstring& s) { sResult = s; bDone = true; });
        EXPECT_TRUE(QM::Testing::PumpUntil([&] { return bDone; }, 10000)) << "no answer from the page";
        return sResult;
    }
    QM::PagePeek::CInspector* Inspector() const { return m_pFrame->GetPreviewDocument()->GetInspectorImpl(); }
    QM::PagePeek::CViewContentManagerStorageWithCSS* Storage() const { return Inspector()->GetViewContentManagerStorage(); }
    QM::PagePeek::CHTMLCodeContent* Code() const { return Storage()->GetHTMLCodeManager()->GetHTMLContent(); }
    // The page's element of the tag whose inner HTML starts so, the first in document order; null
    // for none.
    std::shared_ptr<QM::PagePeek::CHtmlElementWraped> ElementStarting(const std::wstring& sTag, const std::wstring& sText)
    {
        QM::PagePeek::CHTMLDOMContent* pDom = Storage()->GetHTMLDOMManager()->GetDOMContent();
        for (auto p = pDom->GetContentNodeTree()->begin(); p; p = QM::PagePeek::CHTMLDOMContent::NodeTree::next(p))
            if (!p->data->IsRoot() && p->data->GetElement()->GetTagName() == sTag &&
                p->data->GetElement()->GetInnerHTML().rfind(sText, 0) == 0)
                return p->data->GetElement();
        return nullptr;
    }
    std::shared_ptr<QM::PagePeek::CHtmlElementWraped> ElementWithId(const std::wstring& sId)
    {
        QM::PagePeek::CHTMLDOMContent* pDom = Storage()->GetHTMLDOMManager()->GetDOMContent();
        for (auto p = pDom->GetContentNodeTree()->begin(); p; p = QM::PagePeek::CHTMLDOMContent::NodeTree::next(p))
            if (!p->data->IsRoot() && p->data->GetElement()->GetAttribute(L"id") == sId)
                return p->data->GetElement();
        return nullptr;
    }
    // A real click of the left button in the middle of the element.
    void Click(QM::PagePeek::CHtmlElementWraped& element)
    {
        const Win::RECT r = element.GetBoundingRect();
        QWidget* pWidget = m_pBrowser->GetWidget();
        QApplication::setActiveWindow(pWidget->window());
        // The page listens before the input comes.
        Script(L"1");
        QTest::mouseClick(pWidget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          pWidget->mapTo(pWidget->window(), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2)));
    }
    // The id of the element the page's frame is drawn round; "?" for none.
    std::wstring FramedId()
    {
        auto* pHighLighter =
            dynamic_cast<QM::PagePeek::CHTMLDOMContentHighLighter*>(Storage()->GetHTMLDOMManager()->GetHighLighter());
        auto* pNode = pHighLighter ? dynamic_cast<QM::PagePeek::CHTMLDOMContentNode*>(pHighLighter->GetLastNode().get()) : nullptr;
        return pNode && pNode->GetElement() ? pNode->GetElement()->GetAttribute(L"id") : L"?";
    }

protected:
    QM::SDK::IApplication& m_app;
    QM::PagePeek::CFrameStorage* m_pFrame = nullptr;
    QM::PagePeek::CWebBrowserView* m_pBrowser = nullptr;
};

} // namespace CmsInspectorTest
