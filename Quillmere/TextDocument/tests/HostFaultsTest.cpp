// Faults a new user meets in the first hour, in the running program: the tab title after a
// reload answered with No, the changed-lines margin after a save, deleting the built-in colour
// scheme, an extended-menu marker whose command is missing, the rows under the image tooltip's
// picture, an out-of-range "Maximum recent files", the file types of "IDE/File Associations",
// the colour swatches of the colour lists, and the status bar and editor of a small window.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Controls/IControlService.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IRecentFilesManager.h"
#include "Interface/SyntaxParser/IRangePicker.h"
#include "Kit/TabGroup.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/ColorSchemes/ColorScheme.h"
#include "Quillmere/ColorSchemes/ColorSettings.h"
#include "Quillmere/ColorSchemes/ColorTab.h"
#include "Quillmere/Components/ExtendedMenu/EXMHandlers.h"
#include "Quillmere/Components/ExtendedMenu/ExtendedMenuManager.h"
#include "Quillmere/Components/ToolTip/QMToolTip.h"
#include "Quillmere/Components/ToolTip/ToolTip.h"
#include "Quillmere/Components/ToolTip/ToolTipManager.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/ReopenManager.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Quillmere/PrefControls/PageControls.h"
#include "Quillmere/Preferences/ASManager.h"
#include "Quillmere/Preferences/PreferencesDlg.h"
#include "Quillmere/StatusBar/QMStatusBar.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Gdi.h"
#include "Win/Gui/Messages.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPaintEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

using namespace DocTest;

namespace
{

CMainFrame& Frame()
{
    return *dynamic_cast<CMainFrame*>(Host().GetMainFrame());
}

// The texts of the tabs of every shown tab group, in order.
std::vector<std::wstring> TabTexts()
{
    std::vector<std::wstring> aTexts;
    auto* pSplitter = Frame().GetMainWindow()->findChild<QSplitter*>(QStringLiteral("MDITabGroups"));
    for (int g = 0; pSplitter && g < pSplitter->count(); ++g)
        if (auto* pTabs = qobject_cast<Kit::CTabGroup*>(pSplitter->widget(g)); pTabs && !pTabs->isHidden())
            for (int i = 0; i < pTabs->count(); ++i)
                aTexts.push_back(pTabs->tabText(i).toStdWString());
    return aTexts;
}

QColor Sys(int nIndex)
{
    const Win::COLORREF cr = Win::GetSysColor(nIndex);
    return QColor(int(Win::GetRValue(cr)), int(Win::GetGValue(cr)), int(Win::GetBValue(cr)));
}

// Records where a widget was painted.
class CPaintRecorder : public QObject
{
public:
    explicit CPaintRecorder(QWidget* pWidget) : m_pWidget(pWidget) { pWidget->installEventFilter(this); }
    ~CPaintRecorder() override { m_pWidget->removeEventFilter(this); }
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pObject == m_pWidget && pEvent->type() == QEvent::Paint)
            m_painted += static_cast<QPaintEvent*>(pEvent)->region();
        return false;
    }
    QRegion m_painted;

private:
    QWidget* m_pWidget;
};

class HostFaults : public CDocFixture
{
protected:
    // The mouse comes to rest on the client point of the view: a real move reaches it.
    static void RestAt(CQuillmereView* pView, const QPoint& pt)
    {
        QCursor::setPos(pView->GetWidget()->mapToGlobal(pt));
        QTest::mouseMove(pView->GetWidget(), pt);
        QMouseEvent move(QEvent::MouseMove, pt, pView->GetWidget()->mapToGlobal(pt), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(pView->GetWidget(), &move);
    }
    // The client point inside the cell at (x, y) of the view.
    static QPoint Inside(CQuillmereView* pView, int x, int y)
    {
        QM::Editor::IViewEdit* pEdit = pView->GetViewEdit();
        QM::Editor::CTextIterator pos = pEdit->GetDocBuffer()->Begin();
        pos.SetPos(x, y);
        QM::Editor::CViewTextIterator it = pEdit->GetViewBuffer()->Begin();
        it.SetDocPos(pos);
        const QM::Editor::SViewCharData& cell = *it;
        const Win::POINT pt = pEdit->GetTextProcessor()->GetVisible()->TextToClient(cell.rc.left, cell.rc.top);
        return QPoint(pt.x + 2, pt.y + 3);
    }
    CQuillmereView* OpenFocused(const std::wstring& sName, const std::string& text)
    {
        CQuillmereView* pView = ViewOf(Open(sName, text));
        if (!pView)
            return nullptr;
        Frame().GetWidget()->activateWindow();
        pView->SetFocus();
        EXPECT_TRUE(PumpUntil([pView] { return Win::CWnd::GetFocus() == pView; }, 5000));
        return pView;
    }
    static void SaveScreenshot(QWidget* pWidget, const char* pszName)
    {
        if (const char* pszDir = std::getenv("QM_SCREENSHOT_DIR"))
            pWidget->grab().save(QString::fromUtf8(pszDir) + QStringLiteral("/") + QString::fromUtf8(pszName));
    }
};

} // namespace

TEST_F(HostFaults, ReloadAnsweredWithNoLeavesTheTabWithoutItsStar)
{
    CQuillmereDoc* pDoc = Open(L"reload.php", "<?php\necho 1;\n");
    ASSERT_NE(pDoc, nullptr);
    Type(ViewOf(pDoc), "x");
    ASSERT_TRUE(pDoc->IsModified());
    Pump();
    EXPECT_EQ(TabTexts(), std::vector<std::wstring>{L"reload.php*"});

    // Another program changes the file; the user reopens it and throws the edit away.
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    Win::WriteFileAtomic(File(L"reload.php"), "<?php\necho 2;\n");
    m_responder.Push(Win::IDYES); // reopen
    m_responder.Push(Win::IDNO);  // "Save changes?"
    dynamic_cast<CReopenManager*>(Host().GetReopenManager())->Check();
    ASSERT_EQ(m_responder.GetRequests().size(), 2u);
    EXPECT_EQ(TextOf(pDoc), L"<?php\necho 2;\n");
    EXPECT_FALSE(pDoc->IsModified());
    Pump();
    EXPECT_EQ(pDoc->Win::CDocument::GetTitle(), L"reload.php");
    EXPECT_EQ(TabTexts(), std::vector<std::wstring>{L"reload.php"});

    // The star still follows the text from then on.
    Type(ViewOf(pDoc), "y");
    Pump();
    EXPECT_EQ(TabTexts(), std::vector<std::wstring>{L"reload.php*"});
}

TEST_F(HostFaults, SavingRepaintsTheChangedLinesMarginAtOnce)
{
    CQuillmereDoc* pDoc = Open(L"margin.php", "<?php\necho 1;\necho 2;\n");
    ASSERT_NE(pDoc, nullptr);
    CQuillmereView* pView = ViewOf(pDoc);
    PutCaret(pDoc, 7, 1);
    Type(pView, "0");
    Pump();
    // Find the yellow mark beside line 1 in a fresh picture of the view.
    const int nLine = pView->GetViewEdit()->GetCharSizeInfo()->GetDefaultCharSize().cy;
    QWidget* pWidget = pView->GetWidget();
    pWidget->repaint();
    QImage image = pWidget->grab().toImage();
    QPoint mark(-1, -1);
    for (int x = 0; x < 80 && mark.x() < 0; ++x)
        for (int y = nLine; y < 3 * nLine && mark.x() < 0; ++y)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFF200u)
                mark = QPoint(x, y);
    ASSERT_GE(mark.x(), 0) << "no changed-line mark";

    // The save alone brings a paint of the mark: nothing else touches the window meanwhile.
    Pump(100);
    CPaintRecorder recorder(pWidget);
    pDoc->Save();
    ASSERT_TRUE(PumpUntil([&] { return recorder.m_painted.contains(mark); }, 5000))
        << "the margin was not repainted after the save";
    image = pWidget->grab().toImage();
    EXPECT_EQ(image.pixel(mark) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(HostFaults, DeletingTheBuiltInSchemeChangesNoSchemeFile)
{
    const std::wstring sFolder = Host().GetDataFolder() + L"ColorSchemes/";
    Win::CreateFolder(sFolder, true);
    // Two user schemes of the kind Save As writes, one of them with a colour of its own.
    std::map<std::wstring, std::string> files = {
        {L"My_Export.qmcs", "PHP:PHP String:COLOR:255:TR\r\nfont:editor_fontbold:INT:0\r\n"},
        {L"Other.qmcs", "PHP:PHP String:COLOR:65280:TR\r\n"}};
    for (const auto& [sName, bytes] : files)
        Win::WriteFileAtomic(sFolder + sName, bytes);
    auto* pPrefs = dynamic_cast<QM::SDK::CASManager*>(Host().GetASManager());
    ASSERT_NE(pPrefs, nullptr);
    QM::SDK::CColorTab& page = *pPrefs->GetColors()->GetPage();
    QM::SDK::CPFHost host;
    ASSERT_TRUE(host.Create(nullptr, 0, Win::RECT{0, 0, 600, 420}, Win::WS_POPUP | Win::WS_VISIBLE));
    std::vector<Win::CWnd*> aControls;
    page.CreateControls(&host, aControls);
    auto choose = [&page](const std::wstring& sName)
    {
        QM::SDK::CSchemeCombo& list = page.GetSchemeList();
        const int nIndex = list.FindStringExact(-1, sName);
        ASSERT_GE(nIndex, 0) << Win::ToUtf8(sName);
        list.SetCurSel(nIndex);
        list.OnReflectedCommand(Win::CBN_SELCHANGE);
    };
    auto unchanged = [&]
    {
        for (const auto& [sName, bytes] : files)
            EXPECT_EQ(Win::ReadWholeFile(sFolder + sName), bytes) << Win::ToUtf8(sName);
        EXPECT_EQ(Win::ListDirectory(sFolder).size(), files.size());
    };
    ASSERT_NO_FATAL_FAILURE(choose(L"My Export"));
    EXPECT_TRUE(page.GetDeleteButton().IsWindowEnabled());

    // "Quillmere" cannot be deleted: the button is off, and a click asks nothing.
    ASSERT_NO_FATAL_FAILURE(choose(QM::SDK::kDefaultSchemeName));
    EXPECT_FALSE(page.GetDeleteButton().IsWindowEnabled());
    page.GetDeleteButton().OnReflectedCommand(Win::BN_CLICKED);
    EXPECT_TRUE(m_responder.GetRequests().empty());
    EXPECT_GE(page.GetSchemeList().FindStringExact(-1, QM::SDK::kDefaultSchemeName), 0);
    // OK with nothing changed writes no scheme.
    page.ApplyCustomControls();
    unchanged();

    // Deleting a user scheme leaves the default in force and selected; OK writes nothing.
    ASSERT_NO_FATAL_FAILURE(choose(L"Other"));
    m_responder.Push(Win::IDYES);
    page.GetDeleteButton().OnReflectedCommand(Win::BN_CLICKED);
    files.erase(L"Other.qmcs");
    EXPECT_EQ(page.GetSchemeList().GetLBText(page.GetSchemeList().GetCurSel()), QM::SDK::kDefaultSchemeName);
    page.ApplyCustomControls();
    unchanged();

    // A colour the user changes is saved into the scheme it was changed in, and only there.
    ASSERT_NO_FATAL_FAILURE(choose(L"My Export"));
    QM::SDK::IPreferenceVariable* pVariable = page.GetChosenVariable();
    ASSERT_NE(pVariable, nullptr);
    QM::SDK::SPrefColor color = pVariable->GetColor(true);
    color.m_crFore = color.m_crBack = Win::RGB(1, 2, 3);
    pVariable->SetColor(color, false, true);
    page.ApplyCustomControls();
    EXPECT_NE(Win::ReadWholeFile(sFolder + L"My_Export.qmcs"), files[L"My_Export.qmcs"]);
    EXPECT_EQ(Win::ListDirectory(sFolder).size(), files.size());
    page.DestroyControls();
    host.DestroyWindow();
}

TEST_F(HostFaults, AnExtendedMenuMarkerOnAReferenceOpensTheToolbarsPickerForIt)
{
    CQuillmereView* pView = OpenFocused(L"entity.php", "<p>&copy; 2026</p>\n<?php echo 1; ?>\n");
    ASSERT_NE(pView, nullptr);
    CExtendedMenuManager& manager = *Frame().GetExtendedMenu();
    QM::SDK::IEXMHandler* pSpecChar = manager.GetHandlers()[1];
    const QPoint pt = Inside(pView, 4, 0);
    // The HTML toolbar's "Special character" is there: the reference offers the marker.
    QM::SDK::ICommand* pCommand = Frame().GetCommandsStorage()->FindCommand(L"Special character");
    ASSERT_NE(dynamic_cast<QM::SyntaxParser::IRangePicker*>(pCommand), nullptr);
    ASSERT_TRUE(pSpecChar->CheckPosition(pt.x(), pt.y()));
    RestAt(pView, pt + QPoint(1, 0));
    ASSERT_TRUE(PumpUntil([&] { return manager.GetMarker()->GetWnd()->IsWindowVisible(); }, 10000));
    // A click on it opens the picker, a pop-up in the frame's window beside the marker (which
    // hides); the command's own run closes it again.
    const auto popups = [&]
    {
        int n = 0;
        for (QWidget* w : Frame().GetWidget()->findChildren<QWidget*>())
            if (w->isVisible() && w->parentWidget() == Frame().GetWidget() &&
                Win::CWnd::FromWidget(w) != manager.GetMarker()->GetWnd() &&
                dynamic_cast<Controls::IPopupWindow*>(Win::CWnd::FromWidget(w)))
                ++n;
        return n;
    };
    const int nBefore = popups();
    EXPECT_NO_THROW(manager.OnMarkerClick());
    Pump(20);
    EXPECT_EQ(popups(), nBefore + 1);
    pCommand->Execute(0);
    Pump(20);
    EXPECT_EQ(popups(), nBefore);
}

TEST_F(HostFaults, TheImageTooltipPaintsEveryRowBelowThePicture)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(0, 128, 0));
    ASSERT_TRUE(picture.save(QString::fromStdWString(File(L"pic.png"))));
    CQuillmereView* pView = OpenFocused(L"pics.html", "<img src=\"pic.png\">\n<img src=\"gone.png\">\n");
    ASSERT_NE(pView, nullptr);
    auto& tips = *dynamic_cast<CToolTipManager*>(Frame().GetToolTipManager());
    const QColor ground = Sys(Win::COLOR_INFOBK);
    for (int nLine : {0, 1}) // a picture, and one that cannot be shown
    {
        tips.Hide();
        RestAt(pView, Inside(pView, 12, nLine));
        ASSERT_TRUE(PumpUntil([&] { return tips.IsVisible(); }, 10000)) << nLine;
        ASSERT_EQ(tips.GetToolTipSet()->GetCurrentWindow()->GetWidget()->isVisible(), true);
        const QImage tip = tips.GetToolTipSet()->GetCurrentWindow()->GetWidget()->grab().toImage();
        SaveScreenshot(tips.GetToolTipSet()->GetCurrentWindow()->GetWidget(),
                       nLine == 0 ? "usefaults-image-tip.png" : "usefaults-image-tip-missing.png");
        ASSERT_GT(tip.height(), 40);
        // The 20 rows under the picture's area and the 5-pixel margins, inside the tip's frame:
        // the tooltip's ground everywhere, no trace of the sizing text.
        int nOther = 0;
        for (int y = 1; y < tip.height() - 1; ++y)
            for (int x = 1; x < tip.width() - 1; ++x)
            {
                const bool bMargin = y < 5 || y >= tip.height() - 20 || x < 5 || x >= tip.width() - 5;
                if (bMargin && QColor(tip.pixel(x, y)) != ground)
                    ++nOther;
            }
        EXPECT_EQ(nOther, 0) << "line " << nLine;
        if (nLine == 0)
        {
            // The picture itself is there, centred in its area.
            EXPECT_EQ(QColor(tip.pixel(tip.width() / 2, 5 + (tip.height() - 40) / 2)), QColor(0, 128, 0));
        }
    }
    tips.Hide();
}

TEST_F(HostFaults, MaximumRecentFilesOutOfRangeIsRefusedWithAMessage)
{
    QM::SDK::IPreferenceVariable* pVariable =
        dynamic_cast<QM::SDK::CASManager*>(Host().GetASManager())->GetVariable(L"qm_maxrecfilessize");
    ASSERT_NE(pVariable, nullptr);
    ASSERT_EQ(pVariable->GetInt(), 10);
    std::wstring sShown;
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            auto* pDialog = dynamic_cast<QM::SDK::CQMPreferencesDlg*>(request.pDialog);
            EXPECT_NE(pDialog, nullptr);
            if (!pDialog)
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            QM::SDK::CPFEdit* pEdit = nullptr;
            for (QLineEdit* pLine : pDialog->GetPageHost()->GetWidget()->findChildren<QLineEdit*>())
                if (auto* p = dynamic_cast<QM::SDK::CPFEdit*>(Win::CWnd::FromWidget(pLine)); p && p->GetVariable() == pVariable)
                    pEdit = p;
            EXPECT_NE(pEdit, nullptr);
            if (pEdit)
            {
                pEdit->SetWindowText(L"100000");
                m_responder.Push(Win::IDOK); // the message
                pDialog->ClickButton(Win::IDOK);
                EXPECT_FALSE(pDialog->IsEnded());
                sShown = pEdit->GetWindowText();
            }
            pDialog->ClickButton(Win::IDCANCEL);
            return std::nullopt;
        });
    Host().GetASManager()->ShowPreferences(L"IDE/General");
    ASSERT_GE(m_responder.GetRequests().size(), 2u);
    const std::wstring sMessage = m_responder.GetRequests()[1].sText;
    EXPECT_NE(sMessage.find(L"100000"), std::wstring::npos) << Win::ToUtf8(sMessage);
    EXPECT_NE(sMessage.find(L"Maximum recent files"), std::wstring::npos) << Win::ToUtf8(sMessage);
    // The field shows what is stored, not the refused number.
    EXPECT_EQ(sShown, L"10");
    EXPECT_EQ(sMessage.find(L"Internal"), std::wstring::npos) << Win::ToUtf8(sMessage);
    // Nothing of it was stored or applied.
    EXPECT_EQ(pVariable->GetInt(), 10);
    EXPECT_EQ(pVariable->GetInt(true), 10);
}

TEST_F(HostFaults, TheFileAssociationsPageListsTheKnownFileTypes)
{
    auto* pPrefs = dynamic_cast<QM::SDK::CASManager*>(Host().GetASManager());
    QM::SDK::IPreferenceTab* pPage = pPrefs->AddPreferenceTab(L"IDE/File Associations");
    QM::SDK::CPFHost host;
    ASSERT_TRUE(host.Create(nullptr, 0, Win::RECT{0, 0, 600, 520}, Win::WS_POPUP | Win::WS_VISIBLE));
    std::vector<Win::CWnd*> aControls;
    pPage->CreateControls(&host, aControls);
    std::vector<std::wstring> aItems;
    for (const QListWidget* pList : host.GetWidget()->findChildren<QListWidget*>())
        for (int i = 0; i < pList->count(); ++i)
            aItems.push_back(pList->item(i)->text().toStdWString());
    for (const wchar_t* pszExtension : {L"*.php", L"*.html", L"*.css", L"*.js", L"*.xml"})
        EXPECT_NE(std::find(aItems.begin(), aItems.end(), pszExtension), aItems.end()) << Win::ToUtf8(pszExtension);
    // Each extension once, even when two file types claim it.
    std::vector<std::wstring> aSorted = aItems;
    std::sort(aSorted.begin(), aSorted.end());
    EXPECT_EQ(std::adjacent_find(aSorted.begin(), aSorted.end()), aSorted.end());
    SaveScreenshot(host.GetWidget(), "usefaults-file-associations.png");
    pPage->DestroyControls();
    host.DestroyWindow();
}

TEST_F(HostFaults, ColourListsShowASwatchOfEachColour)
{
    auto* pPrefs = dynamic_cast<QM::SDK::CASManager*>(Host().GetASManager());
    QM::SDK::CColorTab& page = *pPrefs->GetColors()->GetPage();
    QM::SDK::CPFHost host;
    ASSERT_TRUE(host.Create(nullptr, 0, Win::RECT{0, 0, 600, 420}, Win::WS_POPUP | Win::WS_VISIBLE));
    std::vector<Win::CWnd*> aControls;
    page.CreateControls(&host, aControls);
    QM::SDK::CPFColorCombo& list = page.GetForeList().IsWindowVisible() ? page.GetForeList() : page.GetBackList();
    // Each entry as the drop-down paints it: swatch, then text.
    struct SCase
    {
        int nIndex;
        bool bSelected;
    };
    for (const SCase c : {SCase{11, false}, SCase{14, true}, SCase{0, false}, SCase{18, false}})
    {
        QImage image(180, 18, QImage::Format_RGB32);
        image.fill(Qt::gray);
        {
            Win::CImageDC dc(image);
            Win::DRAWITEMSTRUCT item{Win::UINT(c.nIndex), c.bSelected ? Win::ODS_SELECTED : 0u, &dc,
                                     Win::RECT{0, 0, 180, 18}, 0};
            list.DrawItem(&item);
        }
        const Win::COLORREF cr = list.IndexToColor(c.nIndex);
        EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(Qt::black)) << c.nIndex; // the swatch's frame
        EXPECT_EQ(QColor(image.pixel(9, 9)), QColor(int(Win::GetRValue(cr)), int(Win::GetGValue(cr)),
                                                    int(Win::GetBValue(cr))))
            << c.nIndex;
        const QColor ground = c.bSelected ? Sys(Win::COLOR_HIGHLIGHT) : QColor(Qt::white);
        EXPECT_EQ(QColor(image.pixel(0, 0)), ground) << c.nIndex;
        EXPECT_EQ(QColor(image.pixel(179, 17)), ground) << c.nIndex;
        // Text right of the swatch.
        int nInk = 0;
        for (int x = 18; x < 120; ++x)
            for (int y = 0; y < 18; ++y)
                nInk += QColor(image.pixel(x, y)) != ground;
        EXPECT_GT(nInk, 10) << c.nIndex;
    }
    // "..." has no swatch.
    QImage image(180, 18, QImage::Format_RGB32);
    {
        Win::CImageDC dc(image);
        Win::DRAWITEMSTRUCT item{Win::UINT(QM::SDK::CPFColorCombo::kChoose), 0u, &dc, Win::RECT{0, 0, 180, 18}, 0};
        list.DrawItem(&item);
    }
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(Qt::white));
    // The closed list shows the swatch of its choice too.
    const QImage closed = list.GetWidget()->grab().toImage();
    SaveScreenshot(host.GetWidget(), "usefaults-colour-lists.png");
    int nBlack = 0;
    for (int x = 0; x < closed.width() / 3; ++x)
        for (int y = 0; y < closed.height(); ++y)
            nBlack += QColor(closed.pixel(x, y)) == QColor(Qt::black);
    EXPECT_GT(nBlack, 8);
    page.DestroyControls();
    host.DestroyWindow();
}

TEST_F(HostFaults, ASmallWindowKeepsTheEditorAndStatusFieldsApart)
{
    CQuillmereDoc* pDoc = Open(L"small.php", "<?php\necho 1;\necho 2;\necho 3;\necho 4;\n");
    ASSERT_NE(pDoc, nullptr);
    auto* pBar = dynamic_cast<CQMBCGPStatusBar*>(Frame().GetStatusBar());
    ASSERT_NE(pBar, nullptr);
    // The field of a progress shows nothing while none ran.
    EXPECT_EQ(pBar->GetPaneText(CQMBCGPStatusBar::kProgressPane), L"");
    QWidget* pFrame = Frame().GetWidget();
    const QSize old = pFrame->size();
    pFrame->resize(400, 300);
    Pump(200);
    pBar->UpdateViewPanes();
    Pump(100);
    SaveScreenshot(pFrame, "usefaults-small-window.png");
    // The editor keeps a few lines.
    CQuillmereView* pView = ViewOf(pDoc);
    const int nLine = pView->GetViewEdit()->GetCharSizeInfo()->GetDefaultCharSize().cy;
    EXPECT_GE(pView->GetWidget()->height(), 3 * nLine);
    // Every field shows its whole text, and no two fields overlap.
    const QList<QStackedWidget*> aPanes = pBar->GetWidget()->findChildren<QStackedWidget*>();
    ASSERT_EQ(aPanes.size(), 10);
    for (int i = 0; i < aPanes.size(); ++i)
    {
        auto* pLabel = qobject_cast<QLabel*>(aPanes[i]->widget(0));
        ASSERT_NE(pLabel, nullptr);
        if (!pLabel->text().isEmpty() && i != 0)
        {
            EXPECT_LE(pLabel->sizeHint().width(), aPanes[i]->width()) << pLabel->text().toStdString();
        }
        for (int j = i + 1; j < aPanes.size(); ++j)
            EXPECT_FALSE(aPanes[i]->geometry().intersects(aPanes[j]->geometry())) << i << " " << j;
    }
    pFrame->resize(old);
    Pump(100);
}
