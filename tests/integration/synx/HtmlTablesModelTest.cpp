// When the parser library's code model reads the HTML element tables (Data/html.xml) in a program
// whose message loop runs: not in its Init, which comes before the frame's first picture, but
// with the definition tables at the idle moment after the first document opened, or earlier at
// the first wish for them.
#include "Editor/Components/tests/EditorTestFakes.h"
#include "Editor/Components/tests/ParserFakes.h"
#include "Interface/SyntaxParser/IHtmlACItemsKeeper.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"
#include "Win/Gui/App.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace QM::Editor::Test
{
namespace
{

bool Holds(const QM::SyntaxParser::CHtmlItemList& aItems, const std::wstring& sName)
{
    return std::any_of(aItems.begin(), aItems.end(), [&](QM::SyntaxParser::IHtmlACItem* p) { return p->GetName() == sName; });
}

TEST(HtmlTablesModel, AreReadWithTheDefinitionTablesAfterTheFirstDocumentOrAtTheFirstWishNotAtInit)
{
    CFakeParserComponent parser;
    {
        // Asked for before the first idle moment: read then, from the program's Data, once.
        QM::SyntaxParser::CPhpCodeStructure model;
        EXPECT_EQ(model.GetHtmlACItemsKeeper(), nullptr) << "before Init";
        model.Init(&Host(), &parser);
        EXPECT_FALSE(model.AreHtmlTablesRead());
        EXPECT_FALSE(model.AreDefinitionTablesLoaded());
        QM::SyntaxParser::IHtmlACItemsKeeper* pTables = model.GetHtmlACItemsKeeper();
        ASSERT_NE(pTables, nullptr);
        EXPECT_TRUE(model.AreHtmlTablesRead());
        EXPECT_TRUE(Holds(pTables->GetAttributes(L"a"), L"href"));
        // The definition tables read later keep the tables already read.
        model.LoadDefinitionTables();
        EXPECT_EQ(model.GetHtmlACItemsKeeper(), pTables);
    }
    {
        // Nobody asks: idle moments without a document or project read nothing; they come with
        // the definition tables at the idle moment after the first document opened.
        QM::SyntaxParser::CPhpCodeStructure model;
        model.Init(&Host(), &parser);
        EXPECT_FALSE(model.AreHtmlTablesRead());
        // Idle work runs in a loop that waits for events, as the program's own does.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 300)
            Win::CApp::PumpMessages(20);
        EXPECT_FALSE(model.AreDefinitionTablesLoaded());
        EXPECT_FALSE(model.AreHtmlTablesRead());
        // A document that is already gone by the time the signal reaches the model counts too.
        model.OnDocumentLoaded(nullptr, 1);
        EXPECT_FALSE(model.AreDefinitionTablesLoaded()) << "read at an idle moment, not in the open";
        clock.restart();
        while (!model.AreDefinitionTablesLoaded() && clock.elapsed() < 20000)
            Win::CApp::PumpMessages(20);
        ASSERT_TRUE(model.AreDefinitionTablesLoaded());
        EXPECT_TRUE(model.AreHtmlTablesRead());
        EXPECT_TRUE(Holds(model.GetHtmlACItemsKeeper()->GetAttributes(L"a"), L"href"));
    }
}

} // namespace
} // namespace QM::Editor::Test
