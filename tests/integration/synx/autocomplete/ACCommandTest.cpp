// The completion command of the running program in a real offscreen window: a handler of the
// test on the completion manager of a real PHP document, typing as the keyboard types, the list
// the edit view shows, the follow-up list after an entry, and the auto-fill chain a typed
// character goes through.
#include "Editor/Components/View/tests/FixtureACItem.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "tests/integration/synx/autocomplete/ListTyping.h"

#include "Interface/Editor/IAutoFillManager.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SyntaxParser/IACItemFactory.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISemanticAFManager.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Win/CodePage.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace QM::SyntaxParser;
using TLog = std::vector<std::wstring>;
using TNames = std::vector<std::wstring>;

namespace
{

std::wstring Where(const QM::Editor::CViewTextIterator& pos)
{
    const QM::Base::CTextPoint pt = pos.GetDocPos().GetPos();
    return std::to_wstring(pt.x) + L"," + std::to_wstring(pt.y);
}

// Offers "alpha" and "beta" everywhere, after "$" too; after "alpha" it goes on with "gamma".
class CFixtureHandler : public IACHandler
{
public:
    CFixtureHandler(QM::Editor::IViewEdit* pView, TLog* pLog) : m_pView(pView), m_pLog(pLog) {}

    bool IsTriggerChar(wchar_t& ch) override { return ch == L'$'; }
    bool AcceptsItem(TACItem pItem) override { return pItem && pItem->GetText() == L"alpha"; }
    // Above the program's own PHP handlers (0): their names (the PHP constants, once an earlier
    // test of the process has loaded them) would otherwise share the list and go before "alpha".
    int GetPriority() override { return 1; }
    bool IsInContext(int, int) override { return true; }
    void CollectItemsOnChar(TACItems& aOut, int x, int y, wchar_t ch) override
    {
        m_pLog->push_back(L"char " + std::wstring(1, ch) + L" " + std::to_wstring(x) + L"," + std::to_wstring(y));
        Offer(aOut);
    }
    void CollectItems(TACItems& aOut, int x, int y) override
    {
        m_pLog->push_back(L"items " + std::to_wstring(x) + L"," + std::to_wstring(y));
        Offer(aOut);
    }
    void CollectItemsAfterItem(TACItems& aOut, int, int, TACItem pItem) override
    {
        m_pLog->push_back(L"after " + pItem->GetText());
        aOut.push_back(std::make_shared<QM::Editor::Test::CFixtureItem>(m_pView, L"gamma", true));
    }
    std::wstring GetName() override { return L"CFixtureHandler"; }

private:
    void Offer(TACItems& aOut)
    {
        aOut.push_back(std::make_shared<QM::Editor::Test::CFixtureItem>(m_pView, L"beta"));
        aOut.push_back(std::make_shared<QM::Editor::Test::CFixtureItem>(m_pView, L"alpha"));
    }

    QM::Editor::IViewEdit* m_pView;
    TLog* m_pLog;
};

// Notes what the edit view's auto-fill chain is given and lets it go on.
class CEditorAutoFill : public QM::Editor::IAutoFillHandler
{
public:
    explicit CEditorAutoFill(TLog* pLog) : m_pLog(pLog) {}
    bool OnChar(wchar_t ch, const QM::Editor::CViewTextIterator& pos) override
    {
        m_pLog->push_back(L"editor " + std::wstring(1, ch) + L" " + Where(pos));
        return false;
    }
    TLog* m_pLog;
};

// Stands for the document's semantic auto-fill manager; it may fail.
class CSemanticAutoFill : public QM::SDK::IComponent1<ISynxDocument>, public ISemanticAFManager
{
public:
    CSemanticAutoFill(TLog* pLog, bool bThrows) : m_pLog(pLog), m_bThrows(bThrows) {}
    void InitComponent(ISynxDocument*) override {}
    std::wstring GetComponentName() override { return L"ISemanticAFManager"; }
    void AddHandler(std::shared_ptr<ISemanticAFHandler>) override {}
    void RemoveHandler(std::shared_ptr<ISemanticAFHandler>) override {}
    bool OnChar(wchar_t ch, const QM::Editor::CViewTextIterator& caret) override
    {
        m_pLog->push_back(L"semantic " + std::wstring(1, ch) + L" " + Where(caret));
        if (m_bThrows)
            throw QM::Base::CCriticalError(L"broken", __LINE__, __FILE__);
        return true;
    }
    TLog* m_pLog;
    bool m_bThrows;
};

using ListTyping::VisiblePopups;

class ACCommandTest : public DocTest::CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        auto pParser = std::dynamic_pointer_cast<IParserComponent>(DocTest::Host().GetComponent(L"IParserComponent"));
        ASSERT_NE(pParser, nullptr) << "the program runs without its parser library";
        QM::SDK::IPreferenceVariable* pDelay = DocTest::Host().GetASManager()->GetVariable(L"synx_acdelay");
        ASSERT_NE(pDelay, nullptr);
        ASSERT_EQ(pDelay->GetInt(), 0);
        m_pHost = Open(L"typing.php", "<?php\n\n");
        ASSERT_NE(m_pHost, nullptr);
        m_pView = DocTest::ViewOf(m_pHost);
        m_pEdit = m_pView->GetViewEdit();
        m_pDocument = pParser->GetSynxDocManager()->GetDocument(m_pHost);
        m_pManager = std::dynamic_pointer_cast<IACManager>(m_pDocument->GetComponent(L"IACManager"));
        ASSERT_NE(m_pManager, nullptr);
        m_pHandler = std::make_shared<CFixtureHandler>(m_pEdit, &m_log);
        m_pManager->AddHandler(m_pHandler);
        DocTest::PutCaret(m_pHost, 0, 1);
        // Whatever else the program shows in such windows is not the list.
        DocTest::Pump(50);
        m_aOtherPopups = VisiblePopups();
    }
    void TearDown() override
    {
        Key(Qt::Key_Escape);
        CDocFixture::TearDown();
    }

    // A popup shown since the test began: the completion list.
    QWidget* List()
    {
        for (QWidget* pWidget : VisiblePopups())
            if (std::find(m_aOtherPopups.begin(), m_aOtherPopups.end(), pWidget) == m_aOtherPopups.end())
                return pWidget;
        return nullptr;
    }
    bool ListShown() { return List() != nullptr; }
    // Waits for the list to come (a loaded machine takes a while); false when it does not.
    bool ListComes() { return DocTest::PumpUntil([this] { return ListShown(); }, 3000); }

    void Type(const std::string& sKeys, int nPumpMs = 80)
    {
        DocTest::Type(m_pView, sKeys);
        DocTest::Pump(nPumpMs);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        ListTyping::Key(m_pView, key, mods, 80);
    }
    std::wstring Line(int y) { return ListTyping::Line(m_pHost, y); }

    CQuillmereDoc* m_pHost = nullptr;
    CQuillmereView* m_pView = nullptr;
    QM::Editor::IViewEdit* m_pEdit = nullptr;
    std::shared_ptr<ISynxDocument> m_pDocument;
    std::shared_ptr<IACManager> m_pManager;
    std::shared_ptr<CFixtureHandler> m_pHandler;
    TLog m_log;
    std::vector<QWidget*> m_aOtherPopups;
};

} // namespace

TEST_F(ACCommandTest, OneLetterAfterABlankOpensTheListAndTheEntryWritesItself)
{
    Type(" ");
    EXPECT_FALSE(ListShown());
    Type("a");
    ASSERT_TRUE(ListComes());
    EXPECT_EQ(m_log, TLog{L"char a 2,1"});
    Key(Qt::Key_Return);
    EXPECT_EQ(Line(1), L" alpha");
}

TEST_F(ACCommandTest, TwoQuickLettersOpenNothingForTheSecondFollowsAWordCharacter)
{
    Type("ab");
    EXPECT_EQ(m_log, TLog{});
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(Line(1), L"ab");
}

TEST_F(ACCommandTest, ATriggerCharacterOpensTheListAndADelimiterNoHandlerDeclaresDoesNot)
{
    Type(" -");
    EXPECT_EQ(m_log, TLog{});
    EXPECT_FALSE(ListShown());
    Type("$");
    EXPECT_TRUE(ListComes());
    EXPECT_EQ(m_log, TLog{L"char $ 3,1"});
}

// Keys reach a view of a frame that is not the frame's active view (a pane of the page inspector,
// whose typing the inspector writes into the page's source, the source's view staying active):
// the list came at the active view's caret, offering what nobody typed there.
TEST_F(ACCommandTest, ACharacterTypedIntoAViewThatIsNotTheActiveOneOpensNoList)
{
    CQuillmereDoc* pOther = Open(L"other.php", "<?php\n\n");
    ASSERT_NE(pOther, nullptr);
    CQuillmereView* pOtherView = DocTest::ViewOf(pOther);
    m_pHost->Activate();
    ASSERT_TRUE(DocTest::PumpUntil([&] { return DocTest::Host().GetActiveView() == m_pView; }, 5000));
    DocTest::Type(pOtherView, " a");
    DocTest::Pump(300);
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(m_log, TLog{});
    // Typed where the user stands, it still opens.
    Type(" a");
    EXPECT_TRUE(ListComes());
    EXPECT_EQ(m_log, TLog{L"char a 2,1"});
}

TEST_F(ACCommandTest, CtrlSpaceListsTheFullSetAtTheCaretButNothingForASelection)
{
    Type("alx");
    DocTest::PutCaret(m_pHost, 2, 1);
    m_log.clear();
    // A selection: nothing.
    QM::Editor::CTextIterator from = m_pEdit->GetDocBuffer()->Begin();
    from.SetPos(0, 1);
    QM::Editor::CTextIterator to = from;
    to.SetPos(2, 1);
    m_pEdit->GetTextProcessor()->GetSelection()->SetSel(
        QM::Editor::SViewRange(*m_pEdit->GetViewBuffer(), QM::Editor::SDocRange(from, to)), true);
    Key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(m_log, TLog{});
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(Line(1), L"alx");

    // In the middle of a word, at once, without a typed character.
    DocTest::PutCaret(m_pHost, 2, 1);
    Key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(ListComes());
    EXPECT_EQ(m_log, TLog{L"items 2,1"});
}

TEST_F(ACCommandTest, AnAcceptedEntryLeadsToTheFollowUpList)
{
    Type(" a");
    ASSERT_TRUE(ListComes());
    Key(Qt::Key_Return);
    EXPECT_EQ(Line(1), L" alpha");
    ASSERT_TRUE(ListComes());
    EXPECT_EQ(m_log, (TLog{L"char a 2,1", L"after alpha"}));
    Key(Qt::Key_Return);
    EXPECT_EQ(Line(1), L" gamma");
    // "gamma" is accepted by no handler: the list stays closed.
    EXPECT_FALSE(ListShown());
}

TEST_F(ACCommandTest, NothingRunsInsideAReadOnlyRange)
{
    auto pEditorFill = std::make_shared<CEditorAutoFill>(&m_log);
    m_pEdit->GetAutoFillManager()->AddHandler(pEditorFill);
    m_pDocument->RemoveComponent(L"ISemanticAFManager");
    m_pDocument->AddComponent(std::make_shared<CSemanticAutoFill>(&m_log, false));
    QM::Editor::CTextIterator from = m_pEdit->GetDocBuffer()->Begin();
    QM::Editor::CTextIterator to = from;
    to.SetPos(5, 0);
    m_pEdit->GetReadOnlyManager()->AddRange(QM::Editor::SDocRange(from, to));
    DocTest::PutCaret(m_pHost, 2, 0);
    Type("a");
    EXPECT_EQ(m_log, TLog{});
    EXPECT_FALSE(ListShown());
    m_pEdit->GetAutoFillManager()->RemoveHandler(pEditorFill);
}

TEST_F(ACCommandTest, ATypedCharacterGoesThroughTheEditorsAutoFillThenTheDocumentsOnce)
{
    auto pEditorFill = std::make_shared<CEditorAutoFill>(&m_log);
    m_pEdit->GetAutoFillManager()->AddHandler(pEditorFill);
    m_pDocument->RemoveComponent(L"ISemanticAFManager");
    m_pDocument->AddComponent(std::make_shared<CSemanticAutoFill>(&m_log, false));
    Type("{");
    EXPECT_EQ(m_log, (TLog{L"editor { 1,1", L"semantic { 1,1"}));

    // A semantic auto-fill that fails changes nothing else: the trigger still opens the list.
    m_log.clear();
    m_pDocument->RemoveComponent(L"ISemanticAFManager");
    m_pDocument->AddComponent(std::make_shared<CSemanticAutoFill>(&m_log, true));
    Type("$");
    EXPECT_TRUE(ListComes());
    EXPECT_EQ(m_log, (TLog{L"editor $ 2,1", L"semantic $ 2,1", L"char $ 2,1"}));
    EXPECT_EQ(Line(1), L"{$");
    m_pEdit->GetAutoFillManager()->RemoveHandler(pEditorFill);
}

// Offers entries of the program's item factory, which hide the fixture's in its context.
class CFactoryHandler : public IACHandler
{
public:
    explicit CFactoryHandler(IParserComponent* pParser) : m_pParser(pParser) {}
    bool IsTriggerChar(wchar_t&) override { return false; }
    bool AcceptsItem(TACItem) override { return false; }
    int GetPriority() override { return 10; }
    bool IsInContext(int, int) override { return true; }
    void CollectItemsOnChar(TACItems& aOut, int x, int y, wchar_t) override { CollectItems(aOut, x, y); }
    void CollectItems(TACItems& aOut, int, int) override
    {
        IACItemFactory* f = m_pParser->GetACItemFactory();
        CDefRegions& r = *m_pParser->GetDefRegions();
        aOut.push_back(f->CreatePhpItem(r.m_pPhp->m_pFunction->m_pName, L"strlen"));
        aOut.push_back(f->CreatePhpItem(r.m_pPhp->m_pVar->m_pName, L"$count"));
        aOut.push_back(f->CreatePhpItem(r.m_pPhp->m_pClass->m_pName, L"ArrayObject"));
        aOut.push_back(f->CreatePhpItem(r.m_pPhp->m_pBase->m_pKeyword, L"echo"));
        aOut.push_back(f->CreateColorPickItem(L"Pick color...", L""));
        aOut.push_back(f->CreateFileBrowseItem(L"Browse...", L""));
        aOut.push_back(f->CreateMarkupItem(r.m_pXml->m_pTag->m_pName, L"/div", nullptr, false));
        aOut.push_back(f->CreateEntityItem(L"copy", 0xA9));
        // The same entry twice: the list shows it once.
        aOut.push_back(f->CreatePhpItem(r.m_pPhp->m_pFunction->m_pName, L"strlen"));
    }
    void CollectItemsAfterItem(TACItems&, int, int, TACItem) override {}
    std::wstring GetName() override { return L"CFactoryHandler"; }

private:
    IParserComponent* m_pParser;
};

TEST_F(ACCommandTest, CtrlSpaceShowsTheFactorysEntriesSortedOnceEach)
{
    auto pParser = std::dynamic_pointer_cast<IParserComponent>(DocTest::Host().GetComponent(L"IParserComponent"));
    auto pHandler = std::make_shared<CFactoryHandler>(pParser.get());
    m_pManager->AddHandler(pHandler);
    wchar_t ch = L'a';
    TNames aTexts;
    for (const TACItem& p : m_pManager->GetItemsOnChar(ch, {0, 1}))
        aTexts.push_back(p->GetText());
    // Weighted entries first, then by key; the fixture's priority-0 entries stay hidden.
    EXPECT_EQ(aTexts, (TNames{L"Browse...", L"/div", L"Pick color...", L"count", L"ArrayObject", L"copy   \u00a9",
                              L"echo", L"strlen"}));
    Key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(ListComes());

    // What the screen shows: the view, and the list over it.
    QWidget* pView = m_pView->GetWidget();
    QImage shot(pView->width() + 40, pView->height() + 40, QImage::Format_RGB32);
    shot.fill(Qt::darkGray);
    {
        QPainter painter(&shot);
        const QPoint origin = pView->mapToGlobal(QPoint(0, 0)) - QPoint(20, 20);
        painter.drawImage(QPoint(20, 20), pView->grab().toImage());
        QWidget* pList = List();
        painter.drawImage(pList->mapToGlobal(QPoint(0, 0)) - origin, pList->grab().toImage());
    }
    if (const char* szDir = std::getenv("QM_SCREENSHOT_DIR"))
    {
        EXPECT_TRUE(shot.save(QString::fromStdString(std::string(szDir) + "/completion-list.png")));
    }
    Key(Qt::Key_Escape);
    m_pManager->RemoveHandler(pHandler);
}

TEST(ACCommandMenu, AutocompleteSitsInEditIntellisenseWithCtrlSpaceAndItsDelayOnIdeGeneral)
{
    QM::SDK::IMainFrame* pFrame = DocTest::Host().GetMainFrame();
    QM::SDK::ICommand* pCommand = nullptr;
    for (QM::SDK::ICommand* p : pFrame->GetCommandsStorage()->GetCommands())
        if (p->GetCommandName() == L"CACCommand")
            pCommand = p;
    ASSERT_NE(pCommand, nullptr);
    EXPECT_EQ(pCommand->GetCaption(), L"&Autocomplete");
    EXPECT_EQ(pCommand->GetCategory(), L"Edit");
    EXPECT_EQ(pCommand->GetDefaultHotKeys(), (std::vector<QM::SDK::SHotKey>{{0x20, QM::SDK::kHotKeyCtrl}}));
    QM::SDK::IPreferenceVariable* pDelay = DocTest::Host().GetASManager()->GetVariable(L"synx_acdelay");
    ASSERT_NE(pDelay, nullptr);
    EXPECT_EQ(pDelay->GetViewInfo()->GetCaption(), L"Autocomplete delay(ms)");
    EXPECT_EQ(pDelay->GetViewInfo()->GetControlWidth(), 50);
}
