// The preview component's start without the host: what it needs of the application.

#include "Interface/PagePeek/IUIManager.h"
#include "Lib/testing/FakeApplication.h"
#include "PagePeek/components/WebBrowserComponent.h"

#include <gtest/gtest.h>

namespace
{

// The application as the host is when it starts the components: a main frame that answers null
// here, and no parser component.
class CAppWithoutParser : public QM::Testing::CFakeApplication
{
public:
    QM::SDK::IMainFrame* GetMainFrame() override { return nullptr; }
};

TEST(PagePeekComponentInit, WithoutTheParserTheStartEndsWithTheStoragesError)
{
    CAppWithoutParser app;
    QM::PagePeek::CWebBrowserComponent component;
    EXPECT_EQ(component.GetComponentName(), L"IWebBrowserComponent");
    EXPECT_NE(component.GetInspectorManager(), nullptr) << "made with the component";
    EXPECT_EQ(component.GetHandlerManager(), nullptr) << "made by the start";
    try
    {
        component.InitComponent(&app);
        ADD_FAILURE() << "started without a parser";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_NE(e.GetMessage().find(L"Can't find component IParserComponent"), std::wstring::npos)
            << e.GetNarrowMessage();
    }
    // What the start made before the lookup is there and has no frame.
    ASSERT_NE(component.GetUIManager(), nullptr);
    EXPECT_EQ(component.GetUIManager()->GetCurrentFrameStorage(), nullptr);
    EXPECT_NE(component.GetHandlerManager(), nullptr);
    EXPECT_EQ(component.GetCurrentEditView(), nullptr);
    EXPECT_EQ(component.GetCurrentWebBrowserView(), nullptr);
}

} // namespace
