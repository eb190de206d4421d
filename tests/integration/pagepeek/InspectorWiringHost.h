#pragma once
// The inspector's panes as the view content manager storage wires them, in the running host: a
// page opened as the user opens it (its style sheets written beside it first), the frame in the
// inspector mode with its browser offscreen, the storage with CSS bound to the page's source
// view and activated, so that the page is built, the panes filled and the style sheets the page
// names are opened and bound by the CSS document opener.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IView.h"
#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/BufferCSSContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/CSSCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLDOMContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/CSSDocOpener.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerManager.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/CodeContentView.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManager.h"
#include "PagePeek/components/Inspector/ContentManagment/Ui/ViewContentManagerStorage.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "PagePeek/components/Ui/FrameStorage.h"
#include "PagePeek/components/Ui/ViewStorage/ViewStorageBrowser.h"
#include "PagePeek/components/Ui/ViewStorage/ViewStorageCode.h"
#include "PagePeek/components/Ui/WebBrowserView.h"
#include "Quillmere/View/QuillmereView.h"
#include "Web/PageBridge.h"
#include "Win/File.h"
#include "Win/Path.h"
#include "tests/integration/inspector/InspectorTextHost.h"
#include "tests/integration/pagepeek/PagePeekHost.h"

#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace InspectorWiringTest
{

using namespace PagePeekTest;
using namespace QM::PagePeek;
using InspectorTest::Narrow;

inline std::wstring TextOf(QM::SDK::IDocument* pDocument)
{
    QM::SDK::IStandartView* pView = pDocument ? pDocument->GetActiveView() : nullptr;
    QM::Editor::IViewEdit* pEdit = pView ? pView->GetViewEdit() : nullptr;
    return pEdit ? pEdit->GetDocBuffer()->GetText(L"\n") : std::wstring();
}

// The page content's element of that id; null for none.
inline std::shared_ptr<CHTMLDOMContentNode> ElementOf(CHTMLDOMContent* pDom, const std::wstring& sId)
{
    for (auto p = pDom->GetContentNodeTree()->begin(); p; p = CHTMLDOMContent::NodeTree::next(p))
        if (!p->data->IsRoot() && p->data->GetElement()->GetAttribute(L"id") == sId)
            return p->data;
    return nullptr;
}

class InspectorWiringHost : public CPreviewFixture
{
protected:
    bool WiresItsOwnInspector() const override { return true; }
    void TearDown() override
    {
        m_pStorage.reset();
        m_pMain.reset();
        CPreviewFixture::TearDown();
    }
    // A file beside the page, its folders made.
    void Write(const std::wstring& sName, const std::string& sText)
    {
        std::filesystem::create_directories(std::filesystem::path(File(sName)).parent_path());
        Win::WriteFileAtomic(File(sName), sText);
    }
    // The page opened and shown in the inspector mode, its browser ready.
    bool OpenPage(const std::wstring& sName, const std::string& sText)
    {
        Write(sName, sText);
        m_pDoc = Open(sName, sText);
        m_pDocument = dynamic_cast<QM::SDK::IDocument*>(m_pDoc);
        if (!m_pDocument)
            return false;
        Activate(m_pDocument);
        m_pFrame = CurrentStorage();
        if (!m_pFrame)
            return false;
        m_pFrame->SwitchToGroup(2);
        m_pBrowser = dynamic_cast<CWebBrowserView*>(m_pFrame->GetBrowserViewStorage()->GetBrowser());
        if (!m_pBrowser || !WaitForPage(m_pBrowser, L"about:blank"))
            return false;
        m_pBrowser->GetPageBridge().SetSourceUrl(File(sName));
        m_pCSS = m_pFrame->GetCSSViewStorage();
        return m_pCSS && m_pCSS->Init();
    }
    // The storage bound to the page's source view and activated, then a change of the source
    // announced, as the inspector's first start does: the page built and the panes filled, and
    // the sheets the page names opened once it has been shown.
    bool Wire()
    {
        m_pMain = std::make_unique<CContentFillerManager>(&m_binds, nullptr, &DocTest::Host());
        m_pMain->Init();
        m_pStorage = std::make_unique<CViewContentManagerStorageWithCSS>(&m_binds, m_pMain.get(), m_pFrame, nullptr);
        m_pStorage->Bind(m_pFrame->GetTextView());
        m_pStorage->Activate();
        m_pMain->NotifySourceChanged();
        if (!WaitBuilt())
            return false;
        const bool bBound = DocTest::PumpUntil(
            [&] { return !m_pStorage->GetCSSDocOpener() || !m_pStorage->GetCSSDocOpener()->AreFilesWaiting(); }, 15000);
        EXPECT_TRUE(bBound) << "the page's sheets were not opened after it was shown";
        return bBound;
    }
    // Until the page in the inspector's browser holds the element of the source's last id.
    bool WaitBuilt(const std::wstring& sId = L"last")
    {
        const bool bBuilt = DocTest::PumpUntil(
            [&]
            {
                return Agent(m_pBrowser, L"document.getElementById('" + sId + L"') ? 'y' : 'n'") == L"y";
            },
            15000);
        EXPECT_TRUE(bBuilt) << "the inspector's page with #" << Narrow(sId) << " was not built";
        return bBuilt;
    }
    std::wstring Computed(const std::wstring& sId, const std::wstring& sProperty)
    {
        m_pBrowser->GetPageBridge().Flush();
        return Agent(m_pBrowser, L"getComputedStyle(document.getElementById('" + sId + L"'))." + sProperty);
    }
    QM::Editor::IViewEdit* PaneEdit() { return m_pCSS->GetStandartView()->GetViewEdit(); }
    std::wstring PaneText() { return PaneEdit()->GetDocBuffer()->GetText(L"\n"); }
    // The caret in the pane right after the first occurrence of the text.
    bool CaretAfter(const std::wstring& sText)
    {
        QM::Editor::IDocBuffer* pBuffer = PaneEdit()->GetDocBuffer();
        for (int y = 0; y < pBuffer->GetLinesCount(); ++y)
        {
            QM::Editor::CTextIterator from = pBuffer->Begin();
            from.SetPos(0, y);
            QM::Editor::CTextIterator to = from;
            to.SetPos(from.GetCurLineLength(), y);
            const std::size_t n = pBuffer->GetText(from, to, L"\n").find(sText);
            if (n == std::wstring::npos)
                continue;
            QM::Editor::CTextIterator pos = pBuffer->Begin();
            pos.SetPos(int(n + sText.size()), y);
            PaneEdit()->GetTextProcessor()->GetSelection()->SetSel(
                QM::Editor::SViewRange(*PaneEdit()->GetViewBuffer(), QM::Editor::SDocRange(pos, pos)), true);
            return true;
        }
        return false;
    }
    // With QM_SHOT_DIR set, the sheet's editor and the inspector's page as pictures there
    // (<name>-sheet.png, <name>-page.png), for a reader to look at.
    void Shot(QM::SDK::IDocument* pSheet, const std::string& sName)
    {
        const char* pszDir = std::getenv("QM_SHOT_DIR");
        if (!pszDir)
            return;
        m_pBrowser->GetPageBridge().Flush();
        Agent(m_pBrowser, L"document.body.offsetHeight");
        DocTest::Pump(300);
        auto* pSheetView = dynamic_cast<CQuillmereView*>(pSheet->GetActiveView());
        if (pSheetView)
        {
            // The sheet was opened behind the page: its view is shown at a readable size for the picture.
            pSheetView->GetWidget()->resize(700, 160);
            DocTest::Pump(100);
        }
        if (pSheetView)
            pSheetView->GetWidget()->grab().save(QString::fromStdString(std::string(pszDir) + "/" + sName + "-sheet.png"));
        m_pBrowser->GetWidget()->grab().save(QString::fromStdString(std::string(pszDir) + "/" + sName + "-page.png"));
    }
    // Keys typed into the pane as the keyboard types them, with the pane holding the focus.
    void TypeInPane(const std::string& sKeys)
    {
        auto* pView = dynamic_cast<CQuillmereView*>(m_pCSS->GetStandartView());
        ASSERT_NE(pView, nullptr);
        PaneEdit()->GetWnd()->sigSetFocus(nullptr);
        DocTest::Type(pView, sKeys);
    }
    CCSSDocOpener* Opener() const { return m_pStorage->GetCSSDocOpener(); }
    // The open document of the file, null for none.
    QM::SDK::IDocument* OpenDocumentOf(const std::wstring& sName)
    {
        for (QM::SDK::IDocument* p : DocTest::Manager().GetDocuments())
            if (p && Win::PathsEqual(p->GetPathName(), std::filesystem::path(File(sName)).lexically_normal().wstring()))
                return p;
        return nullptr;
    }
    // The file names of the documents the opener binds, in its order.
    std::vector<std::wstring> BoundNames()
    {
        std::vector<std::wstring> a;
        for (QM::SDK::IDocument* p : Opener()->GetOpenedDocuments())
            a.push_back(std::filesystem::path(p->GetPathName()).filename().wstring());
        return a;
    }

    CQuillmereDoc* m_pDoc = nullptr;
    CFrameStorage* m_pFrame = nullptr;
    CWebBrowserView* m_pBrowser = nullptr;
    CViewStorageCodeCSS* m_pCSS = nullptr;
    CNodeBindStorage m_binds;
    std::unique_ptr<CContentFillerManager> m_pMain;
    std::unique_ptr<CViewContentManagerStorageWithCSS> m_pStorage;
};

} // namespace InspectorWiringTest
