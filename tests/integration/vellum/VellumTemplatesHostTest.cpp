// The Vellum plug-in's template consumers and statement completion in the running program:
// Vellum.so as the program loads it, a fixture site opened as a project, template files opened in
// the editor and parsed by the real PHP lexer and parser, what the consumers store for them, the
// variable types they write into the PHP tree, the positions read from the site's manifests, and
// completion through the document's real completion manager and the edit view's list.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/pluginkit/RegionDispatcher.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/Vellum/Components/Theme/VellumJDocCompletion.h"
#include "Plugins/Vellum/Components/Theme/VellumJDocElementsGetter.h"
#include "Plugins/Vellum/Components/Theme/VellumJDocSynx.h"
#include "Plugins/Vellum/Components/Theme/VellumSemanticParser.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateKeepers.h"
#include "Plugins/Vellum/Components/Theme/VellumThemePhpParser.h"
#include "Plugins/Vellum/Components/VellumComponent.h"
#include "Quillmere/View/QuillmereView.h"
#include "Quillmere/tests/RunningHost.h"
#include "tests/integration/synx/ParsedView.h"
#include "Win/CodePage.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using QM::Base::CTextPoint;
using QM::Testing::Pump;
using QM::Testing::PumpUntil;
using QM::Testing::RunLoopUntil;
using VS = std::vector<std::wstring>;

QM_RUNNING_HOST("qm_vellum_templates");

Vellum::CVellumComponent* Plugin()
{
    return dynamic_cast<Vellum::CVellumComponent*>(Host().Get().GetPlugin(L"Vellum Plugin"));
}

Vellum::CVellumDocManager& Docs()
{
    return *Plugin()->GetDocManager();
}

QM::SyntaxParser::IParserComponent& Parser()
{
    return *dynamic_cast<QM::SyntaxParser::IParserComponent*>(Host().Get().GetComponent(L"IParserComponent").get());
}

QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

std::string Narrow(const std::wstring& s)
{
    return Win::ToUtf8(s);
}

// A Vellum site with two templates whose manifests declare positions, a broken manifest, a
// manifest under a longer name and one whose name has other letter case.
class CTemplateSite
{
public:
    CTemplateSite()
    {
        Write("libraries/vellum/version.php", "<?php\nfinal class VVersion { public $RELEASE = '3.4'; }\n");
        Write("configuration.php", "<?php\nclass VEzoder { public $db = 'vellum'; }\n");
        Write("templates/a/templateDetails.xml",
              "<?xml version=\"1.0\"?>\n<install type=\"template\"><name>a</name><positions>\n"
              "<position>left</position>\n<position>\n  top </position>\n<position>user-1</position>\n"
              "</positions><extension><positions><position>never</position></positions></extension></install>\n");
        Write("templates/b/templateDetails.xml",
              "<?xml version=\"1.0\"?>\n<extension type=\"template\"><positions><position>left</position>"
              "<position>right</position></positions><install><positions><position>never</position></positions>"
              "</install></extension>\n");
        Write("templates/c/templateDetails.xml", "<?xml version=\"1.0\"?>\n<install><positions><position>broken");
        Write("templates/d/templateDetails.xml.xml",
              "<install><positions><position>from-bak</position></positions></install>\n");
        Write("templates/e/templatedetails.xml",
              "<install><positions><position>other-case</position></positions></install>\n");
        Write("templates/a/images/logo.png", "png");
        Write("images/banner.png", "png");
        Write("site.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"site\"><settings></settings></project>");
    }
    void Write(const std::string& sRelative, const std::string& sText) const
    {
        const std::filesystem::path path(File(sRelative));
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << sText;
    }
    std::string File(const std::string& sRelative) const { return m_folder.Path() + "/site/" + sRelative; }
    std::wstring Path(const std::string& sRelative) const { return Win::FromUtf8(File(sRelative)); }
    void Open() const
    {
        Project().OpenProject(Path("site.qmpprj"));
        ASSERT_TRUE(Project().IsOpened());
        ASSERT_TRUE(Docs().IsSite());
    }

private:
    QM::Testing::CTempFolder m_folder{"qm_vellum_templates"};
};

// A template file in a view, after its first complete pass stored what the consumers found.
class CTemplateView : public HostTest::CParsedView
{
public:
    CTemplateView(const CTemplateSite& site, const std::string& sRelative, const std::string& sText)
        : CParsedView(::Host(), (site.Write(sRelative, sText), site.Path(sRelative))), m_sPath(site.Path(sRelative))
    {
        if (m_pDocument)
            WaitForTheStores();
    }
    const std::wstring& Path() const { return m_sPath; }
    // Both stores hold an entry for the text as it is now.
    void WaitForTheStores() const
    {
        EXPECT_TRUE(PumpUntil([&] { return Docs().GetJDocKeeper()->Has(m_sPath) && Docs().GetBlocksKeeper()->Has(m_sPath); },
                              20000))
            << "a complete pass over " << Narrow(m_sPath);
    }
    std::vector<Vellum::SJDocStatement> Statements() const { return Docs().GetJDocKeeper()->GetStatements(m_sPath); }
    std::vector<Vellum::SPhpBlock> Blocks() const { return Docs().GetBlocksKeeper()->GetBlocks(m_sPath); }
    template <class I> std::shared_ptr<I> Part(const wchar_t* szName) const
    {
        return std::dynamic_pointer_cast<I>(m_pDocument->GetComponent(szName));
    }
    std::shared_ptr<QM::SyntaxParser::IACManager> Completion() const { return Part<QM::SyntaxParser::IACManager>(L"IACManager"); }
    // The template entries the completion manager lists at the place.
    VS Items(int x, int y) const
    {
        VS aTexts;
        for (const QM::SyntaxParser::TACItem& pItem : Completion()->GetItems(CTextPoint(x, y)))
            if (pItem->GetTypeText() == L"JDoc")
                aTexts.push_back(pItem->GetText());
        return aTexts;
    }
    QWidget* Widget() const { return dynamic_cast<CQuillmereView*>(m_pHost->GetActiveView())->GetWidget(); }
    std::wstring Text() const { return Edit()->GetDocBuffer()->GetText(L"\n"); }
    std::wstring Line(int y) const
    {
        const std::wstring sText = Text();
        std::size_t nStart = 0;
        for (int i = 0; i < y; ++i)
            nStart = sText.find(L'\n', nStart) + 1;
        return sText.substr(nStart, sText.find(L'\n', nStart) - nStart);
    }
    // Replaces the range by sText as an edit of the view (one undo step).
    void Replace(CTextPoint from, CTextPoint to, const std::wstring& sText) const
    {
        QM::Editor::IViewEdit* pEdit = Edit();
        QM::Editor::CTextIterator a = pEdit->GetDocBuffer()->Begin();
        a.SetPos(from);
        QM::Editor::CTextIterator b = pEdit->GetDocBuffer()->Begin();
        b.SetPos(to);
        const QM::Editor::SViewRange range(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(a, b));
        QM::Editor::IURBase* pGroup = pEdit->CreateURBase();
        pGroup->Begin(pEdit, 0);
        if (from != to)
            pGroup->Add(pEdit->CreateURDelete(range));
        if (!sText.empty())
        {
            QM::Editor::CTextIterator at = pEdit->GetDocBuffer()->Begin();
            at.SetPos(from);
            pGroup->Add(pEdit->CreateURInsert(QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(at, at)),
                                              sText, false));
        }
        pGroup->End(true);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        QTest::keyClick(Widget(), key, mods);
        Pump(20);
    }
    void Type(const char* szKeys) const
    {
        for (const char* p = szKeys; *p; ++p)
        {
            QTest::keyClick(Widget(), *p);
            Pump(5);
        }
    }

private:
    std::wstring m_sPath;
};

std::string Point(const CTextPoint& pt)
{
    return "(" + std::to_string(pt.x) + "," + std::to_string(pt.y) + ")";
}

// A statement as one line: its range and each attribute's name, value and value range.
std::string Describe(const Vellum::SJDocStatement& statement)
{
    std::string s = Point(statement.m_start) + "-" + Point(statement.m_end) + " name-end " + Point(statement.m_nameEnd);
    for (const auto& [sName, attribute] : statement.m_attributes)
        s += " " + Narrow(sName) + "=" + Narrow(attribute.m_value) + Point(attribute.m_start) + "-" + Point(attribute.m_end);
    return s;
}

std::vector<std::string> Describe(const std::vector<Vellum::SJDocStatement>& aStatements)
{
    std::vector<std::string> aLines;
    for (const Vellum::SJDocStatement& statement : aStatements)
        aLines.push_back(Describe(statement));
    return aLines;
}

std::string Join(const std::vector<std::wstring>& aParts, const char* szSeparator)
{
    std::string s;
    for (std::size_t i = 0; i < aParts.size(); ++i)
        s += (i ? szSeparator : "") + Narrow(aParts[i]);
    return s;
}

// A block as one line: its range, "tag"/"silent" when set, then its items: 'text' for kind 0,
// $chain@pos for kind 1, path(args)@args-start for kind 2, name(args)@start-end for kind 3.
std::string Describe(const Vellum::SPhpBlock& block)
{
    std::string s = Point(block.m_start) + "-" + Point(block.m_end);
    if (block.m_bInTag)
        s += " tag";
    if (block.m_bSilent)
        s += " silent";
    for (const Vellum::SPhpBlockItem& item : block.m_items)
    {
        switch (item.m_kind)
        {
        case Vellum::SPhpBlockItem::Text:
            s += " '" + Narrow(item.m_text) + "'";
            break;
        case Vellum::SPhpBlockItem::MemberChain:
            s += " $" + Join(item.m_members, "->") + "@" + Point(item.m_memberPos);
            break;
        case Vellum::SPhpBlockItem::MethodCall:
            s += " " + Join(item.m_path, ".") + "(" + Join(item.m_methodArgs, "|") + ")@" + Point(item.m_methodArgsStart);
            break;
        default:
            s += " " + Narrow(std::wstring(item.CallName())) + "(" + Join(item.CallArgs(), "|") + ")@" + Point(item.m_callStart) + "-" +
                 Point(item.m_callEnd);
            break;
        }
    }
    return s;
}

std::vector<std::string> Describe(const std::vector<Vellum::SPhpBlock>& aBlocks)
{
    std::vector<std::string> aLines;
    for (const Vellum::SPhpBlock& block : aBlocks)
        aLines.push_back(Describe(block));
    return aLines;
}

class VellumTemplatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Plugin(), nullptr) << "Vellum.so from the program's Plugins/";
        ASSERT_NE(Plugin()->GetDocManager(), nullptr);
        m_site.Open();
    }
    void TearDown() override
    {
        Host().Get().GetDocManager()->CloseAll()->Close();
        Pump();
        if (Project().IsOpened())
            Project().CloseProject(false);
        Pump();
    }
    CTemplateSite m_site;
};

// ---- The statements ---------------------------------------------------------------------------

using VellumJDoc = VellumTemplatesTest;

const char* const kStatements = "<html><body>\n"
                                "<jdoc:include type=\"modules\" name=\"left\" style=\"xhtml\" />\n"
                                "<JDOC:INCLUDE TYPE=\"head\" />\n"
                                "<jdoc:include type=head>\n"
                                "<jdoc:include type=\"modules\" name=\"a\" name=\"b\" />\n"
                                "<jdoc:include  type = \"  message \"  defer id=\"\"/>\n"
                                "<div class=\"x\"></div><jdoc:include/>\n"
                                "<jdoc:include type=\"component\"\n"
                                "</body></html>\n";

// Each statement as the real lexer's regions give it: quoted values from the opening quote to
// just after the closing one, an unquoted value with its own range, the tag name in any case and
// attribute names as written, the first of a name written twice, an attribute without a value
// left out, and a statement whose closing bracket never comes not kept.
TEST_F(VellumJDoc, TheStatementsOfARealParseWithTheirAttributesAndRanges)
{
    const CTemplateView view(m_site, "templates/a/index.php", kStatements);
    const std::vector<std::string> aExpected = {
        "(0,1)-(57,1) name-end (13,1) name=left(34,1)-(40,1) style=xhtml(47,1)-(54,1) type=modules(19,1)-(28,1)",
        "(0,2)-(28,2) name-end (13,2) TYPE=head(19,2)-(25,2)",
        "(0,3)-(24,3) name-end (13,3) type=head(19,3)-(23,3)",
        "(0,4)-(49,4) name-end (13,4) name=a(34,4)-(37,4) type=modules(19,4)-(28,4)",
        "(0,5)-(49,5) name-end (13,5) id=(45,5)-(47,5) type=message(22,5)-(34,5)",
        "(21,6)-(36,6) name-end (34,6)",
    };
    EXPECT_EQ(Describe(view.Statements()), aExpected);

    // The lookup by place: strictly inside, the "<" and the place after ">" being outside.
    const Vellum::CVellumJDocKeeper& keeper = *Docs().GetJDocKeeper();
    EXPECT_TRUE(keeper.FindStatementAt(view.Path(), 0, 1).IsNone()) << "on the \"<\"";
    EXPECT_EQ(keeper.FindStatementAt(view.Path(), 1, 1).m_start, CTextPoint(0, 1));
    EXPECT_EQ(keeper.FindStatementAt(view.Path(), 56, 1).m_start, CTextPoint(0, 1));
    EXPECT_TRUE(keeper.FindStatementAt(view.Path(), 57, 1).IsNone()) << "after the \">\"";
    EXPECT_TRUE(keeper.FindStatementAt(view.Path(), 10, 0).IsNone());
    EXPECT_TRUE(keeper.FindStatementAt(view.Path(), 5, 7).IsNone()) << "the unterminated statement";
    EXPECT_TRUE(keeper.FindStatementAt(m_site.Path("templates/a/other.php"), 1, 1).IsNone()) << "another document";

    // The three consumers hear the parse through the document's one dispatcher, in join order.
    const auto aDispatchers = view.Document()->GetComponents(L"CVellumRegionDispatcher");
    ASSERT_EQ(aDispatchers.size(), 1u);
    std::vector<std::wstring> aOrder;
    for (QM::SyntaxParser::IStateRegionHandler* pConsumer :
         std::dynamic_pointer_cast<QM::PluginKit::CRegionDispatcher>(aDispatchers.front())->GetConsumers())
        aOrder.push_back(pConsumer->GetHandlerName());
    EXPECT_EQ(aOrder, (std::vector<std::wstring>{L"CVellumSemanticParser", L"CVellumThemePhpParser", L"CVellumJDocSynx"}));
}

// An edit makes a pass over the whole text: the statements stay, at their new places; a full
// parse afterwards finds the same.
TEST_F(VellumJDoc, AnEditKeepsTheStatementsAtTheirNewPlacesAndAFullParseAgrees)
{
    const CTemplateView view(m_site, "templates/a/index.php", kStatements);
    const std::vector<std::string> aBefore = Describe(view.Statements());
    ASSERT_EQ(aBefore.size(), 6u);
    view.Replace(CTextPoint(0, 0), CTextPoint(0, 0), L"<p>x</p>\n");
    ASSERT_TRUE(PumpUntil([&] { return !view.Statements().empty() && view.Statements()[0].m_start == CTextPoint(0, 2); }, 20000))
        << "the pass after the edit";
    EXPECT_EQ(view.Statements().size(), 6u);
    EXPECT_EQ(view.Statements()[0].m_attributes.at(L"name").m_start, CTextPoint(34, 2));
    const std::vector<std::string> aAfterEdit = Describe(view.Statements());
    view.WaitForTheParse();
    EXPECT_TRUE(PumpUntil([&] { return Describe(view.Statements()) == aAfterEdit; }, 20000));
    // Typed inside a value, a word character at a time.
    ASSERT_EQ(view.Line(4), L"<jdoc:include type=head>");
    view.Replace(CTextPoint(19, 4), CTextPoint(23, 4), L"");
    int x = 19;
    for (const wchar_t ch : std::wstring(L"tag"))
        view.Replace(CTextPoint(x, 4), CTextPoint(x, 4), std::wstring(1, ch)), ++x;
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            const auto aNow = view.Statements();
            return aNow.size() == 6u && aNow[2].m_attributes.count(L"type") && aNow[2].m_attributes.at(L"type").m_value == L"tag";
        },
        20000))
        << "the statement's value follows what is typed into it";
    view.Doc()->Save();
}

// Closing the document drops its statements and blocks; opening it again finds them afresh.
TEST_F(VellumJDoc, ClosingTheDocumentEmptiesItsEntries)
{
    std::wstring sPath;
    {
        const CTemplateView view(m_site, "templates/a/index.php", kStatements);
        sPath = view.Path();
        ASSERT_FALSE(view.Statements().empty());
    }
    Host().Get().GetDocManager()->CloseAll()->Close();
    EXPECT_TRUE(PumpUntil([&] { return !Docs().GetJDocKeeper()->Has(sPath) && !Docs().GetBlocksKeeper()->Has(sPath); }, 10000))
        << "the closed document's entries go with its consumers";
    const CTemplateView again(m_site, "templates/a/index.php", kStatements);
    EXPECT_EQ(again.Statements().size(), 6u);
}

// A document saved under another name keeps its statements under the new name only.
TEST_F(VellumJDoc, ARenamedDocumentsStatementsMoveToItsNewPath)
{
    const CTemplateView view(m_site, "templates/a/index.php", kStatements);
    const std::wstring sNew = m_site.Path("templates/a/renamed.php");
    const Vellum::CVellumJDocKeeper& keeper = *Docs().GetJDocKeeper();
    ASSERT_EQ(keeper.GetStatements(view.Path()).size(), 6u);
    ASSERT_TRUE(view.Doc()->Rename(sNew));
    EXPECT_TRUE(PumpUntil([&] { return !keeper.Has(view.Path()) && !Docs().GetBlocksKeeper()->Has(view.Path()); }, 10000))
        << "nothing stays under the old name";
    view.WaitForTheParse();
    EXPECT_TRUE(PumpUntil([&] { return keeper.GetStatements(sNew).size() == 6u; }, 20000)) << "the next pass stores them anew";
    EXPECT_FALSE(keeper.Has(view.Path()));
}

// Reads on this thread while passes over two texts run on the parse worker: every copy is one of
// the two complete results, never a part of one.
TEST_F(VellumJDoc, ReadsDuringPassesOnTheWorkerSeeOnlyCompleteResults)
{
    std::string sText = "<html><body>\n";
    for (int i = 0; i < 400; ++i)
        sText += "<jdoc:include type=\"modules\" name=\"p" + std::to_string(i) + "\" style=\"xhtml\" />\n";
    sText += "</body></html>\n";
    const CTemplateView view(m_site, "templates/a/many.php", sText);
    const std::vector<std::string> aShort = Describe(view.Statements());
    ASSERT_EQ(aShort.size(), 400u);
    const std::wstring sExtra = L"<jdoc:include type=\"head\" />\n";
    view.Replace(CTextPoint(0, 1), CTextPoint(0, 1), sExtra);
    ASSERT_TRUE(PumpUntil([&] { return view.Statements().size() == 401u; }, 20000));
    const std::vector<std::string> aLong = Describe(view.Statements());
    int nReads = 0, nShort = 0, nLong = 0;
    for (int nRound = 0; nRound < 12; ++nRound)
    {
        if (nRound % 2 == 0)
            view.Replace(CTextPoint(0, 1), CTextPoint(0, 2), L"");
        else
            view.Replace(CTextPoint(0, 1), CTextPoint(0, 1), sExtra);
        const std::size_t nWanted = nRound % 2 == 0 ? 400u : 401u;
        bool bSettled = false;
        for (int i = 0; i < 2000 && !bSettled; ++i)
        {
            const std::vector<std::string> aSeen = Describe(view.Statements());
            ++nReads;
            if (aSeen == aShort)
                ++nShort;
            else if (aSeen == aLong)
                ++nLong;
            else
                FAIL() << "a copy with " << aSeen.size() << " statements is neither complete result";
            bSettled = aSeen.size() == nWanted && i > 20;
            QApplication::processEvents();
        }
        ASSERT_TRUE(bSettled) << "round " << nRound;
    }
    EXPECT_GT(nShort, 0);
    EXPECT_GT(nLong, 0);
    view.Doc()->Save();
}

// ---- The factory types ------------------------------------------------------------------------

// Whether a member of that name is anywhere in the program's PHP model.
bool ModelHolds(const std::wstring& sName)
{
    auto& tree = *Parser().GetCodeStructure()->GetPhpTree();
    std::lock_guard lock(tree.m_cs);
    for (auto* n = tree.GetRoot(); n; n = std::remove_reference_t<decltype(tree)>::next(n))
        if (n->data.m_sName == sName)
            return true;
    return false;
}

// The types the structures keeper's PHP tree gives the variables of that name, in tree order.
VS KeeperTypesOf(const CTemplateView& view, const std::wstring& sVariable)
{
    QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = view.Document()->GetStructuresKeeper();
    const QM::SyntaxParser::ISynRegion* pVarName = Parser().GetDefRegions()->m_pPhp->m_pVar->m_pName;
    const QM::SyntaxParser::ISynRegion* pGlobalName = Parser().GetDefRegions()->m_pPhp->m_pGlobal->m_pVarName;
    VS aTypes;
    pKeeper->Lock();
    if (const QM::SyntaxParser::CSemanticTree* pTree = pKeeper->GetSemanticTreeUnlocked(L"PHP"))
        for (auto* n = pTree->begin(); n; n = QM::SyntaxParser::CSemanticTree::next(n))
            if ((n->data.m_pRegion == pVarName || n->data.m_pRegion == pGlobalName) && n->data.m_sName == sVariable)
                aTypes.push_back(n->data.m_Info->m_sType);
    pKeeper->Unlock();
    return aTypes;
}

using VellumTypes = VellumTemplatesTest;

// A factory call the table lists types its variable, in a function and at the top of a template;
// a call the table does not list, or "::" with no class before it, types nothing. The types come
// back after an edit's pass.
TEST_F(VellumTypes, AListedFactoryCallTypesItsVariableForMemberCompletion)
{
    const CTemplateView view(m_site, "templates/a/index.php",
                             "<html><body>\n"
                             "<?php $user = DAvozadu::getUser();\n"
                             "$other = DAvozadu::getNothing();\n"
                             "$x = ::foo();\n"
                             "function f() { $me = DAvozadu::getUser(); $me->\n}\n"
                             "class JUser { public $username; public function authorise() {} }\n"
                             "?></body></html>\n");
    ASSERT_TRUE(PumpUntil([&] { return KeeperTypesOf(view, L"user") == VS{L"JUser"}; }, 20000))
        << Narrow(KeeperTypesOf(view, L"user").empty() ? L"no user" : KeeperTypesOf(view, L"user")[0]);
    EXPECT_EQ(KeeperTypesOf(view, L"other"), VS{L""}) << "a method the table does not list";
    EXPECT_EQ(KeeperTypesOf(view, L"x"), VS{L""}) << "no class before \"::\"";
    EXPECT_EQ(KeeperTypesOf(view, L"me"), VS{L"JUser"}) << "in a function's scope";
    const auto aSemantic = view.Document()->GetComponents(L"CVellumSemanticParser");
    ASSERT_EQ(aSemantic.size(), 1u);
    const auto& aRecords = std::dynamic_pointer_cast<Vellum::CVellumSemanticParser>(aSemantic[0])->GetRecords();
    ASSERT_EQ(aRecords.size(), 2u);
    EXPECT_EQ(aRecords[0], (Vellum::SVarType{L"user", L"JUser", CTextPoint(7, 1)}));

    // Completion after "$me->" offers the class's members. The program reads its definition
    // tables at its loop's idle moment (which a pump pass never reaches); PHP completion waits
    // for them.
    ASSERT_TRUE(RunLoopUntil([] { return ModelHolds(L"json_encode") && ModelHolds(L"authorise"); }, 20000))
        << "the definition tables and the template's class in the code model";
    const std::wstring sMeLine = L"function f() { $me = DAvozadu::getUser(); $me->";
    const CTextPoint afterArrow(static_cast<int>(sMeLine.size()), 4);
    ASSERT_EQ(view.Line(4), sMeLine);
    const auto MemberTexts = [&]
    {
        wchar_t ch = L'>';
        VS aTexts;
        for (const QM::SyntaxParser::TACItem& pItem : view.Completion()->GetItemsOnChar(ch, afterArrow))
            aTexts.push_back(pItem->GetText());
        return aTexts;
    };
    EXPECT_TRUE(RunLoopUntil([&] { const VS a = MemberTexts(); return std::count(a.begin(), a.end(), L"authorise") == 1; }, 10000))
        << "after $me->: " << Join(MemberTexts(), " ");
    const VS aMembers = MemberTexts();
    EXPECT_EQ(std::count(aMembers.begin(), aMembers.end(), L"username"), 1) << Join(aMembers, " ");
    // At the top of the template too, after "$user->" typed into the open document.
    view.Replace(CTextPoint(0, 6), CTextPoint(0, 6), L"$user->\n");
    ASSERT_EQ(view.Line(6), L"$user->");
    const auto UserMembers = [&]
    {
        wchar_t ch = L'>';
        VS aTexts;
        for (const QM::SyntaxParser::TACItem& pItem : view.Completion()->GetItemsOnChar(ch, CTextPoint(7, 6)))
            aTexts.push_back(pItem->GetText());
        return aTexts;
    };
    EXPECT_TRUE(RunLoopUntil([&] { const VS a = UserMembers(); return std::count(a.begin(), a.end(), L"username") == 1; }, 10000))
        << "after $user->: " << Join(UserMembers(), " ");

    // An edit's pass writes the types into its tree again.
    view.Replace(CTextPoint(0, 0), CTextPoint(0, 0), L"<p>x</p>");
    EXPECT_TRUE(PumpUntil([&] { return KeeperTypesOf(view, L"user") == VS{L"JUser"}; }, 20000));
    view.Doc()->Save();
}

// An edit inside the assignment's line, whose pass over that part of the text the PHP parser
// takes, types the renamed variable in the tree that pass builds; the variable's old name is gone.
TEST_F(VellumTypes, AnEditOfTheAssignmentTypesTheVariableInThePassOverItsPart)
{
    const CTemplateView view(m_site, "templates/a/index.php",
                             "<html><body>\n"
                             "<?php $user = DAvozadu::getUser();\n"
                             "echo 1; ?></body></html>\n");
    ASSERT_TRUE(PumpUntil([&] { return KeeperTypesOf(view, L"user") == VS{L"JUser"}; }, 20000));
    // "$user" becomes "$person", then "getUser" becomes "getDbo": each a pass over the line.
    view.Replace(CTextPoint(7, 1), CTextPoint(11, 1), L"person");
    ASSERT_EQ(view.Line(1), L"<?php $person = DAvozadu::getUser();");
    EXPECT_TRUE(PumpUntil([&] { return KeeperTypesOf(view, L"person") == VS{L"JUser"}; }, 20000))
        << Narrow(KeeperTypesOf(view, L"person").empty() ? L"no person" : KeeperTypesOf(view, L"person")[0]);
    EXPECT_EQ(KeeperTypesOf(view, L"user"), VS{});
    view.Replace(CTextPoint(26, 1), CTextPoint(33, 1), L"getDbo");
    ASSERT_EQ(view.Line(1), L"<?php $person = DAvozadu::getDbo();");
    EXPECT_TRUE(PumpUntil([&] { return KeeperTypesOf(view, L"person") == VS{L"JDatabase"}; }, 20000))
        << Narrow(KeeperTypesOf(view, L"person").empty() ? L"no person" : KeeperTypesOf(view, L"person")[0]);
    view.Doc()->Save();
}

// What stands between a variable and its "=": a comment keeps the form, code ends it (a member, a
// concatenation, an attribute, a "?>" that ends a line comment), and a variable after code or a
// comment starts the form anew.
TEST_F(VellumTypes, OnlyCommentsMayStandBetweenTheVariableAndItsAssignment)
{
    const CTemplateView view(m_site, "templates/a/index.php",
                             "<html><body>\n"
                             "<?php\n"
                             "$a = DAvozadu::getUser();\n"
                             "$b /* note */ = DAvozadu::getUser();\n"
                             "$c->x = DAvozadu::getUser();\n"
                             "$d . $e = DAvozadu::getUser();\n"
                             "$f /* note */ $g = DAvozadu::getUser();\n"
                             "$h #[X] = DAvozadu::getUser();\n"
                             "$i // ?> = DAvozadu::getUser();\n"
                             "<?php $j = DAvozadu::getDbo();\n"
                             "?></body></html>\n");
    ASSERT_TRUE(PumpUntil([&] { return KeeperTypesOf(view, L"j") == VS{L"JDatabase"}; }, 20000))
        << "the last assignment typed";
    const auto aSemantic = view.Document()->GetComponents(L"CVellumSemanticParser");
    ASSERT_EQ(aSemantic.size(), 1u);
    const std::vector<Vellum::SVarType> aExpected{
        {L"a", L"JUser", CTextPoint(1, 2)}, {L"b", L"JUser", CTextPoint(1, 3)}, {L"e", L"JUser", CTextPoint(6, 5)},
        {L"g", L"JUser", CTextPoint(15, 6)}, {L"j", L"JDatabase", CTextPoint(7, 9)}};
    EXPECT_EQ(std::dynamic_pointer_cast<Vellum::CVellumSemanticParser>(aSemantic[0])->GetRecords(), aExpected);
}

// What follows the "::" on the right side (variables, another "=", more calls and "::") leaves
// the record as the first class and method make it; a right side without "::" records nothing
// (one written only inside a string or a comment, beside an operator or a call, neither), and the
// statement after its ";" starts anew.
TEST_F(VellumTypes, TheRightSideAfterItsClassCallKeepsTheRecordAndTheNextStatementStartsAnew)
{
    const CTemplateView view(m_site, "templates/a/index.php",
                             "<html><body>\n"
                             "<?php\n"
                             "$k = DAvozadu::getUser($a = 1, $b);\n"
                             "$m = 1; $n = DAvozadu::getDbo();\n"
                             "$p = $q . DAvozadu::getUser() . JFoo::bar($s = 2);\n"
                             "$t = strlen($u); $v = 3;\n"
                             "$w = DAvozadu::getNothing(); $y = DAvozadu::getDbo();\n"
                             "$s1 = 'DAvozadu::getUser' . $x; $s2 = $c ? 'DAvozadu::getDbo' : 2; $s3 = f(\"DAvozadu::getUser\");\n"
                             "$s4 = $x + /* DAvozadu::getUser */ 1; $s5 = [1, 'DAvozadu::getDbo'];\n"
                             "$z = DAvozadu::getDbo();\n"
                             "?></body></html>\n");
    ASSERT_TRUE(PumpUntil([&] { return KeeperTypesOf(view, L"z") == VS{L"JDatabase"}; }, 20000))
        << "the last assignment typed";
    const auto aSemantic = view.Document()->GetComponents(L"CVellumSemanticParser");
    ASSERT_EQ(aSemantic.size(), 1u);
    const std::vector<Vellum::SVarType> aExpected{{L"k", L"JUser", CTextPoint(1, 2)},
                                                  {L"n", L"JDatabase", CTextPoint(9, 3)},
                                                  {L"p", L"JUser", CTextPoint(1, 4)},
                                                  {L"y", L"JDatabase", CTextPoint(30, 6)},
                                                  {L"z", L"JDatabase", CTextPoint(1, 9)}};
    EXPECT_EQ(std::dynamic_pointer_cast<Vellum::CVellumSemanticParser>(aSemantic[0])->GetRecords(), aExpected);
}

// Where a right side's first "::" of code stands: past quoted strings (with their escapes) and
// comments of each form, none for one only inside them or in a string never closed.
TEST(VellumTypesText, TheFirstColonsOfARightSidesCodeStandPastItsStringsAndComments)
{
    constexpr std::size_t kNone = std::wstring_view::npos;
    const std::pair<std::wstring_view, std::size_t> aCases[] = {
        {L" A::b()", 2},
        {L" 'A::b' . C::d()", 11},
        {L" \"A::b\" ? C::d() : 1", 11},
        {L" 'it\\'s A::b' . C::d()", 17},
        {L" 'a\\\\' . C::d()", 10},
        {L" \"say \\\"A::b\\\"\" . C::d()", 19},
        {L" /* A::b */ C::d()", 13},
        {L" // A::b\n C::d()", 11},
        {L" # A::b\n C::d()", 10},
        {L" #[X] C::d()", 7},
        {L" $c ? 'A::b' : 2", kNone},
        {L" $x + /* A::b */ 1", kNone},
        {L" 'A::b", kNone},
        {L" f(1)", kNone},
        {L"::f()", 0},
    };
    for (const auto& [sText, nAt] : aCases)
        EXPECT_EQ(Vellum::FirstColonsInCode(sText), nAt) << Narrow(std::wstring(sText));
}

// ---- The PHP blocks ---------------------------------------------------------------------------

using VellumBlocks = VellumTemplatesTest;

// Template fragments and the blocks and items they give.
TEST_F(VellumBlocks, FragmentsGiveTheirBlocksAndItems)
{
    const std::string sFolder = m_site.File("templates/a");
    struct SCase
    {
        const char* szText;
        std::vector<std::string> aBlocks;
    };
    const SCase aCases[] = {
        {"<?php echo $this->baseurl ?>", {"(0,0)-(28,0) $this->baseurl@(18,0)"}},
        {"<?php echo 'Hello' ?>", {"(0,0)-(21,0) 'Hello'"}},
        // A concatenation takes the string's item back.
        {"<?php echo \"a\" . $b; ?>", {"(0,0)-(23,0)"}},
        {"<?php echo JText::_('TPL_HELLO'); ?>", {"(0,0)-(36,0) 'TPL_HELLO'"}},
        {"<?php echo JHTML::_('icon.pdf'); ?>", {"(0,0)-(35,0) JHTML._('icon.pdf')@(20,0)"}},
        {"<?php echo $this->loadTemplate('items'); ?>", {"(0,0)-(43,0) this.loadTemplate('items')@(31,0)"}},
        {"<?php include 'header.php'; ?>", {"(0,0)-(30,0) include(header.php)@(5,0)-(13,0)"}},
        // A chain without a member word stands at its variable.
        {"<?php echo $title; ?>", {"(0,0)-(21,0) $title@(11,0)"}},
        {"<?php echo $this->escape($item->title); ?>", {"(0,0)-(42,0) $item->title@(32,0)"}},
        // Only the call's own commas part its arguments.
        {"<?php echo date('Y', time()); ?>", {"(0,0)-(32,0) date('Y'|time())@(10,0)-(28,0)"}},
        // An unfinished call at "?>" and an echo of something else leave nothing.
        {"<?php foo( ?>", {"(0,0)-(13,0)"}},
        {"<?php echo 5; ?>", {"(0,0)-(16,0)"}},
        // An unfinished method call stays with the arguments it read, and so does a call the
        // text ends in; the calls after one keep only their own.
        {"<?php echo $this->loadTemplate('a', 'b' ?>", {"(0,0)-(42,0) this.loadTemplate('a')@(31,0)"}},
        {"<?php echo JHTML::_('a', 'b', 'c'); echo $this->x(); ?><?php echo JHTML::_('d',",
         {"(0,0)-(55,0) JHTML._('a'|'b'|'c')@(20,0) this.x()@(50,0)", "(55,0)-(60,0) JHTML._('d')@(75,0)"}},
        {"<?php f('x', g('y')); h(); k('z',", {"(0,0)-(28,0) f('x'|g('y'))@(5,0)-(20,0) h()@(21,0)-(25,0) k('z')@(26,0)-(28,0)"}},
        // A block inside a tag; a tag other than body after a block silences it.
        {"<p title=\"<?php echo 'x' ?>\"><?php echo 'a' ?><div><?php echo 'b' ?><body><?php echo 'c' ?>",
         {"(10,0)-(27,0) tag silent 'x'", "(29,0)-(46,0) silent 'a'", "(51,0)-(68,0) 'b'", "(74,0)-(91,0) 'c'"}},
        // The file ends inside a block: the block ends with the last code.
        {"<p>x</p>\n<?php echo $this->title;\n$a = 1;", {"(0,1)-(7,2) $this->title@(18,1)"}},
    };
    int n = 0;
    for (const SCase& c : aCases)
    {
        const CTemplateView view(m_site, "templates/a/f" + std::to_string(n++) + ".php", c.szText);
        EXPECT_EQ(Describe(view.Blocks()), c.aBlocks) << c.szText;
    }
}

// A PHP file of thousands of calls is one block holding every call, in order, each with its own
// name, arguments and place, past every size its list of items grows through.
TEST_F(VellumBlocks, AFileOfThousandsOfCallsKeepsEveryCallWithItsArguments)
{
    constexpr int kCalls = 9000;
    std::string sText = "<?php\n";
    for (int i = 0; i < kCalls; ++i)
        sText += "f" + std::to_string(i) + "($a" + std::to_string(i) + ", 'x');\n";
    const CTemplateView view(m_site, "templates/a/calls.php", sText);
    const std::vector<Vellum::SPhpBlock> aBlocks = view.Blocks();
    ASSERT_EQ(aBlocks.size(), 1u);
    const std::vector<Vellum::SPhpBlockItem>& aItems = aBlocks[0].m_items;
    ASSERT_EQ(aItems.size(), static_cast<std::size_t>(kCalls));
    int nWrong = 0;
    for (int i = 0; i < kCalls; ++i)
    {
        const Vellum::SPhpBlockItem& item = aItems[static_cast<std::size_t>(i)];
        const std::wstring sName = L"f" + std::to_wstring(i);
        const bool bRight = item.m_kind == Vellum::SPhpBlockItem::FunctionCall && item.CallName() == sName &&
                            item.CallArgs() == std::vector<std::wstring>{L"$a" + std::to_wstring(i), L"'x'"} &&
                            item.m_callStart == CTextPoint(0, i + 1) &&
                            item.m_callArgsStart == CTextPoint(static_cast<int>(sName.size()) + 1, i + 1);
        if (!bRight && ++nWrong <= 3)
            ADD_FAILURE() << "call " << i << ": " << Describe(Vellum::SPhpBlock{{}, {}, 0, 0, {item}});
    }
    EXPECT_EQ(nWrong, 0);
}

// Templates of blocks whose statements are drawn at random (seeded) from the constructs the parser
// records, each on a line of its own, against the items the drawing says each block holds in
// order: function calls and includes among strings, member chains and method calls, a call left
// unfinished at "?>" that leaves nothing, a call the file ends in that keeps what it read.
TEST_F(VellumBlocks, RandomTemplatesGiveEveryItemInItsPlaceAmongTheOthers)
{
    std::mt19937 random(185);
    const auto Pick = [&](int nLast) { return std::uniform_int_distribution<int>(0, nLast)(random); };
    for (int nRound = 0; nRound < 24; ++nRound)
    {
        std::string sText;
        int nLine = 0;
        const auto AddLine = [&](const std::string& sLine)
        {
            sText += sLine + "\n";
            ++nLine;
        };
        std::vector<std::vector<std::string>> aExpected;
        const int nBlocks = 1 + Pick(3);
        for (int nBlock = 0; nBlock < nBlocks; ++nBlock)
        {
            AddLine("<p>" + std::to_string(nBlock) + "</p>");
            AddLine("<?php");
            std::vector<std::string>& aItems = aExpected.emplace_back();
            const bool bLastBlock = nBlock + 1 == nBlocks;
            const int nStatements = Pick(10);
            for (int i = 0; i < nStatements; ++i)
            {
                const std::string n = std::to_string(nRound * 100 + nBlock * 20 + i);
                const std::string y = std::to_string(nLine);
                switch (Pick(5))
                {
                case 0:
                {
                    const std::string sName = "f" + n;
                    const std::string sCall = sName + "('a" + n + "', [1, g(2)], " + n + ")";
                    AddLine(sCall + ";");
                    aItems.push_back(sName + "('a" + n + "'|[1, g(2)]|" + n + ")@(0," + y + ")-(" +
                                     std::to_string(sCall.size()) + "," + y + ") args (" +
                                     std::to_string(sName.size() + 1) + "," + y + ")");
                    break;
                }
                case 1:
                    AddLine("echo 'text" + n + "';");
                    aItems.push_back("'text" + n + "'");
                    break;
                case 2:
                    AddLine("echo $this->m" + n + ";");
                    aItems.push_back("$this->m" + n + "@(12," + y + ")");
                    break;
                case 3:
                    AddLine("echo $this->t" + n + "('x" + n + "');");
                    aItems.push_back("this.t" + n + "('x" + n + "')@(" + std::to_string(14 + n.size()) + "," + y + ")");
                    break;
                case 4:
                    AddLine("include 'inc" + n + ".php';");
                    aItems.push_back("include(inc" + n + ".php)@(0," + y + ")-(7," + y + ") args (0,0)");
                    break;
                default:
                    AddLine("$v" + n + " = " + n + ";");
                    break;
                }
            }
            if (bLastBlock && Pick(1) == 0)
            {
                // The file ends inside a call.
                const std::string sName = "k" + std::to_string(nRound);
                AddLine(sName + "('z',");
                aItems.push_back(sName + "('z')@(0," + std::to_string(nLine - 1) + ")-(" + std::to_string(sName.size()) + "," +
                                 std::to_string(nLine - 1) + ") args (" + std::to_string(sName.size() + 1) + "," +
                                 std::to_string(nLine - 1) + ")");
                continue;
            }
            if (Pick(2) == 0)
                AddLine("h" + std::to_string(nRound) + "('q', ");
            AddLine("?>");
        }
        const CTemplateView view(m_site, "templates/a/r" + std::to_string(nRound) + ".php", sText);
        std::vector<std::vector<std::string>> aFound;
        for (const Vellum::SPhpBlock& block : view.Blocks())
        {
            std::vector<std::string>& aItems = aFound.emplace_back();
            for (const Vellum::SPhpBlockItem& item : block.m_items)
            {
                if (item.m_kind != Vellum::SPhpBlockItem::FunctionCall)
                {
                    // (Its own description, without the block's range.)
                    const std::string sBlock = Describe(Vellum::SPhpBlock{{}, {}, 0, 0, {item}});
                    aItems.push_back(sBlock.substr(sBlock.find(' ') + 1));
                    continue;
                }
                aItems.push_back(Narrow(std::wstring(item.CallName())) + "(" + Join(item.CallArgs(), "|") + ")@" +
                                 Point(item.m_callStart) + "-" + Point(item.m_callEnd) + " args " + Point(item.m_callArgsStart));
            }
        }
        EXPECT_EQ(aFound, aExpected) << sText;
    }
}

// Templates of markup drawn at random (seeded): tags and end tags, blocks between tags, inside a
// tag between its attributes and inside a quoted value, empty and unquoted values, image paths
// with and without code in them, a script and a style block; against a model of where each
// block stands: every block's first item and whether it began inside a tag, an image path's
// block in place of the code inside its value, nothing for a path not quoted. (The parser passes
// over the tags' edges and the quotes between constructs: only the last of them before a region
// it reads tells it where the text stands.)
TEST_F(VellumBlocks, RandomMarkupAroundBlocksTellsWhichBeganInsideATag)
{
    std::mt19937 random(1185);
    const auto Pick = [&](int nLast) { return std::uniform_int_distribution<int>(0, nLast)(random); };
    const std::string sLogo = "'file://" + m_site.File("") + "templates/a/images/logo.png'";
    for (int nRound = 0; nRound < 30; ++nRound)
    {
        std::string sText;
        std::vector<std::string> aExpected;
        const int nPieces = 1 + Pick(14);
        for (int i = 0; i < nPieces; ++i)
        {
            const std::string n = std::to_string(nRound * 100 + i);
            const auto Echo = [&](const std::string& sWhat) { return "<?php echo '" + sWhat + n + "' ?>"; };
            switch (Pick(12))
            {
            case 0:
                sText += "<div class=\"c" + n + "\">";
                break;
            case 1:
                sText += "</div>\n";
                break;
            case 2:
                sText += "<br />";
                break;
            case 3:
                sText += Echo("o");
                aExpected.push_back("out 'o" + n + "'");
                break;
            case 4:
                sText += "<p class=\"x\" title=\"" + Echo("t") + "\">";
                aExpected.push_back("tag 't" + n + "'");
                break;
            case 5:
                sText += "<p " + Echo("u") + " id=\"y\">";
                aExpected.push_back("tag 'u" + n + "'");
                break;
            case 6:
                sText += "<img src=\"images/logo.png\" />";
                aExpected.push_back("tag " + sLogo);
                break;
            case 7:
                // The code inside the path goes with it.
                sText += "<img src=\"" + Echo("c") + "images/logo.png\" />";
                aExpected.push_back("tag " + sLogo);
                break;
            case 8:
                sText += "<img alt=\"" + Echo("a") + "\" src=\"images/logo.png\" />";
                aExpected.push_back("tag 'a" + n + "'");
                aExpected.push_back("tag " + sLogo);
                break;
            case 9:
                // Unquoted, and empty: no path.
                sText += Pick(1) == 0 ? "<img src=images/logo.png />" : "<img title=\"\" src=\"\" />";
                break;
            case 10:
                sText += Pick(1) == 0 ? "<script>var a = \"<b>\";</script>\n" : "<style>p { color: red; }</style>\n";
                break;
            default:
                sText += "text " + n + " ";
                break;
            }
        }
        const CTemplateView view(m_site, "templates/a/m" + std::to_string(nRound) + ".php", sText);
        std::vector<std::string> aFound;
        for (const Vellum::SPhpBlock& block : view.Blocks())
        {
            std::string sBlock = block.m_bInTag ? "tag" : "out";
            if (!block.m_items.empty() && block.m_items.front().m_kind == Vellum::SPhpBlockItem::Text)
                sBlock += " '" + Narrow(block.m_items.front().m_text) + "'";
            aFound.push_back(sBlock);
        }
        EXPECT_EQ(aFound, aExpected) << sText;
    }
}

// Template documents opened, edited and closed in a seeded order, a few open at once and a closed
// one's path opened again, against a model of each open document's lines: after every step each
// open document's blocks hold the items of its current lines alone, and a closed one's entry is
// gone. The consumers of a document closed are freed and the next document's are made where they
// lay, so what one document's consumers kept must never reach another's.
TEST_F(VellumBlocks, DocumentsOpenedEditedAndClosedInTurnEachKeepOnlyTheirOwnItems)
{
    std::mt19937 random(1850);
    const auto Pick = [&](int nLast) { return std::uniform_int_distribution<int>(0, nLast)(random); };
    int nNext = 0;
    // A statement on a line of its own and the item it gives (empty: none).
    struct SLine
    {
        std::string sText;
        std::string sItem;
    };
    const auto NewLine = [&]
    {
        const std::string n = std::to_string(nNext++);
        switch (Pick(3))
        {
        case 0:
        {
            const std::string sCall = "f" + n + "('a" + n + "', " + n + ")";
            return SLine{sCall + ";", "f" + n + "('a" + n + "'|" + n + ")@(0,Y)-(" + std::to_string(sCall.size()) + ",Y)"};
        }
        case 1:
            return SLine{"echo 'text" + n + "';", "'text" + n + "'"};
        case 2:
            return SLine{"echo $this->m" + n + ";", "$this->m" + n + "@(12,Y)"};
        default:
            return SLine{"$v" + n + " = " + n + ";", ""};
        }
    };
    struct SOpen
    {
        std::string sName;
        std::vector<SLine> aLines;
        std::unique_ptr<CTemplateView> pView;
    };
    std::vector<SOpen> aOpen;
    const std::vector<std::string> aNames = {"s0.php", "s1.php", "s2.php", "s3.php"};
    // The items the model's lines give, in the form Items describes them.
    const auto Expected = [](const SOpen& open)
    {
        std::vector<std::string> aItems;
        for (std::size_t i = 0; i < open.aLines.size(); ++i)
        {
            std::string sItem = open.aLines[i].sItem;
            for (std::size_t n; (n = sItem.find('Y')) != std::string::npos;)
                sItem.replace(n, 1, std::to_string(i + 1));
            if (!sItem.empty())
                aItems.push_back(sItem);
        }
        return aItems;
    };
    const auto Items = [](const CTemplateView& view)
    {
        std::vector<std::string> aItems;
        const std::vector<Vellum::SPhpBlock> aBlocks = view.Blocks();
        if (aBlocks.size() != 1)
            aItems.push_back(std::to_string(aBlocks.size()) + " blocks");
        for (const Vellum::SPhpBlock& block : aBlocks)
            for (const Vellum::SPhpBlockItem& item : block.m_items)
            {
                if (item.m_kind == Vellum::SPhpBlockItem::FunctionCall)
                {
                    aItems.push_back(Narrow(std::wstring(item.CallName())) + "(" + Join(item.CallArgs(), "|") + ")@" +
                                     Point(item.m_callStart) + "-" + Point(item.m_callEnd));
                    continue;
                }
                const std::string sBlock = Describe(Vellum::SPhpBlock{{}, {}, 0, 0, {item}});
                aItems.push_back(sBlock.substr(sBlock.find(' ') + 1));
            }
        return aItems;
    };
    int nOpened = 0, nClosed = 0, nEdits = 0, nReopened = 0;
    std::vector<std::string> aClosedNames;
    for (int nStep = 0; nStep < 36; ++nStep)
    {
        // Open, close, or a line rewritten, deleted or inserted.
        int nAction = 1 + Pick(3);
        if (aOpen.empty() || (aOpen.size() < 3 && Pick(2) == 0))
            nAction = 0;
        std::string sStep;
        if (nAction == 0)
        {
            std::vector<std::string> aFree;
            for (const std::string& sName : aNames)
                if (std::none_of(aOpen.begin(), aOpen.end(), [&](const SOpen& open) { return open.sName == sName; }))
                    aFree.push_back(sName);
            SOpen& open = aOpen.emplace_back();
            open.sName = aFree[static_cast<std::size_t>(Pick(static_cast<int>(aFree.size()) - 1))];
            if (std::find(aClosedNames.begin(), aClosedNames.end(), open.sName) != aClosedNames.end())
                ++nReopened;
            std::string sText = "<?php\n";
            for (int i = 1 + Pick(6); i > 0; --i)
            {
                open.aLines.push_back(NewLine());
                sText += open.aLines.back().sText + "\n";
            }
            sText += "?>\n";
            open.pView = std::make_unique<CTemplateView>(m_site, "templates/a/" + open.sName, sText);
            ASSERT_NE(open.pView->Document(), nullptr);
            sStep = "open " + open.sName;
            ++nOpened;
        }
        else if (nAction == 1)
        {
            const std::size_t nAt = static_cast<std::size_t>(Pick(static_cast<int>(aOpen.size()) - 1));
            const std::wstring sPath = aOpen[nAt].pView->Path();
            sStep = "close " + aOpen[nAt].sName;
            aClosedNames.push_back(aOpen[nAt].sName);
            // (Saved first: an edited document's close would ask.)
            aOpen[nAt].pView->Doc()->Save();
            ASSERT_TRUE(Host().Get().GetDocManager()->CloseDocument(sPath)->Close()) << sStep;
            aOpen.erase(aOpen.begin() + static_cast<std::ptrdiff_t>(nAt));
            EXPECT_TRUE(PumpUntil([&] { return !Docs().GetBlocksKeeper()->Has(sPath); }, 10000))
                << "step " << nStep << ": " << sStep << " leaves its entry";
            ++nClosed;
        }
        else
        {
            SOpen& open = aOpen[static_cast<std::size_t>(Pick(static_cast<int>(aOpen.size()) - 1))];
            const int nLines = static_cast<int>(open.aLines.size());
            const int nAt = Pick(std::max(nLines - 1, 0));
            const int y = nAt + 1;
            if (nAction == 2 && nLines > 0)
            {
                // A line written again.
                SLine line = NewLine();
                open.pView->Replace(CTextPoint(0, y),
                                    CTextPoint(static_cast<int>(open.aLines[static_cast<std::size_t>(nAt)].sText.size()), y),
                                    Win::FromUtf8(line.sText));
                open.aLines[static_cast<std::size_t>(nAt)] = std::move(line);
                sStep = "rewrite line " + std::to_string(y) + " of " + open.sName;
            }
            else if (nAction == 3 && nLines > 1)
            {
                open.pView->Replace(CTextPoint(0, y), CTextPoint(0, y + 1), L"");
                open.aLines.erase(open.aLines.begin() + nAt);
                sStep = "delete line " + std::to_string(y) + " of " + open.sName;
            }
            else
            {
                SLine line = NewLine();
                open.pView->Replace(CTextPoint(0, y), CTextPoint(0, y), Win::FromUtf8(line.sText + "\n"));
                open.aLines.insert(open.aLines.begin() + nAt, std::move(line));
                sStep = "insert line " + std::to_string(y) + " of " + open.sName;
            }
            ++nEdits;
        }
        for (const SOpen& open : aOpen)
        {
            const std::vector<std::string> aExpected = Expected(open);
            EXPECT_TRUE(PumpUntil([&] { return Items(*open.pView) == aExpected; }, 20000))
                << "step " << nStep << " (" << sStep << "): " << open.sName;
            EXPECT_EQ(Items(*open.pView), aExpected) << "step " << nStep << " (" << sStep << "): " << open.sName;
        }
    }
    // (The drawing does all three, each more than once, and opens a closed document's path again.)
    EXPECT_GT(nOpened, 4);
    EXPECT_GT(nClosed, 2);
    EXPECT_GT(nEdits, 8);
    EXPECT_GT(nReopened, 0);
    // (Saved, so that the fixture's closing asks nothing.)
    for (const SOpen& open : aOpen)
        open.pView->Doc()->Save();
}

// An image path that names a file in a folder up from the template's becomes a block of its own
// with the file's address, replacing PHP code inside the value; a path that names no file changes
// nothing; the right-to-left style sheet gives its own block.
TEST_F(VellumBlocks, ImagePathsAndTheRightToLeftStyleSheet)
{
    const CTemplateView view(m_site, "templates/a/paths.php",
                             "<img src=\"images/logo.png\" />\n"
                             "<img src=\"images/banner.png\" />\n"
                             "<img src=\"images/none.png\" />\n"
                             "<link href=\"css/template_rtl.css\" rel=\"stylesheet\" />\n");
    const std::string sRoot = "file://" + m_site.File("");
    const std::vector<std::string> aExpected = {
        "(10,0)-(25,0) tag silent '" + sRoot + "templates/a/images/logo.png'",
        "(10,1)-(27,1) tag silent '" + sRoot + "images/banner.png'",
        "(12,3)-(32,3) tag '_BLOCK_RTL_STYLE'",
    };
    EXPECT_EQ(Describe(view.Blocks()), aExpected);
}

// PHP code inside an image path's value is shown as the file: its block goes, and the calls in it
// with it, rather than joining the block that takes its place.
TEST_F(VellumBlocks, TheCodeInsideAnImagePathGoesWithItsCalls)
{
    const CTemplateView view(m_site, "templates/a/inside.php",
                             "<img src=\"<?php echo f(1); g(); ?>images/logo.png\" />\n<?php h(2); ?>\n");
    const std::string sRoot = "file://" + m_site.File("");
    const std::vector<std::string> aExpected = {
        "(10,0)-(49,0) tag '" + sRoot + "templates/a/images/logo.png'",
        "(0,1)-(14,1) h(2)@(5,1)-(10,1)",
    };
    EXPECT_EQ(Describe(view.Blocks()), aExpected);
}

// Which attribute values name a file of the site: a blank inside the name is part of it (and
// percent-encoded in the address), blanks around it are not; a value reaching out through "..", a
// file found only above the site, a link inside the site to a file outside and a template outside
// the site's folder give no address and leave the markup as it is.
TEST_F(VellumBlocks, OnlyFilesInsideTheSiteBecomeAddresses)
{
    m_site.Write("images/a b.png", "png");
    m_site.Write("../outside.png", "not the site's");
    m_site.Write("../elsewhere/images/near.png", "png");
    std::filesystem::create_symlink(m_site.File("../outside.png"), m_site.File("images/link.png"));
    const std::string sBlank = "'file://" + m_site.File("images/a%20b.png") + "'";
    struct SCase
    {
        const char* szFile;
        const char* szValue;
        std::string sAddress;
    };
    const SCase aCases[] = {
        {"templates/a/blank.php", "images/a b.png", sBlank},
        {"templates/a/around.php", " images/a b.png  ", sBlank},
        {"templates/a/up.php", "../../../outside.png", ""},
        {"templates/a/above.php", "outside.png", ""},
        {"templates/a/link.php", "images/link.png", ""},
        {"../elsewhere/t.php", "images/near.png", ""},
    };
    for (const SCase& c : aCases)
    {
        const CTemplateView view(m_site, c.szFile, std::string("<p><img src=\"") + c.szValue + "\" /></p>\n");
        const std::vector<std::string> aBlocks = Describe(view.Blocks());
        if (c.sAddress.empty())
        {
            EXPECT_EQ(aBlocks, std::vector<std::string>()) << c.szValue;
            continue;
        }
        ASSERT_EQ(aBlocks.size(), 1u) << c.szValue;
        EXPECT_NE(aBlocks[0].find(c.sAddress), std::string::npos) << aBlocks[0];
    }
}

// ---- Completion -------------------------------------------------------------------------------

using VellumJDocAC = VellumTemplatesTest;

VS Sorted(VS a)
{
    std::sort(a.begin(), a.end());
    return a;
}

// The positions of every manifest of the project: "left" from both templates, each root through
// its own query, the broken manifest and the other letter case skipped, a longer name that holds
// the manifest's read, white space kept.
TEST_F(VellumJDocAC, ThePositionsComeFromEveryManifestOfTheProject)
{
    const VS aPositions = Docs().GetElementsGetter().GetPositions();
    EXPECT_EQ(Sorted(aPositions), Sorted({L"left", L"\n  top ", L"user-1", L"left", L"right", L"from-bak"}));
    EXPECT_EQ(std::count(aPositions.begin(), aPositions.end(), L"left"), 2);
    Project().CloseProject(false);
    EXPECT_EQ(Docs().GetElementsGetter().GetPositions(), aPositions) << "closing keeps them until the next open";
}

// Inside each attribute's value its list, on the opening quote too, not on the place after the
// closing one; the value of "id" or of "Type" nothing; elsewhere the attribute names. Through the
// document's completion manager, with the plug-in's picture.
TEST_F(VellumJDocAC, EachPlaceOfAStatementOffersItsList)
{
    const CTemplateView view(m_site, "templates/a/index.php",
                             "<html><body>\n"
                             "<jdoc:include type=\"modules\" name=\"left\" style=\"xhtml\" id=\"x\" Type=\"y\" />\n"
                             "</body></html>\n");
    const Vellum::CVellumJDocElementsGetter& getter = Docs().GetElementsGetter();
    const VS aTypes = {L"component", L"head", L"installation", L"message", L"module", L"modules"};
    const VS aAttributes = {L"type", L"name", L"style", L"id"};
    const VS aStyles = {L"horz", L"table", L"xhtml", L"rounded", L"raw"};
    EXPECT_EQ(getter.GetTypes(), aTypes);
    EXPECT_EQ(getter.GetAttributes(), aAttributes);
    EXPECT_EQ(getter.GetStyles(), aStyles);
    const Vellum::SJDocStatement statement = Docs().GetJDocKeeper()->FindStatementAt(view.Path(), 5, 1);
    ASSERT_FALSE(statement.IsNone());
    struct SCase
    {
        int x;
        VS aList;
    };
    for (const SCase& c : std::vector<SCase>{{19, aTypes},
                                             {23, aTypes},
                                             {28, aAttributes},
                                             {36, getter.GetPositions()},
                                             {50, aStyles},
                                             {59, {}},
                                             {67, {}},
                                             {14, aAttributes},
                                             {72, aAttributes}})
    {
        EXPECT_EQ(getter.GetValues(statement, c.x, 1), c.aList) << "column " << c.x;
        // The manager lists an entry once.
        VS aListed = Sorted(c.aList);
        aListed.erase(std::unique(aListed.begin(), aListed.end()), aListed.end());
        EXPECT_EQ(Sorted(view.Items(c.x, 1)), aListed) << "through the completion manager, column " << c.x;
    }
    EXPECT_TRUE(view.Items(0, 1).empty()) << "on the \"<\"";
    EXPECT_TRUE(view.Items(5, 2).empty()) << "outside any statement";
    const QM::SyntaxParser::TACItems& aItems = view.Completion()->GetItems(CTextPoint(20, 1));
    const auto itType = std::find_if(aItems.begin(), aItems.end(), [](const auto& p) { return p->GetTypeText() == L"JDoc"; });
    ASSERT_NE(itType, aItems.end());
    EXPECT_NE((*itType)->GetImage(), nullptr);
    EXPECT_EQ((*itType)->GetImage(), Plugin()->GetIcon()) << "the plug-in's own picture";
    EXPECT_EQ((*itType)->GetTypeText2(), L"Base");
    wchar_t ch = L'"';
    EXPECT_FALSE(view.Completion()->FindHandler(L"CVellumJDocACHandler")->IsTriggerChar(ch));
}

// A statement at the document's very first character counts as none.
TEST_F(VellumJDocAC, AStatementAtTheFirstCharacterIsNone)
{
    const CTemplateView view(m_site, "templates/a/first.php", "<jdoc:include type=\"\" />\n");
    ASSERT_EQ(view.Statements().size(), 1u);
    EXPECT_TRUE(view.Items(20, 0).empty());
}

// Entries compare by picture and exact text.
TEST_F(VellumJDocAC, EntriesAreEqualByPictureAndExactText)
{
    const Win::HICON hIcon = Plugin()->GetIcon();
    const auto pTop = std::make_shared<Vellum::CJDocACItem>(hIcon, L"Top", nullptr);
    EXPECT_EQ(pTop->GetKeyText(), L"top");
    EXPECT_FALSE(pTop->IsEqual(std::make_shared<Vellum::CJDocACItem>(hIcon, L"Top", nullptr))) << "mixed case";
    const auto pLow = std::make_shared<Vellum::CJDocACItem>(hIcon, L"left", nullptr);
    EXPECT_TRUE(pLow->IsEqual(std::make_shared<Vellum::CJDocACItem>(hIcon, L"left", nullptr)));
    EXPECT_FALSE(pLow->IsEqual(std::make_shared<Vellum::CJDocACItem>(nullptr, L"left", nullptr)));
    EXPECT_NO_THROW(pLow->Apply()) << "no document";
}

// Ctrl+Space inside type="mod" lists the types; choosing "modules" replaces the whole word in one
// undo step.
TEST_F(VellumJDocAC, ChoosingATypeFromTheListReplacesTheWordAndOneUndoRestoresIt)
{
    const CTemplateView view(m_site, "templates/a/index.php",
                             "<html><body>\n<jdoc:include type=\"mod\" />\n</body></html>\n");
    ASSERT_EQ(view.Statements().size(), 1u);
    view.Caret(CTextPoint(23, 1));
    const std::wstring sBefore = view.Text();
    view.Key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            for (QWidget* pWidget : QApplication::topLevelWidgets())
                if (pWidget->isVisible() && (pWidget->windowFlags() & Qt::Tool) && (pWidget->windowFlags() & Qt::FramelessWindowHint))
                    return true;
            return false;
        },
        5000))
        << "the completion list shows";
    view.Key(Qt::Key_Down);
    view.Key(Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return view.Line(1) != L"<jdoc:include type=\"mod\" />"; }, 5000));
    EXPECT_EQ(view.Line(1), L"<jdoc:include type=\"modules\" />");
    view.Edit()->GetUndoRedo()->Undo(view.Edit());
    EXPECT_EQ(view.Text(), sBefore) << "one undo restores the text";
    // The same entry applied at a caret in the middle of "module".
    view.Replace(CTextPoint(20, 1), CTextPoint(23, 1), L"module");
    view.Caret(CTextPoint(22, 1));
    const auto pModules = std::make_shared<Vellum::CJDocACItem>(Plugin()->GetIcon(), L"modules", view.Doc());
    pModules->Apply();
    EXPECT_EQ(view.Line(1), L"<jdoc:include type=\"modules\" />") << "the quotes stop the word";
    view.Doc()->Save();
}

} // namespace

