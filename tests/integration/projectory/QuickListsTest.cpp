// The workspace quick lists in the running program: "Open File In Workspace" over a real
// project's tree and "Find Symbols..." over the code model the program's own parsers fill from
// the project's PHP files. Each dialog runs for real (offscreen); the scripted responder hands
// over the live dialog, and the steps type into its edit box, press its keys and buttons and
// read its list as a user sees it.

#include "tests/integration/projectory/ProjectTreeTestSupport.h"

#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Kit/VirtualListCtrl.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Gdi.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/viewcells/ViewCells.h"
#include "Projectory/Components/FindSymbolInWorkSpace.h"
#include "Projectory/Components/OpenFileInWorkspace.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <functional>
#include <random>
#include <set>

namespace
{

using namespace ProjectTreeTest;
using VS = std::vector<std::wstring>;

// The dialog's controls as the steps use them.
struct SQuickList
{
    Win::CDialog* pDialog = nullptr;
    Kit::CVirtualListCtrl* pList = nullptr;
    Win::CEdit* pEdit = nullptr;

    // Typing replaces the text: every change filters at once.
    void Type(const std::wstring& sText) const { pEdit->SetWindowText(sText); }
    void Key(Qt::Key key) const { QTest::keyClick(pEdit->GetWidget(), key); }
    VS Column(int nColumn) const
    {
        VS a;
        for (int i = 0; i < pList->GetItemCount(); ++i)
            a.push_back(pList->GetItemText(i, nColumn));
        return a;
    }
    std::wstring Selected(int nColumn = 0) const { return pList->GetItemText(pList->GetSelectedItem(), nColumn); }
};

class QuickLists : public ProjectTree
{
protected:
    void SetUp() override
    {
        ProjectTree::SetUp();
        Write(L"lib/rebind.php", "<?php\nfunction rebind_all() {}\n");
        Write(L"lib/index.php", "<?php\n");
        Write(L"lib/sub/Indexer.PHP", "<?php\n");
        Write(L"dir/A.php", "<?php\n"
                            "class Alpha\n"
                            "{\n"
                            "    public $colour;\n"
                            "    public function runFast($nSpeed)\n"
                            "    {\n"
                            "        $nLocal = $nSpeed * 2;\n"
                            "        return $nLocal;\n"
                            "    }\n"
                            "    function stop() {}\n"
                            "}\n"
                            "function helper($a)\n"
                            "{\n"
                            "    $hidden = 1;\n"
                            "    return $a + $hidden;\n"
                            "}\n");
        Write(L"dir/b.php", "<?php\n"
                            "\n"
                            "function helper($b)\n"
                            "{\n"
                            "    return $b;\n"
                            "}\n"
                            "interface Shape\n"
                            "{\n"
                            "    function area();\n"
                            "}\n");
        Store()->DeleteKey(L"FWSCTRL");
        Store()->DeleteKey(L"FSCTRL");
    }

    static QM::SDK::IQMRegistryManager* Store() { return Host().Get().GetRegistryManager(); }

    // Runs the command; the steps act on the dialog once it shows, inside its modal loop, and
    // a dialog they leave open is ended. False when the dialog never showed.
    bool Run(const std::wstring& sCommand, const std::function<void(SQuickList&)>& steps)
    {
        SQuickList quick;
        bool bStepped = false;
        int nWaits = 0;
        m_responder.PushHandler(
            [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                quick.pDialog = request.pDialog;
                m_sCaption = request.sCaption;
                return std::nullopt; // shown for real
            });
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout,
                         [&]
                         {
                             QWidget* pModal = QApplication::activeModalWidget();
                             if (bStepped || !quick.pDialog || !pModal || !pModal->isVisible())
                                 return;
                             // The keys go where the focus is: the dialog must be the active
                             // window first (a second at most).
                             if (QApplication::activeWindow() != pModal && ++nWaits < 100)
                                 return;
                             bStepped = true;
                             quick.pList = quick.pDialog->GetControl<Kit::CVirtualListCtrl>(2006);
                             quick.pEdit = quick.pDialog->GetControl<Win::CEdit>(2022);
                             EXPECT_NE(quick.pList, nullptr);
                             EXPECT_NE(quick.pEdit, nullptr);
                             if (quick.pList && quick.pEdit)
                                 steps(quick);
                             if (!quick.pDialog->IsEnded())
                                 quick.pDialog->EndDialog(Win::IDCANCEL);
                         });
        timer.start(10);
        StoredCommand(Host().Get(), sCommand)->Execute(0);
        Pump();
        EXPECT_TRUE(bStepped) << "the dialog did not show";
        return bStepped;
    }

    std::wstring Width(const wchar_t* szKey, int nColumn)
    {
        return Store()->KeyExists(szKey) ? Store()->ReadString(szKey, L"column" + std::to_wstring(nColumn))
                                         : std::wstring();
    }

    // Waits for the program's parse of the project to list the functions of both files.
    void WaitForCodeModel()
    {
        auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
            Host().Get().GetComponent(L"IParserComponent"));
        ASSERT_NE(pParser, nullptr);
        auto* pTree = pParser->GetCodeStructure()->GetPhpTree();
        ASSERT_TRUE(QM::Testing::PumpUntil(
            [&]
            {
                std::lock_guard lock(pTree->m_cs);
                int nPlaces = 0;
                for (auto* c = pTree->GetRoot()->first_child; c; c = c->next_sibling)
                    if (c->data.m_sName == L"helper")
                        nPlaces += int(c->data.m_aLocations.size());
                return nPlaces == 2;
            },
            20000));
    }

    std::wstring m_sCaption;
};

TEST_F(QuickLists, CommandsStandOnTheProjectMenuWithTheirHotKeys)
{
    QM::SDK::ICommand* pFiles = StoredCommand(Host().Get(), L"COpenFileInWorkspace");
    QM::SDK::ICommand* pSymbols = StoredCommand(Host().Get(), L"CFindSymbolInWorkSpace");
    ASSERT_NE(pFiles, nullptr);
    ASSERT_NE(pSymbols, nullptr);
    using QM::SDK::SHotKey;
    EXPECT_EQ(pFiles->GetCaption(), L"Open File In Workspace");
    EXPECT_EQ(pFiles->GetCategory(), L"Project");
    EXPECT_EQ(pFiles->GetDefaultHotKeys(),
              (std::vector<SHotKey>{{'O', QM::SDK::kHotKeyShift | QM::SDK::kHotKeyAlt},
                                    {'G', QM::SDK::kHotKeyCtrl | QM::SDK::kHotKeyAlt}}));
    EXPECT_EQ(pSymbols->GetCaption(), L"Find Symbols...");
    EXPECT_EQ(pSymbols->GetCategory(), L"Project");
    EXPECT_EQ(pSymbols->GetDefaultHotKeys(),
              (std::vector<SHotKey>{{'S', QM::SDK::kHotKeyShift | QM::SDK::kHotKeyAlt},
                                    {'G', QM::SDK::kHotKeyCtrl | QM::SDK::kHotKeyShift}}));

    // The file list needs a project; the symbol list is always there.
    Win::CCmdUI closed;
    pFiles->UpdateUI(&closed);
    EXPECT_FALSE(closed.m_bEnabled);
    Win::CCmdUI symbols;
    pSymbols->UpdateUI(&symbols);
    EXPECT_TRUE(symbols.m_bEnabled);
    Open();
    Win::CCmdUI open;
    pFiles->UpdateUI(&open);
    EXPECT_TRUE(open.m_bEnabled);
}

TEST_F(QuickLists, FileListMatchesNameStartsOrPathsAndOpensTheChosenFile)
{
    Open();
    const int nDocuments = Host().Get().GetDocManager()->GetOpenDocumentCount();
    ASSERT_TRUE(Run(L"COpenFileInWorkspace",
                    [&](SQuickList& q)
                    {
                        EXPECT_EQ(m_sCaption, L"Open File In Workspace");
                        EXPECT_EQ(q.pList->GetColumnCaption(0), L"File Name");
                        EXPECT_EQ(q.pList->GetColumnCaption(1), L"File Path");
                        // Every file of the tree, sorted by name without letter case; the first
                        // row selected.
                        const VS names = q.Column(0);
                        EXPECT_EQ(std::set<std::wstring>(names.begin(), names.end()),
                                  (std::set<std::wstring>{L".htaccess", L"A.php", L"b.php", L"x.php", L"index.php",
                                                          L"rebind.php", L"Indexer.PHP"}));
                        for (std::size_t i = 1; i < names.size(); ++i)
                            EXPECT_LE(Win::ToLowerCase(names[i - 1]), Win::ToLowerCase(names[i])) << i;
                        EXPECT_EQ(q.pList->GetSelectedItem(), 0);

                        struct SCase
                        {
                            const wchar_t* szTyped;
                            VS paths; // in the list's order; empty: compared as a set below
                            std::set<std::wstring> set;
                        };
                        const SCase cases[] = {
                            // The start of a name, in any letter case; "rebind.php" only
                            // contains it.
                            {L"ind", {}, {Path(L"index.php"), Path(L"lib/index.php"), Path(L"lib/sub/Indexer.PHP")}},
                            {L"IND", {}, {Path(L"index.php"), Path(L"lib/index.php"), Path(L"lib/sub/Indexer.PHP")}},
                            {L"indexe", {Path(L"lib/sub/Indexer.PHP")}, {}},
                            // A separator: anywhere in the path, in the source's order.
                            {L"lib/", {Path(L"lib/index.php"), Path(L"lib/sub/Indexer.PHP"), Path(L"lib/rebind.php")}, {}},
                            {L"/SUB/", {Path(L"lib/sub/Indexer.PHP")}, {}},
                            {L"lib\\", {}, {}},
                            {L"zzz", {}, {}},
                        };
                        for (const SCase& c : cases)
                        {
                            SCOPED_TRACE(Win::ToUtf8(c.szTyped));
                            q.Type(c.szTyped);
                            const VS paths = q.Column(1);
                            if (!c.set.empty())
                                EXPECT_EQ(std::set<std::wstring>(paths.begin(), paths.end()), c.set);
                            else
                                EXPECT_EQ(paths, c.paths);
                            EXPECT_EQ(q.pList->GetSelectedItem(), paths.empty() ? -1 : 0);
                        }
                        // Two files of one name: adjacent rows, each with its path as tooltip.
                        q.Type(L"index.");
                        ASSERT_EQ(q.Column(0), (VS{L"index.php", L"index.php"}));
                        EXPECT_EQ(q.pList->GetItemTip(0), q.pList->GetItemText(0, 1));
                        EXPECT_EQ(q.pList->GetItemTip(1), q.pList->GetItemText(1, 1));
                        EXPECT_NE(q.pList->GetItemTip(0), q.pList->GetItemTip(1));

                        // Nothing matches: Enter only closes.
                        q.Type(L"nothing-here");
                        EXPECT_EQ(q.pList->GetItemCount(), 0);
                        q.Key(Qt::Key_Return);
                        EXPECT_TRUE(q.pDialog->IsEnded());
                    }));
    EXPECT_EQ(Host().Get().GetDocManager()->GetOpenDocumentCount(), nDocuments);

    std::wstring sChosen;
    ASSERT_TRUE(Run(L"COpenFileInWorkspace",
                    [&](SQuickList& q)
                    {
                        q.Type(L"ind");
                        q.Key(Qt::Key_Down);
                        sChosen = q.Selected(1);
                        q.Key(Qt::Key_Return);
                        EXPECT_TRUE(q.pDialog->IsEnded());
                    }));
    ASSERT_FALSE(sChosen.empty());
    QM::SDK::IDocument* pActive = Host().Get().GetDocManager()->GetActiveDocument();
    ASSERT_NE(pActive, nullptr);
    EXPECT_EQ(pActive->GetPathName(), sChosen);
}

TEST_F(QuickLists, DeletingTheTextBringsBackEveryRowAndTheEditSteersTheList)
{
    Open();
    ASSERT_TRUE(Run(L"COpenFileInWorkspace",
                    [&](SQuickList& q)
                    {
                        const VS names = q.Column(0);
                        const VS paths = q.Column(1);
                        q.Type(L"a");
                        EXPECT_LT(q.pList->GetItemCount(), int(names.size()));
                        q.Type(L"");
                        EXPECT_EQ(q.Column(0), names);
                        EXPECT_EQ(q.Column(1), paths);

                        q.Type(L"i");
                        q.pEdit->SetSel(1, 1);
                        EXPECT_EQ(Win::CWnd::GetFocus(), q.pEdit);
                        // Each key moves the selection one row; the text, the caret and the
                        // focus stay with the edit box.
                        const struct
                        {
                            Qt::Key key;
                            int nRow;
                        } steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1},
                                     {Qt::Key_Up, 0}, {Qt::Key_Up, 0}};
                        ASSERT_EQ(q.pList->GetItemCount(), 3);
                        for (const auto& step : steps)
                        {
                            q.Key(step.key);
                            EXPECT_EQ(q.pList->GetSelectedItem(), step.nRow);
                            int nStart = -1, nEnd = -1;
                            q.pEdit->GetSel(nStart, nEnd);
                            EXPECT_EQ(nStart, 1);
                            EXPECT_EQ(nEnd, 1);
                            EXPECT_EQ(q.pEdit->GetWindowText(), L"i");
                            EXPECT_EQ(Win::CWnd::GetFocus(), q.pEdit);
                        }
                        q.Key(Qt::Key_Escape);
                        EXPECT_TRUE(q.pDialog->IsEnded());
                    }));
}

TEST_F(QuickLists, TypedSequencesAgreeWithASimpleModel)
{
    Open();
    ASSERT_TRUE(Run(L"COpenFileInWorkspace",
                    [&](SQuickList& q)
                    {
                        const VS names = q.Column(0);
                        const VS paths = q.Column(1);
                        // The rule on its own: a name's start, or with a separator any part of
                        // the path, both in lower case; the rows stay in the source's order.
                        const auto model = [&](const std::wstring& sTyped)
                        {
                            const std::wstring sFilter = Win::ToLowerCase(sTyped);
                            const bool bPath = sFilter.find_first_of(L"/\\") != std::wstring::npos;
                            VS shown;
                            for (std::size_t i = 0; i < names.size(); ++i)
                                if (bPath ? Win::ToLowerCase(paths[i]).find(sFilter) != std::wstring::npos
                                          : Win::ToLowerCase(names[i]).rfind(sFilter, 0) == 0)
                                    shown.push_back(paths[i]);
                            return shown;
                        };
                        std::mt19937 random(96);
                        const std::wstring sAlphabet = L"abdehiInxPrt./_\\";
                        std::wstring sTyped;
                        for (int nStep = 0; nStep < 300; ++nStep)
                        {
                            // Mostly typing at the end, sometimes deleting, now and then a fresh start.
                            const unsigned nMove = random() % 10;
                            if (nMove < 6 || sTyped.empty())
                                sTyped += sAlphabet[random() % sAlphabet.size()];
                            else if (nMove < 9)
                                sTyped.pop_back();
                            else
                                sTyped.clear();
                            q.Type(sTyped);
                            SCOPED_TRACE(Win::ToUtf8(sTyped));
                            const VS expected = model(sTyped);
                            ASSERT_EQ(q.Column(1), expected);
                            ASSERT_EQ(q.pList->GetSelectedItem(), expected.empty() ? -1 : 0);
                        }
                    }));
}

TEST_F(QuickLists, ColumnWidthsAreStoredOnConfirmationOnly)
{
    Open();
    struct SCase
    {
        const char* pName;
        std::function<void(SQuickList&)> close;
        bool bStored;
    };
    const SCase cases[] = {
        {"Escape", [](SQuickList& q) { q.Key(Qt::Key_Escape); }, false},
        {"Cancel", [](SQuickList& q) { q.pDialog->ClickButton(Win::IDCANCEL); }, false},
        {"Enter", [](SQuickList& q) { q.Key(Qt::Key_Return); }, true},
        {"OK", [](SQuickList& q) { q.pDialog->ClickButton(Win::IDOK); }, true},
        {"double click",
         [](SQuickList& q)
         {
             const Win::RECT rc = q.pList->GetItemRect(1);
             const Win::POINT pt{rc.left + 20, (rc.top + rc.bottom) / 2};
             EXPECT_EQ(q.pList->HitTest(pt), 1);
             q.pList->DoubleClickAt(pt);
             EXPECT_EQ(q.pList->GetSelectedItem(), 1);
         },
         true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        Store()->DeleteKey(L"FWSCTRL");
        ASSERT_TRUE(Run(L"COpenFileInWorkspace",
                        [&](SQuickList& q)
                        {
                            q.pList->SetColumnWidth(0, 111);
                            q.pList->SetColumnWidth(1, 222);
                            // Filtering changes the rows, not the columns.
                            q.Type(L"x");
                            q.Type(L"");
                            c.close(q);
                            EXPECT_TRUE(q.pDialog->IsEnded());
                        }));
        EXPECT_EQ(Width(L"FWSCTRL", 0), c.bStored ? L"111" : L"");
        EXPECT_EQ(Width(L"FWSCTRL", 1), c.bStored ? L"222" : L"");
        Host().Get().GetDocManager()->CloseAll()->Close();
        Pump();
    }

    // Stored widths come back; with none the two columns share the dialog's width.
    Store()->WriteString(L"FWSCTRL", L"column0", L"123");
    Store()->WriteString(L"FWSCTRL", L"column1", L"234");
    ASSERT_TRUE(Run(L"COpenFileInWorkspace",
                    [&](SQuickList& q)
                    {
                        EXPECT_EQ(q.pList->GetColumnWidth(0), 123);
                        EXPECT_EQ(q.pList->GetColumnWidth(1), 234);
                    }));
    Store()->DeleteKey(L"FWSCTRL");
    ASSERT_TRUE(Run(L"COpenFileInWorkspace",
                    [&](SQuickList& q)
                    {
                        // Half the window's width when the dialog initialised (the frame the
                        // window manager adds afterwards aside).
                        const Win::RECT rc = q.pDialog->GetWindowRect();
                        EXPECT_EQ(q.pList->GetColumnWidth(0), q.pList->GetColumnWidth(1));
                        EXPECT_NEAR(2 * q.pList->GetColumnWidth(0), rc.right - rc.left, 8);
                    }));
    // The symbol list keeps its own.
    EXPECT_FALSE(Store()->KeyExists(L"FSCTRL"));
}

TEST(QuickListPaths, ALongPathKeepsItsTailBehindDots)
{
    using QM::Projectory::CFileWorkSpaceSpeedList;
    const std::wstring sPath = L"/srv/www/site/modules/shop/index.php"; // 36 characters
    struct SCase
    {
        int nTextWidth;
        int nWidth;
        std::wstring sShown;
    };
    const SCase cases[] = {
        {300, 300, sPath},                        // fits
        {300, 400, sPath},                        // room to spare
        {360, 180, L"..." + sPath.substr(36 - 15)}, // half fits: 18 characters less the 3 dots
        {360, 40, L"..." + sPath.substr(36 - 1)},   // 4 characters' room
        {360, 30, L"..."},                        // not even three characters
        {360, 0, L"..."},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.nWidth);
        EXPECT_EQ(CFileWorkSpaceSpeedList::ShortenPath(sPath, c.nTextWidth, c.nWidth), c.sShown);
    }
}

TEST_F(QuickLists, ALongPathIsDrawnAsDotsAndItsTail)
{
    // One file deep down, in a list whose path column is far too narrow for its path.
    const std::wstring sPath = m_sFolder + L"/very/long/folder/names/that/go/on/and/on/deeper/still/page.php";
    QM::Projectory::CProjectTree tree;
    tree.append_child(tree.head(), QM::Projectory::SProjectNode{sPath, nullptr, 0, 0});
    QM::Projectory::COpenFileVector source;
    source.Fill(tree);

    QImage drawn, expected;
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            auto* pList = request.pDialog->GetControl<Kit::CVirtualListCtrl>(2006);
            EXPECT_NE(pList, nullptr);
            if (!pList)
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            pList->SetColumnWidth(0, 100);
            pList->SetColumnWidth(1, 150);
            EXPECT_EQ(pList->GetItemText(0, 1), sPath);
            EXPECT_EQ(pList->GetItemTip(0), sPath);
            auto* pView = qobject_cast<QAbstractScrollArea*>(pList->GetWidget());
            const Win::RECT rcRow = pList->GetItemRect(0);
            // The path column's inside, clear of the grid lines.
            const QRect column(100 + 3, 0, 150 - 6, rcRow.bottom - rcRow.top - 1);
            drawn = pView->viewport()->grab().toImage().copy(column).convertToFormat(QImage::Format_RGB32);

            // The same column drawn by hand with "..." and as much of the path's end as the
            // column's share of the whole path's width allows.
            QImage full(pView->viewport()->size(), QImage::Format_RGB32);
            QPainter painter(&full);
            painter.setFont(pView->viewport()->font());
            Win::CDC dc;
            dc.Attach(&painter);
            const Win::COLORREF crBack = Win::GetSysColor(Win::COLOR_BTNFACE); // the selected row
            Win::RECT rc{column.left(), 0, column.left() + 150 - 6, rcRow.bottom - rcRow.top};
            dc.FillSolidRect(&rc, crBack);
            dc.SetBkMode(Win::TRANSPARENT);
            dc.SetTextColor(Win::GetSysColor(Win::COLOR_WINDOWTEXT));
            const double dRatio = double(dc.GetTextExtent(sPath).cx) / double(rc.right - rc.left);
            const std::size_t nKeep = std::size_t(double(sPath.size()) / dRatio - 3);
            EXPECT_GT(nKeep, 3u);
            EXPECT_LT(nKeep, sPath.size() / 2);
            dc.DrawText(L"..." + sPath.substr(sPath.size() - nKeep), &rc, 0);
            dc.Detach();
            painter.end();
            expected = full.copy(column);
            return Win::SDialogAnswer{Win::IDCANCEL, {}};
        });
    QM::Projectory::RunQuickList(source,
                                 std::make_unique<QM::Projectory::COpenFileInWorkSpaceCtrl>(nullptr, &Host().Get()));
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn, expected);
}

TEST_F(QuickLists, SymbolListNamesEveryDeclarationPlaceAndGoesToIt)
{
    Open();
    WaitForCodeModel();
    ASSERT_TRUE(Run(L"CFindSymbolInWorkSpace",
                    [&](SQuickList& q)
                    {
                        EXPECT_EQ(m_sCaption, L"Find Symbols");
                        EXPECT_EQ(q.pList->GetColumnCaption(0), L"Symbol");
                        EXPECT_EQ(q.pList->GetColumnCaption(1), L"File Path");
                        const VS names = q.Column(0);
                        const VS paths = q.Column(1);
                        std::multiset<std::wstring> listed;
                        for (std::size_t i = 0; i < names.size(); ++i)
                            listed.insert(names[i] + L" @ " + paths[i].substr(paths[i].rfind(L'/') + 1));
                        // A method once per place as "Class::method"; a function of two files
                        // twice, side by side.
                        EXPECT_EQ(listed.count(L"Alpha @ A.php"), 1u);
                        EXPECT_EQ(listed.count(L"Alpha::runFast @ A.php"), 1u);
                        EXPECT_EQ(listed.count(L"Alpha::stop @ A.php"), 1u);
                        EXPECT_EQ(listed.count(L"Shape @ b.php"), 1u);
                        EXPECT_EQ(listed.count(L"Shape::area @ b.php"), 1u);
                        EXPECT_EQ(listed.count(L"helper @ A.php"), 1u);
                        EXPECT_EQ(listed.count(L"helper @ b.php"), 1u);
                        EXPECT_EQ(listed.count(L"rebind_all @ rebind.php"), 1u);
                        const auto itHelper = std::find(names.begin(), names.end(), L"helper");
                        ASSERT_NE(itHelper, names.end());
                        ASSERT_NE(itHelper + 1, names.end());
                        EXPECT_EQ(*(itHelper + 1), L"helper");
                        // Nothing from inside a function, nor the global scope's members.
                        for (const std::wstring& sName : names)
                        {
                            EXPECT_EQ(sName.find(L"nLocal"), std::wstring::npos) << Win::ToUtf8(sName);
                            EXPECT_EQ(sName.find(L"hidden"), std::wstring::npos) << Win::ToUtf8(sName);
                            EXPECT_EQ(sName.find(L"__GLOBAL__"), std::wstring::npos) << Win::ToUtf8(sName);
                            EXPECT_EQ(sName.find(L"__LIBRARY__"), std::wstring::npos) << Win::ToUtf8(sName);
                            EXPECT_EQ(sName.find(L"__PREPARSED__"), std::wstring::npos) << Win::ToUtf8(sName);
                        }
                        for (const std::wstring& sPath : paths)
                            EXPECT_FALSE(sPath.empty());
                        // Part of a member's name, in any letter case, without the class.
                        q.Type(L"RUNF");
                        EXPECT_EQ(q.Column(0), (VS{L"Alpha::runFast"}));
                        q.Type(L"a::st");
                        EXPECT_EQ(q.Column(0), (VS{L"Alpha::stop"}));

                        q.Type(L"helper");
                        ASSERT_EQ(q.pList->GetItemCount(), 2);
                        if (q.Selected(1) != Path(L"dir/b.php"))
                            q.Key(Qt::Key_Down);
                        EXPECT_EQ(q.Selected(1), Path(L"dir/b.php"));
                        q.Key(Qt::Key_Return);
                        EXPECT_TRUE(q.pDialog->IsEnded());
                    }));
    Pump();
    QM::SDK::IDocument* pActive = Host().Get().GetDocManager()->GetActiveDocument();
    ASSERT_NE(pActive, nullptr);
    EXPECT_EQ(pActive->GetPathName(), Path(L"dir/b.php"));
    // "function helper($b)" on the third line: the name is selected.
    QM::Editor::IViewEdit* pView = pActive->GetActiveView()->GetViewEdit();
    const QM::Editor::SViewRange range = pView->GetTextProcessor()->GetSelection()->GetSel();
    EXPECT_EQ(range.begin.GetDocPos().GetPos(), QM::Base::CTextPoint(9, 2));
    EXPECT_EQ(range.end.GetDocPos().GetPos(), QM::Base::CTextPoint(15, 2));
}

TEST_F(QuickLists, AMemberErasedWhileTheListIsOpenIsNotGoneTo)
{
    Open();
    WaitForCodeModel();
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        Host().Get().GetComponent(L"IParserComponent"));
    auto* pTree = pParser->GetCodeStructure()->GetPhpTree();
    const int nDocuments = Host().Get().GetDocManager()->GetOpenDocumentCount();
    ASSERT_TRUE(Run(L"CFindSymbolInWorkSpace",
                    [&](SQuickList& q)
                    {
                        q.Type(L"rebind_all");
                        ASSERT_EQ(q.pList->GetItemCount(), 1);
                        // The file's members leave the code model, as a parse of its new text
                        // that declares nothing would take them.
                        pTree->RemoveFile(Path(L"lib/rebind.php"));
                        q.Key(Qt::Key_Return);
                        EXPECT_TRUE(q.pDialog->IsEnded());
                    }));
    EXPECT_EQ(Host().Get().GetDocManager()->GetOpenDocumentCount(), nDocuments);
}

TEST_F(QuickLists, AnEmptyCodeModelGivesAnEmptySymbolList)
{
    // The tree as a code model without a project has it: the root, and the global scope's
    // members, which the list leaves out.
    QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember> tree;
    QM::Projectory::CFindSimbolVector empty(nullptr);
    empty.Fill(tree);
    EXPECT_TRUE(empty.GetItems().empty());
    auto* pGlobal = tree.AppendChild(tree.GetRoot(), QM::SyntaxParser::CPhpMember(L"__GLOBAL__", nullptr));
    QM::SyntaxParser::CPhpMember global(L"PHP_VERSION", nullptr);
    global.m_aLocations.push_back(QM::SyntaxParser::SMemberLocation{QM::SyntaxParser::CSharedPath(L"/x.php")});
    tree.AppendChild(pGlobal, global);
    QM::Projectory::CFindSimbolVector globals(nullptr);
    globals.Fill(tree);
    EXPECT_TRUE(globals.GetItems().empty());
    // The library folders' and preparsed libraries' containers are no symbols of their own:
    // what they hold is listed under its own name, and a place without a file is no place.
    for (const wchar_t* szContainer : {L"__LIBRARY__", L"__PREPARSED__"})
    {
        QM::SyntaxParser::CPhpMember container(szContainer, nullptr);
        container.m_aLocations.push_back(QM::SyntaxParser::SMemberLocation{QM::SyntaxParser::CSharedPath(L"")});
        auto* pContainer = tree.AppendChild(tree.GetRoot(), container);
        QM::SyntaxParser::CPhpMember member(std::wstring(L"In") + (szContainer + 2), nullptr);
        member.m_aLocations.push_back(QM::SyntaxParser::SMemberLocation{QM::SyntaxParser::CSharedPath(L"")});
        member.m_aLocations.push_back(
            QM::SyntaxParser::SMemberLocation{QM::SyntaxParser::CSharedPath(L"/lib/a.php")});
        tree.AppendChild(pContainer, member);
    }
    QM::Projectory::CFindSimbolVector libraries(nullptr);
    libraries.Fill(tree);
    std::vector<std::wstring> aListed;
    for (const auto& item : libraries.GetItems())
        aListed.push_back(item.name + L" @ " + item.path);
    EXPECT_EQ(aListed, (std::vector<std::wstring>{L"InLIBRARY__ @ /lib/a.php", L"InPREPARSED__ @ /lib/a.php"}));

    // The real dialog over it: no rows, and Enter closes it.
    bool bEnded = false;
    m_responder.PushHandler(
        [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            auto* pList = request.pDialog->GetControl<Kit::CVirtualListCtrl>(2006);
            EXPECT_NE(pList, nullptr);
            EXPECT_EQ(pList ? pList->GetItemCount() : -1, 0);
            request.pDialog->ClickButton(Win::IDOK);
            bEnded = request.pDialog->IsEnded();
            return Win::SDialogAnswer{Win::IDOK, {}};
        });
    QM::Projectory::RunQuickList(globals,
                                 std::make_unique<QM::Projectory::CFindSimbolsInWorkSpaceCtrl>(nullptr, &Host().Get(), &tree));
    EXPECT_TRUE(bEnded);
}

} // namespace

namespace
{

// The place a chosen symbol opens at: the selection covers its name alone (a property's with its
// "$", as written), whatever stands before the name on its line and however long the
// "Class::method" the row shows.
class QuickListSelection : public QuickLists
{
};

} // namespace

TEST_F(QuickListSelection, EnterSelectsTheNameOfEveryKindOfSymbol)
{
    Write(L"dir/kinds.php", "<?php\n"
                            "class Gamma\n"
                            "{\n"
                            "    public static function makeIt($a) {}\n"
                            "    private   function   spaced ()\n"
                            "    {\n"
                            "    }\n"
                            "    final public function add_data( $data, $code = '' ) {}\n"
                            "    public $colourful = 1;\n"
                            "}\n"
                            "interface Pointy { public function tip(); }\n"
                            "abstract class Holder { abstract protected function hold(); }\n"
                            "function   wide_gap() {}\n");
    Open();
    WaitForCodeModel();
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        Host().Get().GetComponent(L"IParserComponent"));
    auto* pTree = pParser->GetCodeStructure()->GetPhpTree();
    ASSERT_TRUE(QM::Testing::PumpUntil(
        [&]
        {
            std::lock_guard lock(pTree->m_cs);
            for (auto* n = pTree->GetRoot(); n; n = pTree->next(n))
                if (n->data.m_sName == L"wide_gap")
                    return true;
            return false;
        },
        20000));
    struct SCase
    {
        const wchar_t* szRow;
        QM::Base::CTextPoint from;
        const wchar_t* szSelected;
    };
    const SCase aCases[] = {
        {L"Gamma::makeIt", {27, 3}, L"makeIt"},     {L"Gamma::spaced", {25, 4}, L"spaced"},
        {L"Gamma::add_data", {26, 7}, L"add_data"}, {L"Gamma::colourful", {11, 8}, L"$colourful"},
        {L"Pointy::tip", {35, 10}, L"tip"},         {L"Holder::hold", {52, 11}, L"hold"},
        {L"wide_gap", {11, 12}, L"wide_gap"},       {L"Gamma", {6, 1}, L"Gamma"},
        {L"Pointy", {10, 10}, L"Pointy"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.szRow));
        ASSERT_TRUE(Run(L"CFindSymbolInWorkSpace",
                        [&](SQuickList& q)
                        {
                            q.Type(c.szRow);
                            const VS rows = q.Column(0);
                            const auto it = std::find(rows.begin(), rows.end(), std::wstring(c.szRow));
                            ASSERT_NE(it, rows.end());
                            while (q.Selected() != c.szRow && q.pList->GetSelectedItem() + 1 < q.pList->GetItemCount())
                                q.Key(Qt::Key_Down);
                            ASSERT_EQ(q.Selected(), c.szRow);
                            q.Key(Qt::Key_Return);
                        }));
        Pump();
        QM::SDK::IDocument* pActive = Host().Get().GetDocManager()->GetActiveDocument();
        ASSERT_NE(pActive, nullptr);
        ASSERT_EQ(pActive->GetPathName(), Path(L"dir/kinds.php"));
        QM::Editor::IViewEdit* pView = pActive->GetActiveView()->GetViewEdit();
        const QM::Editor::SDocRange range = pView->GetTextProcessor()->GetSelection()->GetSel().GetDocRange();
        EXPECT_EQ(pView->GetDocBuffer()->GetText(range.begin, range.end, L"\n"), c.szSelected);
        EXPECT_EQ(range.begin.GetPos(), c.from);
    }
    // Typing at once replaces the name and nothing after it.
    QM::SDK::IDocument* pActive = Host().Get().GetDocManager()->GetActiveDocument();
    QM::Editor::IViewEdit* pView = pActive->GetActiveView()->GetViewEdit();
    ASSERT_TRUE(Run(L"CFindSymbolInWorkSpace",
                    [&](SQuickList& q)
                    {
                        q.Type(L"Gamma::add_data");
                        ASSERT_EQ(q.pList->GetItemCount(), 1);
                        q.Key(Qt::Key_Return);
                    }));
    Pump();
    QTest::keyClicks(pView->GetWnd()->GetCWnd()->GetWidget(), QStringLiteral("put"));
    Pump();
    QM::Editor::CTextIterator lineStart = pView->GetDocBuffer()->Begin();
    lineStart.SetPos(0, 7);
    QM::Editor::CTextIterator lineEnd = lineStart;
    lineEnd.SetPos(lineEnd.GetCurLineLength(), 7);
    EXPECT_EQ(pView->GetDocBuffer()->GetText(lineStart, lineEnd, L"\n"),
              L"    final public function put( $data, $code = '' ) {}");
    // Saved, so that closing the project asks nothing.
    pActive->Save();
    Pump();
}
