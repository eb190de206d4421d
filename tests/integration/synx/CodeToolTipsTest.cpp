// Code tooltips in the running program: the parser library's handler that the main frame's
// tooltip manager asks, over real documents in real views and the program's own code model,
// which holds a constant added as the definition tables add theirs.
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "tests/integration/synx/ProgramParser.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/testing/NullDocument.h"
#include "Quillmere/Components/ToolTip/ToolTipManager.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Synx/Components/CodeToolTips/CodeSemanticToolTipManager.h"
#include "Synx/Components/CodeToolTips/PhpCodeSemanticTTHandler.h"
#include "Synx/Components/DefTables/DefTableReader.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"

#include <QElapsedTimer>

#include <mutex>
#include <string>
#include <vector>

using namespace DocTest;
using QM::SyntaxParser::CCodeSemanticToolTipManager;

namespace
{

using CTree = QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>;

constexpr const wchar_t* kConstant = L"QM_TIP_LIMIT";
// Plain text as a documentation comment gives it: markup characters and a line break.
constexpr const wchar_t* kDescription = L"Rows on a page: <b> & <i> both count\nat most 50";
constexpr const wchar_t* kEscaped = L"Rows on a page: &lt;b&gt; &amp; &lt;i&gt; both count<br>at most 50";

using ProgramParser::Parser;
using ProgramParser::PhpTree;

CTree::node* Global()
{
    CTree::node* pGlobal = PhpTree().GetRoot()->first_child;
    return pGlobal && pGlobal->data.m_sName == L"__GLOBAL__" ? pGlobal : nullptr;
}

bool GlobalHolds(const std::wstring& sName)
{
    std::lock_guard lock(PhpTree().m_cs);
    CTree::node* pGlobal = Global();
    for (auto* c = pGlobal ? pGlobal->first_child : nullptr; c; c = c->next_sibling)
        if (c->data.m_sName == sName)
            return true;
    return false;
}

// The handlers of the frame's tooltip manager that are code tooltip managers.
std::vector<CCodeSemanticToolTipManager*> CodeTipManagers()
{
    std::vector<CCodeSemanticToolTipManager*> aFound;
    auto* pTips = dynamic_cast<CToolTipManager*>(Host().GetMainFrame()->GetToolTipManager());
    if (!pTips)
        return aFound;
    for (const auto& pHandler : pTips->GetHandlers())
        if (auto* p = dynamic_cast<CCodeSemanticToolTipManager*>(pHandler.get()))
            aFound.push_back(p);
    return aFound;
}

// A view of a page that is no text document (the browser preview's kind).
class CPageView : public QM::SDK::IView
{
public:
    void Release() override {}
    QM::SDK::IDocument* GetDocument() override { return &m_page; }
    void Activate(bool) override {}
    void Close() override {}
    QM::SDK::IChildFrame* GetChildFrame() override { return nullptr; }

    QM::Testing::CNullDocument<> m_page{L"about:blank"};
};

// A PHP page of the usual kind: a style sheet, a script, markup and a few hundred lines of PHP
// functions, with the constant's name in each area and, at the very end, once more in PHP.
std::vector<std::string> PageLines()
{
    std::vector<std::string> aLines = {
        "<!DOCTYPE html>",
        "<html>",
        "<head>",
        "<title>Orders</title>",
        "<style>",
        "p.note { font-family: QM_TIP_LIMIT, serif; }",
        "</style>",
        "<script>",
        "var nRows = QM_TIP_LIMIT + 1;",
        "</script>",
        "</head>",
        "<body>",
        "<p class=\"note\">QM_TIP_LIMIT rows at most</p>",
        "<?php",
        "$limit = QM_TIP_LIMIT;",
        "echo QM_TIP_NONE;",
    };
    for (int i = 0; i < 60; ++i)
    {
        const std::string n = std::to_string(i);
        aLines.push_back("function order_total_" + n + "($aOrder, $nTax = " + n + ")");
        aLines.push_back("{");
        aLines.push_back("    $nSum = 0;");
        aLines.push_back("    foreach ($aOrder as $item) { $nSum += $item['price'] * $item['count']; }");
        aLines.push_back("    return $nSum + $nSum * $nTax / 100;");
        aLines.push_back("}");
    }
    aLines.push_back("for ($i = 0; $i < QM_TIP_LIMIT; ++$i) echo order_total_1([]);");
    aLines.push_back("?>");
    aLines.push_back("</body>");
    aLines.push_back("</html>");
    return aLines;
}

class CodeToolTips : public CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        // The program reads its tables at the idle moment after a document opened (idle work runs in a loop that
        // waits for events, as the program's own does): the constant goes in after them, so that
        // their reading cannot meet it half-way.
        ASSERT_TRUE(ProgramParser::AskForDefinitionTables(m_folder.W()));
        QElapsedTimer clock;
        clock.start();
        while (!(Global() && GlobalHolds(L"json_encode")) && clock.elapsed() < 10000)
            Win::CApp::PumpMessages(20);
        ASSERT_NE(Global(), nullptr);
        std::lock_guard lock(PhpTree().m_cs);
        QM::SyntaxParser::SPhpMemberInfo info;
        info.m_sValue = kDescription;
        m_pConstant = QM::SyntaxParser::AppendBuiltIn(PhpTree(), Global(), kConstant,
                                                      Parser().GetDefRegions()->m_pPhp->m_pBase->m_pWord, info);
        std::vector<CTree::node*> aAppended;
        aAppended.swap(PhpTree().m_aAppended);
        PhpTree().sigMembersAdded(std::move(aAppended));
    }
    void TearDown() override
    {
        if (m_pConstant)
        {
            std::lock_guard lock(PhpTree().m_cs);
            PhpTree().Erase(m_pConstant);
        }
        CDocFixture::TearDown();
    }

    // The client point of the character's cell in the document's view, scrolled into sight.
    Win::POINT PointOf(CQuillmereDoc* pDoc, int x, int y)
    {
        PutCaret(pDoc, x, y);
        Pump(20);
        return CellPoint(ViewOf(pDoc)->GetViewEdit(), x, y);
    }

    CTree::node* m_pConstant = nullptr;
};

TEST_F(CodeToolTips, TheManagerIsRegisteredOnceWithTheFramesTooltipManagerAtPriorityNine)
{
    const std::vector<CCodeSemanticToolTipManager*> aManagers = CodeTipManagers();
    ASSERT_EQ(aManagers.size(), 1u);
    CCodeSemanticToolTipManager* pManager = aManagers.front();
    EXPECT_EQ(pManager->GetPriority(), 9);
    EXPECT_FALSE(pManager->CheckCaret());
    EXPECT_EQ(pManager->GetScreenPoint().x, 0);
    EXPECT_EQ(pManager->GetScreenPoint().y, 0);
    EXPECT_EQ(pManager->m_nValid, CCodeSemanticToolTipManager::kValid);
    // Asked in its place among the host's handlers: after every one of a higher priority.
    auto* pTips = dynamic_cast<CToolTipManager*>(Host().GetMainFrame()->GetToolTipManager());
    bool bSeen = false;
    for (const auto& pHandler : pTips->GetHandlers())
    {
        bSeen = bSeen || pHandler.get() == pManager;
        if (!bSeen)
            EXPECT_GE(pHandler->GetPriority(), 9);
        else
            EXPECT_LE(pHandler->GetPriority(), 9);
    }
}

TEST_F(CodeToolTips, TheWordUnderTheMouseShowsTheConstantsEscapedDescriptionOnlyInPhpAreas)
{
    const std::vector<std::string> aLines = PageLines();
    std::string sPage;
    for (const std::string& sLine : aLines)
        sPage += sLine + "\n";
    CQuillmereDoc* pDoc = Open(L"orders.php", sPage);
    ASSERT_NE(pDoc, nullptr);
    const std::vector<CCodeSemanticToolTipManager*> aManagers = CodeTipManagers();
    ASSERT_EQ(aManagers.size(), 1u);
    CCodeSemanticToolTipManager* pManager = aManagers.front();
    QM::Editor::IViewEdit* pEdit = ViewOf(pDoc)->GetViewEdit();

    struct SCase
    {
        const char* pWhere;
        int nLine;
        // Where in the line the mouse rests: the first character of this text, plus an offset.
        const char* pAt;
        int nOffset;
        const wchar_t* pWord;
        const wchar_t* pLanguage;
        const wchar_t* pText;
    };
    const int nLast = int(aLines.size()) - 4;
    const SCase aCases[] = {
        {"PHP area, first letter", 14, "QM_TIP_LIMIT", 0, kConstant, L"PHP", kEscaped},
        {"PHP area, inside the name", 14, "QM_TIP_LIMIT", 7, kConstant, L"PHP", kEscaped},
        {"PHP area at the end of a real-size file", nLast, "QM_TIP_LIMIT", 3, kConstant, L"PHP", kEscaped},
        {"a name no constant bears", 15, "QM_TIP_NONE", 2, L"QM_TIP_NONE", L"PHP", L""},
        {"HTML area of the page", 12, "QM_TIP_LIMIT", 2, kConstant, L"HTML", L""},
        {"CSS area of the page", 5, "QM_TIP_LIMIT", 2, kConstant, L"CSS", L""},
        {"script area of the page", 8, "QM_TIP_LIMIT", 2, kConstant, L"JS", L""},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pWhere);
        const int x = int(aLines[size_t(c.nLine)].find(c.pAt)) + c.nOffset;
        ASSERT_GE(x, 0);
        const Win::POINT pt = PointOf(pDoc, x, c.nLine);
        // The parser document takes its areas at its first parse after the view shows it.
        PumpUntil([&] { return !pManager->CodeWordAt(pEdit, ViewOf(pDoc), pt.x, pt.y).sLanguage.empty(); });
        const CCodeSemanticToolTipManager::SCodeWord word = pManager->CodeWordAt(pEdit, ViewOf(pDoc), pt.x, pt.y);
        EXPECT_EQ(Win::ToUtf8(word.sWord), Win::ToUtf8(c.pWord));
        EXPECT_EQ(Win::ToUtf8(word.sLanguage), Win::ToUtf8(c.pLanguage));
        // As the frame's tooltip manager asks it, over the active view.
        const bool bShown = pManager->CheckPosition(pt.x, pt.y);
        EXPECT_EQ(bShown, *c.pText != 0);
        EXPECT_EQ(Win::ToUtf8(pManager->GetText()), Win::ToUtf8(c.pText));
    }
    // A caret tip has its place at the start of the text.
    EXPECT_EQ(pManager->GetTextPosition().GetPos(), QM::Base::CTextPoint(0, 0));
}

TEST_F(CodeToolTips, AViewWhoseDocumentIsNoTextDocumentGivesTheWordInNoLanguageAndNothingToShow)
{
    CQuillmereDoc* pDoc = Open(L"limit.php", "<?php\n$limit = QM_TIP_LIMIT;\n");
    ASSERT_NE(pDoc, nullptr);
    const std::vector<CCodeSemanticToolTipManager*> aManagers = CodeTipManagers();
    ASSERT_EQ(aManagers.size(), 1u);
    CCodeSemanticToolTipManager* pManager = aManagers.front();
    QM::Editor::IViewEdit* pEdit = ViewOf(pDoc)->GetViewEdit();
    const Win::POINT pt = PointOf(pDoc, 12, 1);
    PumpUntil([&] { return pManager->CodeWordAt(pEdit, ViewOf(pDoc), pt.x, pt.y).sLanguage == L"PHP"; });
    ASSERT_EQ(Win::ToUtf8(pManager->CodeWordAt(pEdit, ViewOf(pDoc), pt.x, pt.y).sLanguage), "PHP");

    CPageView page;
    const CCodeSemanticToolTipManager::SCodeWord word = pManager->CodeWordAt(pEdit, &page, pt.x, pt.y);
    EXPECT_EQ(Win::ToUtf8(word.sWord), Win::ToUtf8(kConstant));
    EXPECT_EQ(word.sLanguage, L"");
    // Without its language the PHP handler has nothing for the word it describes in PHP.
    QM::SyntaxParser::CPhpCodeSemanticTTHandler php(&Host());
    EXPECT_EQ(php.GetText(word.sWord, word.sLanguage), L"");
    EXPECT_EQ(Win::ToUtf8(php.GetText(word.sWord, L"PHP")), Win::ToUtf8(kEscaped));
    // No view at all is no text document either.
    EXPECT_EQ(pManager->CodeWordAt(pEdit, nullptr, pt.x, pt.y).sLanguage, L"");
}

TEST_F(CodeToolTips, AConstantOfAnOpenDocumentShowsTheTextItsDocumentationCommentGaveTheCodeModel)
{
    // The document's parsers give the constant its comment's text and the code model takes it
    // once typing pauses; the word is found where the constant is used, in another function.
    CQuillmereDoc* pDoc = Open(L"paging.php", "<?php\n"
                                              "/**\n"
                                              " * Rows on one page; <b> & <i> count as text.\n"
                                              " */\n"
                                              "const QM_TIP_PAGE = 25;\n"
                                              "\n"
                                              "function page_count($nRows)\n"
                                              "{\n"
                                              "    return (int) ceil($nRows / QM_TIP_PAGE);\n"
                                              "}\n");
    ASSERT_NE(pDoc, nullptr);
    const std::vector<CCodeSemanticToolTipManager*> aManagers = CodeTipManagers();
    ASSERT_EQ(aManagers.size(), 1u);
    CCodeSemanticToolTipManager* pManager = aManagers.front();
    const Win::POINT pt = PointOf(pDoc, 32, 8);
    EXPECT_TRUE(PumpUntil([&] { return pManager->CheckPosition(pt.x, pt.y); }));
    // The comment's layout is the documentation parser's; its text arrives escaped, line breaks as
    // breaks.
    const std::string sText = Win::ToUtf8(pManager->GetText());
    EXPECT_EQ(sText.rfind("<br>Description<br>", 0), 0u) << sText;
    EXPECT_NE(sText.find("Rows on one page; &lt;b&gt; &amp; &lt;i&gt; count as text."), std::string::npos) << sText;
    EXPECT_EQ(sText.find('\n'), std::string::npos) << sText;
}

TEST_F(CodeToolTips, ThePhpHandlerLooksUpConstantsByTheirTrimmedNameAndShowsNoEmptyDescription)
{
    QM::SyntaxParser::CPhpCodeSemanticTTHandler php(&Host());
    // A built-in constant of the table has no description: nothing to show.
    ASSERT_TRUE(GlobalHolds(L"JSON_PRETTY_PRINT"));
    struct SCase
    {
        const wchar_t* pWord;
        const wchar_t* pLanguage;
        const wchar_t* pText;
    };
    const SCase aCases[] = {
        {L"QM_TIP_LIMIT", L"PHP", kEscaped},
        {L" \tQM_TIP_LIMIT  ", L"PHP", kEscaped},
        {L"qm_tip_limit", L"PHP", L""},
        {L"QM_TIP_LIMIT", L"php", L""},
        {L"QM_TIP_LIMIT", L"HTML", L""},
        {L"JSON_PRETTY_PRINT", L"PHP", L""},
        // A function's name is no constant's, though it has a description.
        {L"json_encode", L"PHP", L""},
        {L"", L"PHP", L""},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(Win::ToUtf8(php.GetText(c.pWord, c.pLanguage)), Win::ToUtf8(c.pText))
            << "\"" << Win::ToUtf8(c.pWord) << "\" in " << Win::ToUtf8(c.pLanguage);
}

} // namespace
