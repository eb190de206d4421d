// The view content managers of the inspector's panes in the running host: what each makes and
// in which order, their names, the CSS pane's manager before and after its pane has a view, and
// the managers gone with their storage leaving nothing connected behind.

#include "Interface/Editor/IWnd.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/ContentHighLighter.h"
#include "PagePeek/components/Inspector/ContentManagment/Navigation/ContentNavigator.h"
#include "tests/integration/pagepeek/InspectorWiringHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ViewContentTest
{

using namespace InspectorWiringTest;

class ViewContentHost : public InspectorWiringHost
{
protected:
    const char* const kPage = "<!DOCTYPE html>\n<html><head><style>p { color: red }</style></head>\n"
                              "<body><p id=\"last\">x</p></body></html>\n";
    void MakeStorage()
    {
        m_pMain = std::make_unique<CContentFillerManager>(&m_binds, nullptr, &DocTest::Host());
        m_pMain->Init();
        m_pStorage = std::make_unique<CViewContentManagerStorageWithCSS>(&m_binds, m_pMain.get(), m_pFrame, nullptr);
    }
};

TEST_F(ViewContentHost, EachManagerMakesItsPartsInOrderAndIsFoundByItsName)
{
    ASSERT_TRUE(OpenPage(L"page.html", kPage));
    MakeStorage();
    m_pStorage->CreateManagers();
    const std::vector<std::unique_ptr<IViewContentManager>>& aManagers = m_pStorage->GetManagers();
    ASSERT_EQ(aManagers.size(), 3u);
    const struct
    {
        std::wstring sName;
        std::wstring sContent;
    } aExpected[] = {
        {L"HTMLCodeViewContentManager", L"CHTMLCodeContent"},
        {L"HTMLDOMViewContentManager", L"CHTMLDOMContent"},
        {L"", L"CBufferCSSContent"},
    };
    for (std::size_t i = 0; i < aManagers.size(); ++i)
    {
        SCOPED_TRACE(i);
        auto* pManager = dynamic_cast<CViewContentManager*>(aManagers[i].get());
        ASSERT_NE(pManager, nullptr);
        EXPECT_EQ(pManager->GetName(), aExpected[i].sName);
        // When the created signal comes the navigator and the highlighter have their handler
        // chains and the content is there and is the navigator's.
        int nCreated = 0;
        boost::signals2::scoped_connection c = pManager->sigCreated.connect(
            [&]
            {
                ++nCreated;
                ASSERT_NE(pManager->GetNavigator(), nullptr);
                EXPECT_NE(pManager->GetNavigator()->GetHandlerStorage(), nullptr);
                ASSERT_NE(pManager->GetHighLighter(), nullptr);
                EXPECT_NE(pManager->GetHighLighter()->GetHandlerStorage(), nullptr);
                ASSERT_NE(pManager->GetManagedContent(), nullptr);
                EXPECT_EQ(pManager->GetManagedContent()->GetContentMetaType(), aExpected[i].sContent);
                EXPECT_EQ(pManager->GetNavigator()->GetPaneContent(), pManager->GetManagedContent());
            });
        EXPECT_EQ(pManager->GetNavigator(), nullptr);
        pManager->Create();
        EXPECT_EQ(nCreated, 1);
        EXPECT_EQ(pManager->GetViewController(), nullptr);
    }
    // The steps after the base's: the highlighters take their contents, the CSS pane's its
    // observer and its text's content.
    CHTMLCodeViewContentManager* pCode = m_pStorage->GetHTMLCodeManager();
    EXPECT_EQ(pCode->GetHighLighter()->GetContent(), pCode->GetManagedContent());
    CHTMLDOMViewContentManager* pDom = m_pStorage->GetHTMLDOMManager();
    EXPECT_EQ(pDom->GetHighLighter()->GetContent(), pDom->GetManagedContent());
    CDynCSSCodeViewContentManager* pDyn = m_pStorage->GetDynCSSManager();
    ASSERT_NE(pDyn->GetObserver(), nullptr);
    EXPECT_EQ(pDyn->GetObserver()->GetBufferContent(), pDyn->GetBufferContent());
    EXPECT_NE(pDyn->GetDynContent(), nullptr);

    EXPECT_EQ(m_pStorage->FindManager(L"HTMLDOMViewContentManager"), pDom);
    EXPECT_EQ(m_pStorage->FindManager(L"HTMLCodeViewContentManager"), pCode);
    EXPECT_EQ(m_pStorage->FindManager(L"NoSuchManager"), nullptr);
    // The two CSS managers have no name: the CSS pane's is the first without one.
    EXPECT_EQ(m_pStorage->FindManager(L""), pDyn);
}

TEST_F(ViewContentHost, TheCSSPanesManagerWaitsForItsViewAndBindsOnceItIsThere)
{
    Write(L"page.html", kPage);
    m_pDoc = Open(L"page.html", kPage);
    m_pDocument = dynamic_cast<QM::SDK::IDocument*>(m_pDoc);
    ASSERT_NE(m_pDocument, nullptr);
    Activate(m_pDocument);
    m_pFrame = CurrentStorage();
    ASSERT_NE(m_pFrame, nullptr);
    m_pCSS = m_pFrame->GetCSSViewStorage();
    ASSERT_EQ(m_pCSS->GetStandartView(), nullptr);
    MakeStorage();
    m_pStorage->CreateManagers();
    CDynCSSCodeViewContentManager* pDyn = m_pStorage->GetDynCSSManager();
    pDyn->Create();
    pDyn->Bind();
    EXPECT_EQ(pDyn->GetViewController(), nullptr);
    EXPECT_EQ(pDyn->GetReadOnlyManager(), nullptr);
    EXPECT_EQ(pDyn->GetNavigator()->GetPaneContent(), pDyn->GetManagedContent());

    // The inspector shown, the pane's view made: a later Bind makes the controller over it.
    m_pFrame->SwitchToGroup(2);
    ASSERT_TRUE(m_pCSS->Init());
    ASSERT_NE(m_pCSS->GetStandartView(), nullptr);
    pDyn->Bind();
    ASSERT_NE(pDyn->GetDynController(), nullptr);
    EXPECT_EQ(pDyn->GetDynController()->GetView(), m_pCSS->GetStandartView());
    ASSERT_NE(pDyn->GetReadOnlyManager(), nullptr);
    EXPECT_EQ(pDyn->GetReadOnlyManager()->GetController(), pDyn->GetDynController());
    EXPECT_EQ(pDyn->GetDynContent()->GetDocBuffer(), m_pCSS->GetStandartView()->GetViewEdit()->GetDocBuffer());
}

TEST_F(ViewContentHost, TheManagersGoneWithTheirStorageLeaveNothingConnected)
{
    ASSERT_TRUE(OpenPage(L"page.html", kPage));
    QM::Editor::IViewEdit* pSource = m_pDocument->GetActiveView()->GetViewEdit();
    QM::Editor::IViewEdit* pPane = m_pCSS->GetStandartView()->GetViewEdit();
    const auto slots = [&]
    {
        return std::vector<std::size_t>{pSource->GetDocBuffer()->sigBeforeTextChange.num_slots(),
                                        pSource->GetTextProcessor()->GetSelection()->sigSelectionChanged.num_slots(),
                                        pPane->GetDocBuffer()->sigBeforeTextInsert.num_slots(),
                                        pPane->GetDocBuffer()->sigBeforeTextDelete.num_slots(),
                                        pPane->GetDocBuffer()->sigBeforeTextChange.num_slots(),
                                        pPane->GetWnd()->sigSetFocus.num_slots()};
    };
    const std::vector<std::size_t> aBefore = slots();
    m_pMain = std::make_unique<CContentFillerManager>(&m_binds, nullptr, &DocTest::Host());
    m_pMain->Init();
    const std::size_t nHandlers = m_pMain->GetHandlerStorage()->GetBroadcastHandlers().size();
    ASSERT_TRUE(Wire());
    EXPECT_NE(slots(), aBefore);
    EXPECT_GT(m_pMain->GetFillers().size(), 0u);
    m_pStorage.reset();
    EXPECT_EQ(slots(), aBefore);
    EXPECT_EQ(m_pMain->GetHandlerStorage()->GetBroadcastHandlers().size(), nHandlers);
    EXPECT_TRUE(m_pMain->GetFillers().empty());
    // The texts change and the manager refreshes as before, with nobody left to hear.
    DocTest::Type(DocTest::ViewOf(m_pDoc), "x");
    m_pMain->Refresh(nullptr, nullptr, false);
    DocTest::Pump();
}

} // namespace ViewContentTest
