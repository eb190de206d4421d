// The "Properties" bar of a real main frame shows a property page, and a picture of it is
// kept beside the tests.
#include "Quillmere/DocBars/DocBarManager.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Quillmere/Preferences/PreferenceVariable.h"
#include "Quillmere/Preferences/PropertyPages.h"
#include "Win/Gui/App.h"

#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

using namespace QM::SDK;

TEST(PropertiesBar, TheMainFramesBarShowsAPropertyPage)
{
    CMainFrame frame{nullptr};
    ASSERT_TRUE(frame.LoadFrame(Win::RECT{0, 0, 1000, 700}));
    auto* pBars = dynamic_cast<CDocBarManager*>(frame.GetDocBarManager());
    ASSERT_NE(pBars, nullptr);
    auto* pBar = dynamic_cast<CPropertyBar*>(pBars->GetPropertyBarWnd());
    ASSERT_NE(pBar, nullptr);

    CPreferenceVariable host(L"db_host");
    host.SetString(L"localhost");
    host.GetPropInfo()->SetName(L"Host");
    host.GetPropInfo()->SetDescription(L"The database server");
    CPreferenceVariable port(L"db_port");
    port.SetInt(3306);
    port.GetPropInfo()->SetName(L"Port");
    CPreferenceVariable password(L"db_password");
    password.SetString(L"secret");
    password.GetPropInfo()->SetName(L"Password");
    password.GetPropInfo()->SetPasswordChar(L'*');

    IQMPropertyPage* pPage = pBar->CreatePage(L"Connection");
    pPage->AddVariable(&host, L"Server");
    pPage->AddVariable(&port, L"Server");
    pPage->AddVariable(&password, L"Login");
    pBar->ShowPage(pPage);
    Win::CApp::PumpMessages();

    ASSERT_EQ(pBar->GetGrid()->GetGroupCount(), 2);
    EXPECT_EQ(pBar->GetGrid()->GetShownText(pBar->GetGrid()->GetRows(1)[0]), L"******");
    const QPixmap picture = frame.GetWidget()->grab();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QStringLiteral("properties_bar_demo.png")));

    pBar->Clear();
    pPage->Release();
    frame.DestroyWindow();
    Win::CApp::PumpMessages();
}
