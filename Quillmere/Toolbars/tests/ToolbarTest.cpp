// The program's toolbars on a real main frame: their identifiers, the frame's change window,
// edit boxes that report every key and change and turn red, combo boxes that add case-
// insensitively, button rectangles, drop-down buttons, resource toolbars, withdrawn commands
// and a picture of the frame with its main toolbar.
#include "Quillmere/Toolbars/Toolbar.h"
#include "Interface/IBCG/IBCGControls.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/IMainFrame.h"
#include "Kit/KeyboardManager.h"
#include "Kit/ToolBarImages.h"
#include "Lib/testing/TempFolder.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/Commands/CommandsStorage.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Quillmere/Toolbars/MenuToolbarButton.h"
#include "Quillmere/Toolbars/ToolbarResources.h"
#include "TestCommandsStorage.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Gui/Accel.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Clipboard.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/QtConvert.h"
#include "Win/Path.h"

#include <boost/bind/bind.hpp>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QTest>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace Win;

namespace
{

// A command with a drawn image: a green square whose corners are magenta, the colour it asks
// to be drawn transparent in.
class CImageCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CImageCmd(const std::wstring& sCaption, int nMask = -1) : CEmptyCmd(sCaption), m_nMask(nMask)
    {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(QColor(0, 160, 0));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                image.setPixel(x, y, qRgb(255, 0, 255));
        m_bitmap.CreateFromImage(image);
        m_pBitmap = &m_bitmap;
    }
    std::wstring GetCommandName() override { return L"CImageCmd"; }
    int GetExtraData() override { return m_nMask; }

private:
    CBitmap m_bitmap;
    int m_nMask;
};

void Key(QWidget* pWidget, int nKey, const QString& sText, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, nKey, mods, sText);
    QApplication::sendEvent(pWidget, &press);
    QKeyEvent release(QEvent::KeyRelease, nKey, mods, sText);
    QApplication::sendEvent(pWidget, &release);
}

// The frame of the program with its toolbars; components fill the main toolbar from the fill
// signal, as plug-ins do.
// The frame registers its own commands (the tab-group, look and full-screen entries) while its
// window is made, before components fill the main toolbar, and ends the main toolbar with its
// "Full Screen" button.
constexpr UINT kFirstComponentCommand = 20008;
constexpr int kFrameButtons = 1;

class ToolbarFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pFrame = std::make_unique<CMainFrame>(nullptr);
        m_pStorage = m_pFrame->GetCommandsStorage();
    }
    void TearDown() override
    {
        m_pFrame.reset();
        CApp::PumpMessages();
    }
    bool Load(const std::function<void(QM::SDK::IToolBar*)>& fill = {})
    {
        if (fill)
            m_pFrame->sigFillToolBar.connect(fill);
        const bool bLoaded = m_pFrame->LoadFrame(RECT{0, 0, 900, 500});
        CApp::PumpMessages();
        return bLoaded;
    }
    CToolbar* Main() const { return dynamic_cast<CToolbar*>(m_pFrame->GetMainToolBar()); }
    template <class TButton> TButton* ButtonAt(CToolbar* pBar, int nIndex) const
    {
        return dynamic_cast<TButton*>(pBar->GetButton(nIndex));
    }

    std::unique_ptr<CMainFrame> m_pFrame;
    // The frame's own storage.
    QM::SDK::ICommandsStorage* m_pStorage = nullptr;
};

TEST_F(ToolbarFrame, IdentifiersComeFromOneCounterSharedByTheKinds)
{
    CToolbar::ResetToolbarNumbers();
    ASSERT_TRUE(Load());
    CToolbar* pMain = Main();
    ASSERT_NE(pMain, nullptr);
    EXPECT_EQ(pMain->GetDlgCtrlID(), 1101u);
    EXPECT_EQ(pMain->GetName(), L"Main Toolbar");
    EXPECT_EQ(pMain->GetWindowText(), L"MainToolbar");
    // The frame empties the main toolbar before the components fill it; its own button follows.
    ASSERT_EQ(pMain->GetCount(), kFrameButtons);
    EXPECT_EQ(pMain->GetButton(0)->GetText(), L"Full Screen");
    // The first toolbar made through the counter gets 1150, a resource toolbar right after it 1667.
    auto* pFind = dynamic_cast<CToolbar*>(m_pFrame->CreateToolBar(L"Find", Kit::CBRS_ALIGN_ANY));
    ASSERT_NE(pFind, nullptr);
    EXPECT_EQ(pFind->GetDlgCtrlID(), 1150u);
    EXPECT_EQ(pFind->GetName(), L"Find");
    EXPECT_EQ(pFind->GetWindowText(), L"Find");

    CResourceToolBar resourceBar;
    ASSERT_TRUE(resourceBar.Create(m_pFrame.get(), m_pStorage, L"Debug"));
    EXPECT_EQ(resourceBar.GetDlgCtrlID(), 1667u);
    EXPECT_EQ(resourceBar.GetName(), L"Debug");

    CSimpleToolbar simple;
    ASSERT_TRUE(simple.Create(m_pFrame.get(), m_pStorage));
    EXPECT_EQ(simple.GetDlgCtrlID(), 2u + 130u);
    EXPECT_EQ(simple.GetName(), L"");
}

TEST_F(ToolbarFrame, ButtonsAreAddedOnlyInsideTheFramesFillSignals)
{
    QM::SDK::IToolBar* pDynamic = nullptr;
    ASSERT_TRUE(Load(
        [&](QM::SDK::IToolBar* pBar)
        {
            ASSERT_NE(pBar, nullptr);
            pBar->AddButton(new CImageCmd(L"&Run"), -1, RECT{}, 0);
            pDynamic = m_pFrame->CreateToolBar(L"Tools", Kit::CBRS_ALIGN_TOP);
            pDynamic->AddButton(new CImageCmd(L"&Check"), -1, RECT{}, 1);
        }));
    CToolbar* pMain = Main();
    ASSERT_EQ(pMain->GetCount(), 1 + kFrameButtons);
    // The frame's own menu commands are numbered first; the button has its command's number.
    EXPECT_EQ(m_pFrame->GetStorage()->GetCommandById(int(pMain->GetButton(0)->GetID()))->GetCaption(),
              L"&Run");
    EXPECT_EQ(pMain->GetButton(0)->GetText(), L"&Run");
    EXPECT_EQ(pMain->GetCommands().size(), 1u + kFrameButtons);

    // Later (a component's timer, say) both refuse, and nothing is added. A refused command
    // was never taken over: the caller still owns it.
    auto* pLate = new CImageCmd(L"&Late");
    EXPECT_THROW(pMain->AddButton(pLate, -1, RECT{}, 0), QM::SDK::CErrorChangeGUI);
    EXPECT_THROW(pMain->AddEditBox(7, RECT{}, -1, -1, 0), QM::SDK::CErrorChangeGUI);
    EXPECT_THROW(pMain->InsertSeparator(-1), QM::SDK::CErrorChangeGUI);
    EXPECT_THROW(pDynamic->AddButton(pLate, -1, RECT{}, 0), QM::SDK::CErrorChangeGUI);
    EXPECT_EQ(pMain->GetCount(), 1 + kFrameButtons);
    EXPECT_EQ(m_pStorage->FindCommand(L"&Late"), nullptr);
    pLate->Release();
}

TEST(ToolbarCreation, ToolbarsNotCreatedOrWithDeadOwnersRefuse)
{
    CTestCommandsStorage storage;
    CMainToolbar mainBar;
    auto* pCmd = new CImageCmd(L"x");
    try
    {
        mainBar.AddButton(pCmd, -1, RECT{}, 0);
        ADD_FAILURE() << "an uncreated main toolbar took a button";
    }
    catch (const QM::SDK::CNotInitializeError& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Component Main Toolbar not initialize");
    }
    pCmd->Release();
    CMainFrameDynamicToolBar dynamicBar;
    EXPECT_THROW(dynamicBar.AddEditBox(1, RECT{}, -1, -1, 0), QM::SDK::CNotInitializeError);

    // The parent must be a live main frame, the storage alive.
    CWnd plain;
    ASSERT_TRUE(plain.Create(nullptr, 0, RECT{0, 0, 200, 100}, WS_OVERLAPPEDWINDOW));
    EXPECT_THROW(mainBar.Create(&plain, &storage), QM::Base::CAccessViolation);
    CSimpleToolbar simple;
    EXPECT_THROW(simple.Create(&plain, nullptr), QM::Base::CAccessViolation);
    plain.DestroyWindow();
}

// What a component hears from its edit box.
class CEditListener : public boost::signals2::trackable
{
public:
    explicit CEditListener(QM::IBCG::IBCGControlHandler* pHandler)
    {
        using namespace boost::placeholders;
        pHandler->sigControlMessage.connect(boost::bind(&CEditListener::OnMessage, this, _1, _2, _3));
        pHandler->sigControlNotify.connect(boost::bind(&CEditListener::OnNotify, this, _1));
    }
    std::vector<std::tuple<UINT, LPARAM, WPARAM>> m_aMessages;
    std::vector<int> m_aNotices;

private:
    void OnMessage(UINT message, LPARAM lParam, WPARAM wParam)
    {
        m_aMessages.emplace_back(message, lParam, wParam);
    }
    void OnNotify(int nCode) { m_aNotices.push_back(nCode); }
};

TEST_F(ToolbarFrame, EditBoxReportsEveryKeyAndChangeAndTurnsRedOnAlert)
{
    QM::IBCG::IBCGEditBoxHL* pEdit = nullptr;
    ASSERT_TRUE(Load([&](QM::SDK::IToolBar* pBar) { pEdit = pBar->AddEditBox(300, RECT{}, -1, -1, 0); }));
    ASSERT_NE(pEdit, nullptr);
    auto* pButton = ButtonAt<Kit::CToolBarEditBoxButton>(Main(), 0);
    ASSERT_NE(pButton, nullptr);
    ASSERT_NE(pButton->GetEditBox(), nullptr);
    QWidget* pBox = pButton->GetEditBox()->GetWidget();

    // A zero-width rectangle gives the box its standard width.
    RECT rc{-5, -5, -5, -5};
    Main()->GetButtonRect(&rc, 0);
    EXPECT_EQ(rc.right - rc.left, 150);

    CEditListener listener(pEdit);
    Key(pBox, Qt::Key_A, QStringLiteral("a"));
    Key(pBox, Qt::Key_B, QStringLiteral("b"));
    Key(pBox, Qt::Key_Backspace, QString());
    Key(pBox, Qt::Key_Left, QString()); // a key that changes nothing is still reported
    ASSERT_EQ(listener.m_aMessages.size(), 7u);
    const std::vector<UINT> aExpected = {WM_KEYDOWN, EN_UPDATE, WM_KEYDOWN, EN_UPDATE,
                                         WM_KEYDOWN, EN_UPDATE, WM_KEYDOWN};
    const std::vector<WPARAM> aKeys = {'A', 0, 'B', 0, VK_BACK, 0, VK_LEFT};
    for (std::size_t i = 0; i < aExpected.size(); ++i)
    {
        EXPECT_EQ(std::get<0>(listener.m_aMessages[i]), aExpected[i]) << i;
        EXPECT_EQ(std::get<2>(listener.m_aMessages[i]), aKeys[i]) << i;
        if (aExpected[i] == EN_UPDATE)
        {
            EXPECT_EQ(std::get<1>(listener.m_aMessages[i]), 0) << i;
        }
    }
    EXPECT_EQ(pEdit->GetText(), L"a");

    // A change by the program is a change too.
    listener.m_aMessages.clear();
    pEdit->SetText(L"needle", 1);
    EXPECT_EQ(pEdit->GetText(), L"needle");
    ASSERT_FALSE(listener.m_aMessages.empty());
    EXPECT_EQ(std::get<0>(listener.m_aMessages.back()), EN_UPDATE);

    // The alert fills the box with pure red where the toolbar draws it; clearing it restores
    // the normal background.
    pEdit->SetText(L"", 0);
    const auto probe = [&]
    {
        CApp::PumpMessages();
        const QImage frame = m_pFrame->GetWidget()->grab().toImage();
        const QPoint centre = pBox->mapTo(m_pFrame->GetWidget(), pBox->rect().center());
        return frame.pixelColor(centre);
    };
    pEdit->SetAlert(1);
    EXPECT_EQ(probe(), QColor(255, 0, 0));
    pEdit->SetAlert(0);
    EXPECT_NE(probe(), QColor(255, 0, 0));

    pEdit->Release();
    // The box keeps working without its handler.
    Key(pBox, Qt::Key_C, QStringLiteral("c"));
    EXPECT_EQ(pButton->GetContents(), L"c");
}

TEST_F(ToolbarFrame, EditBoxKeepsTheClipboardKeysAndTabGoesRoundTheBar)
{
    QM::IBCG::IBCGEditBoxHL* pFirst = nullptr;
    QM::IBCG::IBCGEditBoxHL* pSecond = nullptr;
    ASSERT_TRUE(Load(
        [&](QM::SDK::IToolBar* pBar)
        {
            pFirst = pBar->AddEditBox(301, RECT{0, 0, 120, 0}, -1, -1, 0);
            pSecond = pBar->AddEditBox(302, RECT{0, 0, 80, 0}, -1, -1, 0);
        }));
    QWidget* pBox = ButtonAt<Kit::CToolBarEditBoxButton>(Main(), 0)->GetEditBox()->GetWidget();
    RECT rc{};
    Main()->GetButtonRect(&rc, 1);
    EXPECT_EQ(rc.right - rc.left, 80);

    pFirst->SetText(L"cut me", 1);
    Key(pBox, Qt::Key_X, QStringLiteral("\x18"), Qt::ControlModifier);
    EXPECT_EQ(pFirst->GetText(), L"");
    Key(pBox, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
    EXPECT_EQ(pFirst->GetText(), L"cut me");
    Key(pBox, Qt::Key_Z, QStringLiteral("\x1a"), Qt::ControlModifier);
    EXPECT_EQ(pFirst->GetText(), L"");

    pFirst->SetFocus();
    CApp::PumpMessages();
    Key(pBox, Qt::Key_Tab, QStringLiteral("\t"));
    CApp::PumpMessages();
    EXPECT_FALSE(pFirst->HasFocus());
    EXPECT_TRUE(pSecond->HasFocus());
    // Escape hands the focus back to the frame.
    Key(ButtonAt<Kit::CToolBarEditBoxButton>(Main(), 1)->GetEditBox()->GetWidget(), Qt::Key_Escape,
        QString());
    CApp::PumpMessages();
    EXPECT_FALSE(pSecond->HasFocus());
    EXPECT_EQ(QApplication::focusWidget(), m_pFrame->GetWidget());
    pFirst->Release();
    pSecond->Release();
}

// A command that counts how often it ran.
class CCountingCmd : public QM::SDK::CEmptyCmd
{
public:
    CCountingCmd(const std::wstring& sCaption, int* pRuns) : CEmptyCmd(sCaption), m_pRuns(pRuns) {}
    void Execute(int) override { ++*m_pRuns; }
    std::wstring GetCommandName() override { return L"CCountingCmd"; }

private:
    int* m_pRuns;
};

TEST_F(ToolbarFrame, EditBoxKeepsItsKeysWhenTheFrameHasThemAsHotKeys)
{
    QM::IBCG::IBCGEditBoxHL* pEdit = nullptr;
    ASSERT_TRUE(Load([&](QM::SDK::IToolBar* pBar) { pEdit = pBar->AddEditBox(303, RECT{}, -1, -1, 0); }));
    // A command of the frame bound to Ctrl+V, as an editor's paste would be.
    int nRuns = 0;
    QM::SDK::ICommand* pCmd = new CCountingCmd(L"&Paste", &nRuns);
    const int nId = m_pStorage->AddCommand(pCmd, 0).m_nId;
    Kit::CKeyboardManager::Get().UpdateAcceleratorTable({MakeAccel('V', QM::SDK::kHotKeyCtrl, UINT(nId))},
                                                        m_pFrame.get());
    QWidget* pBox = ButtonAt<Kit::CToolBarEditBoxButton>(Main(), 0)->GetEditBox()->GetWidget();
    pEdit->SetFocus();
    CApp::PumpMessages();
    ASSERT_TRUE(pEdit->HasFocus());

    CEditListener listener(pEdit);
    SetClipboardText(L"from the clipboard");
    QTest::keyClick(pBox, Qt::Key_V, Qt::ControlModifier);
    CApp::PumpMessages();
    EXPECT_EQ(pEdit->GetText(), L"from the clipboard");
    EXPECT_EQ(nRuns, 0);
    // Ctrl went down first, then V: both reached the box and its handler.
    std::vector<WPARAM> aKeys;
    for (const auto& message : listener.m_aMessages)
        if (std::get<0>(message) == WM_KEYDOWN)
            aKeys.push_back(std::get<2>(message));
    EXPECT_EQ(aKeys, (std::vector<WPARAM>{VK_CONTROL, 'V'}));

    // Elsewhere the key is the frame's.
    m_pFrame->SetFocus();
    CApp::PumpMessages();
    QTest::keyClick(m_pFrame->GetWidget(), Qt::Key_V, Qt::ControlModifier);
    CApp::PumpMessages();
    EXPECT_EQ(nRuns, 1);
    Kit::CKeyboardManager::Get().UpdateAcceleratorTable({}, m_pFrame.get());
    pEdit->Release();
}

TEST_F(ToolbarFrame, ComboBoxAddsCaseInsensitivelyAndReportsItsNotices)
{
    QM::IBCG::IBCGComboBoxHL* pCombo = nullptr;
    ASSERT_TRUE(Load(
        [&](QM::SDK::IToolBar* pBar) {
            pCombo = pBar->AddComboBox(310, RECT{0, 0, 90, 22}, -1, -1, CBS_DROPDOWN, 200);
        }));
    ASSERT_NE(pCombo, nullptr);

    EXPECT_EQ(pCombo->AddItem(L"Alpha", 1), 0);
    EXPECT_EQ(pCombo->GetText(), L"Alpha"); // the first item is shown
    EXPECT_EQ(pCombo->AddItem(L"ALPHA", 2), 0);
    EXPECT_EQ(pCombo->AddItem(L"Beta", 3), 1);
    auto* pButton = ButtonAt<Kit::CToolBarComboBoxButton>(Main(), 0);
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(pButton->GetCount(), 2);
    EXPECT_EQ(pButton->GetComboBox()->GetCount(), 2);
    EXPECT_EQ(pButton->GetItemData(0), 1u);
    EXPECT_EQ(pCombo->FindItem(L"bEtA"), 1);
    EXPECT_EQ(pCombo->FindItem(L"Gamma"), -1);
    EXPECT_TRUE(pCombo->SelectItem(L"beta"));
    EXPECT_EQ(pCombo->GetText(), L"Beta");
    EXPECT_FALSE(pCombo->SelectItem(L"Gamma"));

    CEditListener listener(pCombo);
    pCombo->NotifySelection();
    EXPECT_EQ(listener.m_aNotices, (std::vector<int>{int(CBN_SELENDOK)}));
    // Keys typed into it are reported before it handles them.
    Key(pButton->GetComboBox()->GetWidget(), Qt::Key_Q, QStringLiteral("q"));
    bool bKeySeen = false;
    for (const auto& message : listener.m_aMessages)
        bKeySeen = bKeySeen || (std::get<0>(message) == WM_KEYDOWN && std::get<2>(message) == 'Q');
    EXPECT_TRUE(bKeySeen);

    pCombo->SetText(L"short", 0);
    EXPECT_FALSE(pCombo->IsTextClipped());
    pCombo->SetText(L"a text far too long for a box of ninety pixels", 0);
    EXPECT_TRUE(pCombo->IsTextClipped());

    pCombo->ClearItems();
    EXPECT_EQ(pCombo->FindItem(L"Alpha"), -1);
    EXPECT_EQ(pButton->GetComboBox()->GetCount(), 0);
    pCombo->Release();
}

TEST_F(ToolbarFrame, ButtonRectanglesServeEveryIndexAndKeepHandPlacedSizes)
{
    ASSERT_TRUE(Load(
        [&](QM::SDK::IToolBar* pBar)
        {
            pBar->AddButton(new CImageCmd(L"&One"), -1, RECT{}, 0);
            pBar->AddButton(new CImageCmd(L"&Two"), -1, RECT{0, 0, 0, 20}, 0); // no width: left alone
            pBar->InsertSeparator(-1);
            pBar->AddButton(new CImageCmd(L"&Three"), -1, RECT{0, 0, 60, 30}, 1);
        }));
    CToolbar* pMain = Main();
    ASSERT_EQ(pMain->GetCount(), 4 + kFrameButtons);
    pMain->AdjustLayout();
    CApp::PumpMessages();

    // The first button is served too; an index out of range leaves the rectangle alone.
    RECT rc0{-1, -1, -1, -1};
    pMain->GetButtonRect(&rc0, 0);
    const QRect geometry0 = pMain->GetButton(0)->GetButtonWidget()->geometry();
    EXPECT_EQ(ToQRect(rc0), geometry0);
    EXPECT_GT(rc0.right - rc0.left, 0);
    RECT untouched{1, 2, 3, 4};
    pMain->GetButtonRect(&untouched, 4 + kFrameButtons);
    pMain->GetButtonRect(&untouched, -1);
    EXPECT_EQ(untouched, (RECT{1, 2, 3, 4}));

    RECT rc1{}, rc3{};
    pMain->GetButtonRect(&rc1, 1);
    pMain->GetButtonRect(&rc3, 3);
    EXPECT_EQ(rc1.right - rc1.left, rc0.right - rc0.left);
    EXPECT_EQ(rc3.right - rc3.left, 60);
    EXPECT_EQ(rc3.bottom - rc3.top, 30);
    EXPECT_TRUE(pMain->GetButton(3)->IsTextShown());
    EXPECT_GE(rc1.left, rc0.right); // in order, left to right
}

TEST_F(ToolbarFrame, DropDownButtonsFillLikeMenusAndAreFoundByTranslatedCaption)
{
    // An interface language other than English, with a translation of the caption.
    const QM::Testing::CTempFolder temp("qm-toolbars");
    const std::wstring sFolder = temp.W();
    const auto write = [&](const std::wstring& sRelative, const std::string& sBytes)
    {
        const std::wstring sPath = Path::Join(sFolder, sRelative);
        CreateFolder(Path::Folder(sPath), true);
        CFile file(sPath, CFile::EMode::CreateTruncate);
        file.Write(sBytes);
        file.Close();
    };
    write(L"Data/Language/LangKeeper.xml", "<?xml version=\"1.0\"?><LanguageSupport><lang name=\"german\" "
                                           "file=\"german.xml\"/></LanguageSupport>");
    write(L"Data/Language/german.xml", "<?xml version=\"1.0\"?><LanguageSupport>"
                                       "<Lexem english=\"TB &amp;Run\" current=\"TB &amp;Starten\"/>"
                                       "</LanguageSupport>");
    write(L"InterfaseLang.txt", "german");
    {
        QM::Polyglot::CPolyglot polyglot(sFolder, nullptr);
        ASSERT_EQ(polyglot.GetLanguage(), L"german");
    }

    QM::SDK::IMenuItem* pItem = nullptr;
    ASSERT_TRUE(
        Load([&](QM::SDK::IToolBar* pBar) { pItem = pBar->AddMenuButton(new CImageCmd(L"TB &Run"), -1); }));
    ASSERT_NE(pItem, nullptr);
    CToolbar* pMain = Main();
    EXPECT_EQ(pMain->FindMenuButton(L"TB &Run"), pItem);
    EXPECT_EQ(pMain->FindMenuButton(L"TB &Debug"), nullptr);
    auto* pButton = ButtonAt<CMenuToolbarButton>(pMain, 0);
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(pButton->GetText(), L"TB &Starten");
    EXPECT_EQ(m_pFrame->GetStorage()->GetCommandById(int(pButton->GetID()))->GetCaption(), L"TB &Run");

    // One empty entry to start with; a position equal to the count appends, one more fails.
    EXPECT_EQ(pButton->GetEntries().size(), 1u);
    pItem->AddCommand(new CImageCmd(L"&Script"), 1, 0);
    pItem->AddCommand(new CImageCmd(L"&Server"), 0, 0);
    EXPECT_EQ(pItem->GetItemCount(), -1);
    ASSERT_EQ(pButton->GetEntries().size(), 3u);
    EXPECT_EQ(pButton->GetEntries()[0].sText, L"&Server");
    EXPECT_EQ(pButton->GetEntries()[2].sText, L"&Script");
    auto* pLate = new CImageCmd(L"&Late");
    try
    {
        pItem->AddCommand(pLate, 4, 0);
        ADD_FAILURE() << "a position past the end was taken";
    }
    catch (const QM::Base::CWorkError& e)
    {
        EXPECT_EQ(
            e.GetMessage(),
            L"Internal exception: (nPos == -1) || ((0 <= nPos) && (nPos <= m_listCommands.GetCount()))");
    }
    pLate->Release();
    pItem->AddSeparator(0); // always at the end
    EXPECT_EQ(pButton->GetEntries().size(), 4u);
    EXPECT_EQ(pButton->GetEntries()[3].nID, 0u);
    EXPECT_THROW(pItem->RemoveItem(L"&Script"), QM::Base::CNotImplementedYetError);
    pItem->RemoveAll();
    EXPECT_TRUE(pButton->GetEntries().empty());
}

TEST_F(ToolbarFrame, StaticTextsShowTheirTextAndTakeNewOnes)
{
    QM::IBCG::IBCGStaticHL* pStatic = nullptr;
    QM::IBCG::IBCGStaticHL* pNone = reinterpret_cast<QM::IBCG::IBCGStaticHL*>(1);
    ASSERT_TRUE(Load(
        [&](QM::SDK::IToolBar* pBar)
        {
            pStatic = pBar->AddStatic(320, RECT{}, L"Find & replace:", -1, true);
            pNone = pBar->AddStatic(321, RECT{}, L"Fixed", -1, false);
        }));
    ASSERT_NE(pStatic, nullptr);
    EXPECT_EQ(pNone, nullptr);
    auto* pLabel = qobject_cast<QLabel*>(Main()->GetButton(0)->GetButtonWidget());
    ASSERT_NE(pLabel, nullptr);
    EXPECT_EQ(pLabel->text(), QStringLiteral("Find & replace:"));
    pStatic->SetText(L"Line 12");
    Main()->Redraw();
    EXPECT_EQ(pLabel->text(), QStringLiteral("Line 12"));
    pStatic->Release();
}

TEST(ToolbarOwnBars, ResourceToolbarTakesIdentifiersAndCaptionsInOrder)
{
    CTestCommandsStorage storage;
    CWnd host;
    ASSERT_TRUE(host.Create(nullptr, 0, RECT{0, 0, 400, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    Kit::SToolBarResource res;
    res.aIDs = {11, 0, 12, 13};
    QImage strip(48, 15, QImage::Format_RGB32);
    strip.fill(QColor(200, 30, 30));
    res.bmImages.CreateFromImage(strip);
    Kit::RegisterToolBarResource(4000, std::move(res), L"TestModule");

    CResourceToolBar bar;
    ASSERT_TRUE(bar.Create(&host, &storage, L"Child"));
    bar.LoadButtons(4000, {{500, L"&First"}, {501, L"&Second"}}, L"TestModule");
    EXPECT_EQ(bar.GetModule(), L"TestModule");
    ASSERT_EQ(bar.GetCount(), 4);
    EXPECT_EQ(bar.GetButton(0)->GetID(), 500u);
    EXPECT_EQ(bar.GetButton(0)->GetText(), L"&First");
    EXPECT_TRUE(bar.GetButton(1)->IsSeparator());
    EXPECT_EQ(bar.GetButton(2)->GetID(), 501u);
    EXPECT_EQ(bar.GetButton(3)->GetID(), 13u); // the list ran out: the resource's own
    EXPECT_TRUE(bar.GetButton(0)->IsLocked());

    // Other toolbars load nothing.
    CSimpleToolbar simple;
    ASSERT_TRUE(simple.Create(&host, &storage));
    simple.LoadButtons(4000, {{500, L"x"}}, nullptr);
    EXPECT_EQ(simple.GetCount(), 0);
    host.DestroyWindow();
}

TEST(ToolbarOwnBars, DestroyedToolbarWithdrawsItsCommandsAndReportsSizes)
{
    CTestCommandsStorage storage;
    CWnd host;
    ASSERT_TRUE(host.Create(nullptr, 0, RECT{0, 0, 400, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    auto* pCmd = new CImageCmd(L"&Keep");
    int nResized = 0;
    QM::IBCG::IBCGEditBoxHL* pEdit = nullptr;
    {
        CSimpleToolbar bar;
        ASSERT_TRUE(bar.Create(&host, &storage));
        bar.sigToolBarResized.connect([&](QM::SDK::IToolBar* pBar) { nResized += pBar == &bar ? 1 : 0; });
        bar.AddButton(pCmd, -1, RECT{}, 0);
        // An equal command is the one held already.
        QM::SDK::ICommand* pEqual = new CImageCmd(L"&Keep");
        bar.AddButton(pEqual, -1, RECT{}, 0);
        EXPECT_EQ(bar.GetButton(1)->GetID(), bar.GetButton(0)->GetID());
        EXPECT_EQ(bar.GetCommands(), (std::vector<QM::SDK::ICommand*>{pCmd, pCmd}));

        RECT rc{0, 7, 250, 9};
        bar.FitToWidth(&rc);
        CApp::PumpMessages();
        EXPECT_EQ(rc.top, 0);
        EXPECT_GT(rc.bottom, 0);
        EXPECT_EQ(bar.GetClientRect().right, 250);
        EXPECT_EQ(bar.GetClientRect().bottom, rc.bottom);
        EXPECT_GT(nResized, 0);
        EXPECT_EQ(pCmd->GetId(), 0);
        pEdit = bar.AddEditBox(340, RECT{}, -1, -1, 0);
        pEdit->SetText(L"kept?", 0);
    }
    // The handler outlives its toolbar, answering empty, until its owner releases it.
    EXPECT_EQ(pEdit->GetText(), L"");
    EXPECT_FALSE(pEdit->HasFocus());
    pEdit->SetAlert(1);
    pEdit->Release();
    // The command stays with the storage but acts no more.
    EXPECT_TRUE(QM::Base::IsAlive(pCmd));
    EXPECT_EQ(pCmd->GetId(), 1);
    host.DestroyWindow();
}

TEST_F(ToolbarFrame, PictureOfTheFrameWithItsMainToolbar)
{
    ASSERT_TRUE(Load(
        [&](QM::SDK::IToolBar* pBar)
        {
            pBar->AddButton(new CImageCmd(L"&New file", 0xFF00FF), -1, RECT{}, 0);
            pBar->AddButton(new CImageCmd(L"&Open file"), -1, RECT{}, 0);
            pBar->InsertSeparator(-1);
            pBar->AddStatic(330, RECT{}, L"Find:", -1, false);
            pBar->AddEditBox(331, RECT{0, 0, 160, 0}, -1, -1, 0)->Release();
            pBar->AddComboBox(332, RECT{0, 0, 120, 22}, -1, -1, CBS_DROPDOWNLIST, 150)->Release();
            pBar->AddMenuButton(new CImageCmd(L"&Run"), -1)->AddCommand(new CImageCmd(L"Run &script"), -1, 0);
        }));
    CToolbar* pMain = Main();
    ASSERT_EQ(pMain->GetCount(), 7 + kFrameButtons);
    m_pFrame->RebuildMenu(); // as start-up does once the frame is loaded
    pMain->AdjustLayout();
    CApp::PumpMessages();
    const QImage image = m_pFrame->GetWidget()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QDir::current().filePath(QStringLiteral("main_frame_toolbar.png"))));

    // The first button's image is drawn with its magenta corner transparent; the second keeps it.
    QWidget* pFirst = pMain->GetButton(0)->GetButtonWidget();
    QWidget* pSecond = pMain->GetButton(1)->GetButtonWidget();
    const auto countColour = [&](QWidget* pWidget, QColor colour)
    {
        const QRect area(pWidget->mapTo(m_pFrame->GetWidget(), QPoint(0, 0)), pWidget->size());
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += image.pixelColor(x, y) == colour ? 1 : 0;
        return n;
    };
    EXPECT_GT(countColour(pFirst, QColor(0, 160, 0)), 100);
    EXPECT_EQ(countColour(pFirst, QColor(255, 0, 255)), 0);
    EXPECT_GT(countColour(pSecond, QColor(255, 0, 255)), 0);
}

} // namespace
