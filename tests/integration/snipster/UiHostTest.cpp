// The snippets' menu and the page "Snippets/Templates" in the running program: the menu entries
// and their commands, the page as the preferences dialog shows it, edits applied with OK into the
// user file and read back after a restart, renames, the placeholder marks of the code edit, and
// the keys the page keeps from the dialog.

#include "tests/integration/snipster/SnipsterHost.h"

#include "Quillmere/Preferences/PreferencesDlg.h"
#include "Snipster/Components/SnippetsTab.h"
#include "Win/File.h"
#include "Win/Gui/Responder.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>

#include <functional>
#include <optional>

namespace SnipsterTest
{

using QM::Snipster::CSnippetsTab;

namespace
{

QAction* Action(QMenu* pMenu, const QString& sText)
{
    if (pMenu)
        Q_EMIT pMenu->aboutToShow();
    if (pMenu)
        for (QAction* p : pMenu->actions())
            if (p->text().section(QLatin1Char('\t'), 0, 0) == sText)
                return p;
    return nullptr;
}

QStringList Texts(QMenu* pMenu)
{
    QStringList a;
    if (pMenu)
        Q_EMIT pMenu->aboutToShow();
    if (pMenu)
        for (QAction* p : pMenu->actions())
            if (!p->isSeparator())
                a << p->text().section(QLatin1Char('\t'), 0, 0);
    return a;
}

} // namespace

class SnipsterPage : public SnipsterHost
{
protected:
    // Opens the preferences on the page (or through fnOpen); fn works the live page, then the
    // dialog ends with the button given.
    void OnPage(const std::function<void(QM::SDK::CQMPreferencesDlg&, CSnippetsTab&)>& fn, Win::UINT nEnd,
                const std::function<void()>& fnOpen = {})
    {
        bool bShown = false;
        m_responder.PushHandler(
            [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                auto* pDialog = dynamic_cast<QM::SDK::CQMPreferencesDlg*>(request.pDialog);
                auto* pPage = pDialog ? dynamic_cast<CSnippetsTab*>(pDialog->GetCurrentPage()) : nullptr;
                EXPECT_NE(pPage, nullptr);
                bShown = pPage != nullptr;
                if (pPage)
                    fn(*pDialog, *pPage);
                if (pDialog)
                    pDialog->ClickButton(nEnd);
                return std::nullopt;
            });
        if (fnOpen)
            fnOpen();
        else
            Host().Get().GetASManager()->ShowPreferences(L"Snippets/Templates");
        EXPECT_TRUE(bShown);
    }
    static Win::HTREEITEM Find(CSnippetsTab& page, const std::wstring& sType, const std::wstring& sName)
    {
        Win::CTreeCtrl& tree = page.GetTree();
        for (Win::HTREEITEM h = tree.GetChildItem(page.GetCategory(sType)); h; h = tree.GetNextSiblingItem(h))
            if (tree.GetItemText(h) == sName)
                return h;
        return nullptr;
    }
    // The end of a label edit reaches the page after the editor closed; the closed editor goes.
    static void Settle()
    {
        Pump(20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Pump(5);
    }
    // A click on the button as the mouse gives it.
    static void Click(Win::CButton& button)
    {
        QTest::mouseClick(button.GetWidget(), Qt::LeftButton);
        Pump(5);
    }
    // The tree's label editor while a label is edited.
    // (Closed editors linger, hidden, until their deferred deletion.)
    static QLineEdit* LabelEditor(CSnippetsTab& page)
    {
        for (QLineEdit* p : page.GetTree().GetWidget()->findChildren<QLineEdit*>())
            if (!p->isHidden())
                return p;
        return nullptr;
    }
    static QWidget* CodeWidget(CSnippetsTab& page) { return page.GetCodeEdit().GetWidget(); }
    // Types into the code edit as the keyboard does, the focus there.
    static void TypeCode(CSnippetsTab& page, const QString& s)
    {
        CodeWidget(page)->setFocus();
        QTest::keyClicks(CodeWidget(page), s);
        Pump(5);
    }
    std::wstring UserFile() const { return Host().DataFolder() + L"Snippets/usersnippets.xml"; }
    // The user file emptied and the program started again: the defaults alone, as at first.
    void ForgetUserSnippets()
    {
        TSnippets defaults = Component()->Store().GetAll();
        defaults.remove_if([](const SSnippet& s) { return s.flag == 0; });
        Component()->Store().ReplaceAll(defaults);
        Host().Stop();
        m_defaults = Component()->Store().GetAll();
    }
    static SSnippet Stored(const std::wstring& sName, const std::wstring& sType)
    {
        return Component()->Store().FindSnippet(sName, {sType});
    }

    Win::CScriptedResponder m_responder;
};

TEST_F(SnipsterPage, TheToolsMenuHoldsTheSnippetCommandsAndEditSnippetsOpensThePage)
{
    QMenu* pTools = HostTest::TopMenu(Host(), QStringLiteral("&Tools"));
    ASSERT_NE(pTools, nullptr);
    // Put at position 1, after the code validator's entry that the library before it puts first;
    // libraries and plug-ins loaded later put theirs before both.
    const QStringList tools = Texts(pTools);
    const qsizetype nValidator = tools.indexOf(QStringLiteral("Code validator"));
    ASSERT_GE(nValidator, 0) << tools.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(tools.indexOf(QStringLiteral("Code snippets")), nValidator + 1)
        << tools.join(QStringLiteral(", ")).toStdString();
    QAction* pSnippets = Action(pTools, QStringLiteral("Code snippets"));
    ASSERT_NE(pSnippets, nullptr);
    EXPECT_EQ(Texts(pSnippets->menu()), (QStringList{QStringLiteral("Expand snippet"), QStringLiteral("Edit snippets")}));
    EXPECT_TRUE(pSnippets->menu()->actions().front()->text().endsWith(QStringLiteral("\tAlt+Space")))
        << pSnippets->menu()->actions().front()->text().toStdString();
    OnPage([](QM::SDK::CQMPreferencesDlg& dialog, CSnippetsTab& page)
           { EXPECT_EQ(dialog.GetCurrentPage(), &page); },
           Win::IDCANCEL, [&] { Action(pSnippets->menu(), QStringLiteral("Edit snippets"))->trigger(); });
    // With no document open the expansion has nothing to work on, and nothing happens.
    Action(pSnippets->menu(), QStringLiteral("Expand snippet"))->trigger();
    Component()->PlaceholderManager().ExpandAtCaret();
    Pump(5);
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

TEST_F(SnipsterPage, ThePageOpensOnTheFirstPhpSnippetAndShowsItsLines)
{
    const TSnippets php = Component()->Store().GetSnippetsOfTypes({L"PHP"});
    ASSERT_FALSE(php.empty());
    OnPage(
        [&](QM::SDK::CQMPreferencesDlg&, CSnippetsTab& page)
        {
            const Win::HTREEITEM hSelected = page.GetTree().GetSelectedItem();
            EXPECT_EQ(page.GetTree().GetItemText(hSelected), php.front().name);
            EXPECT_EQ(page.GetTree().GetItemText(page.GetTree().GetParentItem(hSelected)), L"PHP");
            std::wstring sShown = page.GetCodeEdit().GetPlainText();
            EXPECT_EQ(sShown, php.front().text);
            EXPECT_GT(page.GetCodeEdit().GetLineCount(), 1);
            // The six categories, in order.
            VS categories;
            for (Win::HTREEITEM h = page.GetTree().GetRootItem(); h; h = page.GetTree().GetNextSiblingItem(h))
                categories.push_back(page.GetTree().GetItemText(h));
            EXPECT_EQ(categories, CSnippetsTab::Categories());
        },
        Win::IDCANCEL);
}

TEST_F(SnipsterPage, MarksAreBoldDarkRedAndDoubledAtSignsPlain)
{
    UseSnippets({{L"tmark", L"x", L"PHP", 0}});
    OnPage(
        [&](QM::SDK::CQMPreferencesDlg& dialog, CSnippetsTab& page)
        {
            using Run = Win::CRichEditCtrl::SMarkedRun;
            page.GetCodeEdit().SetSel(0, -1);
            TypeCode(page, QStringLiteral("a @name @@b @x."));
            EXPECT_EQ(page.GetCodeEdit().GetMarkedRuns(),
                      (std::vector<Run>{Run{2, 7, true, 0x00000088}, Run{12, 14, true, 0x00000088}}));
            // Names of letters beyond ASCII, on a later line: positions count a line break once.
            page.GetCodeEdit().SetPlainText(L"x\r\n@\u00e9t\u00e9.");
            EXPECT_EQ(page.GetCodeEdit().GetMarkedRuns(), (std::vector<Run>{Run{2, 6, true, 0x00000088}}));
            page.GetCodeEdit().SetPlainText(L"a @name @@b @\u00e9t\u00e9.");
            const int nEnd = page.GetCodeEdit().GetTextLength();
            page.GetCodeEdit().SetSel(nEnd, nEnd);
            // Tab types a tab; Escape in the text leaves the dialog open.
            QTest::keyClick(CodeWidget(page), Qt::Key_Tab);
            QTest::keyClick(CodeWidget(page), Qt::Key_Escape);
            Pump(5);
            EXPECT_EQ(page.GetCodeEdit().GetPlainText(), L"a @name @@b @\u00e9t\u00e9.\t");
            EXPECT_FALSE(dialog.IsEnded());
        },
        Win::IDCANCEL);
    // Cancel keeps the store as it was.
    EXPECT_EQ(Stored(L"tmark", L"PHP").text, L"x");
}

TEST_F(SnipsterPage, AnEditedDefaultIsWrittenWithOkAndOverridesTheDefaultAfterARestart)
{
    const SSnippet original = Stored(L"while", L"PHP");
    ASSERT_EQ(original.flag, 1) << "the default file has a PHP \"while\"";
    OnPage(
        [&](QM::SDK::CQMPreferencesDlg&, CSnippetsTab& page)
        {
            const Win::HTREEITEM hItem = Find(page, L"PHP", L"while");
            ASSERT_NE(hItem, nullptr);
            page.GetTree().SelectItem(hItem);
            Pump(5);
            const int nEnd = page.GetCodeEdit().GetTextLength();
            page.GetCodeEdit().SetSel(nEnd, nEnd);
            TypeCode(page, QStringLiteral(" // mine"));
            // Another item takes the focus and the selection: the edit stays with its snippet.
            page.GetTree().SetFocus();
            page.GetTree().SelectItem(Find(page, L"PHP", L"if"));
            Pump(5);
        },
        Win::IDOK);
    const SSnippet edited = Stored(L"while", L"PHP");
    EXPECT_EQ(edited.text, original.text + L" // mine");
    EXPECT_EQ(edited.flag, 0);
    EXPECT_NE(Win::ReadWholeFile(UserFile()).find("// mine"), std::string::npos);
    EXPECT_EQ(Stored(L"if", L"PHP").flag, 1);
    Host().Stop();
    ASSERT_NE(Component(), nullptr);
    EXPECT_EQ(Stored(L"while", L"PHP"), edited);
    int nWhile = 0;
    for (const SSnippet& s : Component()->Store().GetAll())
        nWhile += s.name == L"while" && s.type == L"PHP";
    EXPECT_EQ(nWhile, 1);
    ForgetUserSnippets();
}

TEST_F(SnipsterPage, RenamesTakeTheTypedNameAndEscapeKeepsTheOldOne)
{
    OnPage(
        [&](QM::SDK::CQMPreferencesDlg& dialog, CSnippetsTab& page)
        {
            Win::CTreeCtrl& tree = page.GetTree();
            // The same name again changes nothing.
            Win::HTREEITEM hItem = Find(page, L"PHP", L"if");
            ASSERT_NE(hItem, nullptr);
            tree.SelectItem(hItem);
            tree.SetFocus();
            QTest::keyClick(tree.GetWidget(), Qt::Key_Return);
            Pump(5);
            ASSERT_TRUE(tree.IsEditingLabel());
            ASSERT_NE(LabelEditor(page), nullptr);
            QTest::keyClick(LabelEditor(page), Qt::Key_Return);
            Settle();
            EXPECT_EQ(page.SnippetOf(hItem)->flag, 1);
            // Escape while editing: the old name stays, and the dialog stays open.
            tree.EditLabel(hItem);
            Pump(5);
            ASSERT_NE(LabelEditor(page), nullptr);
            QTest::keyClicks(LabelEditor(page), QStringLiteral("zzz"));
            QTest::keyClick(LabelEditor(page), Qt::Key_Escape);
            Settle();
            EXPECT_FALSE(tree.IsEditingLabel());
            EXPECT_EQ(tree.GetItemText(hItem), L"if");
            EXPECT_EQ(page.SnippetOf(hItem)->name, L"if");
            EXPECT_FALSE(dialog.IsEnded());
            // A new name is taken, and the snippet becomes the user's.
            hItem = Find(page, L"PHP", L"foreach");
            ASSERT_NE(hItem, nullptr);
            tree.SelectItem(hItem);
            tree.EditLabel(hItem);
            Pump(5);
            QLineEdit* pEditor = LabelEditor(page);
            ASSERT_NE(pEditor, nullptr);
            pEditor->selectAll();
            QTest::keyClicks(pEditor, QStringLiteral("loop"));
            QTest::keyClick(pEditor, Qt::Key_Return);
            Settle();
            EXPECT_EQ(tree.GetItemText(hItem), L"loop");
            EXPECT_EQ(page.SnippetOf(hItem)->flag, 0);
        },
        Win::IDOK);
    EXPECT_EQ(Stored(L"if", L"PHP").flag, 1);
    EXPECT_EQ(Stored(L"loop", L"PHP").flag, 0);
    EXPECT_EQ(Stored(L"foreach", L"PHP"), SSnippet{});
}

TEST_F(SnipsterPage, CreateAndRemoveChangeTheListOnlyWithOk)
{
    OnPage(
        [&](QM::SDK::CQMPreferencesDlg&, CSnippetsTab& page)
        {
            // A default removed, a new one in "CSS" left unnamed, another named.
            page.GetTree().SelectItem(Find(page, L"PHP", L"while"));
            Click(page.GetRemoveButton());
            EXPECT_EQ(Find(page, L"PHP", L"while"), nullptr);
            page.GetTree().SelectItem(page.GetCategory(L"CSS"));
            Click(page.GetCreateButton());
            Pump(5);
            page.GetTree().EndEditLabelNow(true);
            Settle();
            Click(page.GetCreateButton());
            Pump(5);
            ASSERT_NE(LabelEditor(page), nullptr);
            QTest::keyClicks(LabelEditor(page), QStringLiteral("tnew"));
            QTest::keyClick(LabelEditor(page), Qt::Key_Return);
            Settle();
            TypeCode(page, QStringLiteral("a { @x }"));
        },
        Win::IDOK);
    EXPECT_EQ(Stored(L"while", L"PHP"), SSnippet{});
    EXPECT_EQ(Stored(L"tnew", L"CSS"), (SSnippet{L"tnew", L"a { @x }", L"CSS", 0}));
    EXPECT_EQ(Stored(L"", L"CSS").type, L"CSS");
    const std::string file = Win::ReadWholeFile(UserFile());
    EXPECT_NE(file.find("name=\"tnew\""), std::string::npos) << file;
    EXPECT_EQ(file.find("name=\"\""), std::string::npos) << file;
    // The removed default comes back at the next start.
    Host().Stop();
    ASSERT_NE(Component(), nullptr);
    EXPECT_EQ(Stored(L"while", L"PHP").flag, 1);
    ForgetUserSnippets();
}

} // namespace SnipsterTest
