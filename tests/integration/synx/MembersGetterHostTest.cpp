// The running program's members getter, built from the committed tables once its frame is
// shown: the built-in classes offer their methods, the style-sheet tables their names, a framework's preparsed library attached
// through the parser component's manager offers its classes' members until it is detached, and
// no table was reported broken on the way.
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "tests/integration/synx/ProgramParser.h"

#include "Interface/Editor/IACItem.h"
#include "Interface/SyntaxParser/ICSACItemsGetter.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/testing/TempFolder.h"
#include "Win/File.h"
#include "Win/Gui/App.h"

#include <QElapsedTimer>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace DocTest;

namespace
{

using QM::SyntaxParser::CACItemList;
using QM::SyntaxParser::ICSACItemsGetter;

class MembersGetterHostTest : public CDocFixture
{
};

std::vector<std::wstring> Texts(const CACItemList& aItems)
{
    std::vector<std::wstring> aTexts;
    for (const auto& pItem : aItems)
        aTexts.push_back(pItem ? pItem->GetText() : L"(none)");
    return aTexts;
}

bool Holds(const std::vector<std::wstring>& aTexts, const std::wstring& sText)
{
    return std::find(aTexts.begin(), aTexts.end(), sText) != aTexts.end();
}

TEST_F(MembersGetterHostTest, TheBuiltInAndPreparsedClassesOfferTheirMembersAndNoTableWasReportedBroken)
{
    if (!Win::FileExists(Host().GetProgramFolder() + L"Data/php_ac.xml"))
        GTEST_SKIP() << "the generated tables are not in the program's Data folder";
    auto* pComponent =
        dynamic_cast<QM::SyntaxParser::IParserComponent*>(Host().GetComponent(L"IParserComponent").get());
    ASSERT_NE(pComponent, nullptr);
    ICSACItemsGetter* pGetter = pComponent->GetCodeStructure()->GetMembersGetter();
    ASSERT_NE(pGetter, nullptr);
    // The tables are read at the first idle moment after the frame was shown.
    const auto BuiltInFunctions = [&]
    {
        CACItemList aItems;
        pGetter->CollectGlobalFunctions(aItems);
        return aItems.size();
    };
    const auto Log = [&]
    {
        std::ifstream log(Win::ToUtf8(Host().GetDataFolder() + L"quillmere.log"));
        std::stringstream text;
        text << log.rdbuf();
        return text.str();
    };
    // The tables come once a document has opened.
    ASSERT_TRUE(ProgramParser::AskForDefinitionTables(m_folder.W()));
    // Idle work runs in a loop that waits for events, as the program's own does.
    QElapsedTimer clock;
    clock.start();
    while (BuiltInFunctions() <= 1000 && clock.elapsed() < 10000)
        Win::CApp::PumpMessages(20);
    ASSERT_GT(BuiltInFunctions(), 1000u) << Log();

    CACItemList aItems;
    pGetter->CollectClassMembers(aItems, L"ArrayIterator", 1, false);
    EXPECT_TRUE(Holds(Texts(aItems), L"count")) << aItems.size();
    aItems.clear();
    pGetter->CollectClassConstants(aItems, L"ArrayIterator");
    EXPECT_TRUE(Holds(Texts(aItems), L"STD_PROP_LIST")) << aItems.size();

    // The style-sheet tables through the same getter.
    const struct
    {
        void (ICSACItemsGetter::*fnCollect)(CACItemList&);
        const wchar_t* szWanted;
    } aStyleSheetQueries[] = {{&ICSACItemsGetter::CollectCSSAttributes, L"display"},
                              {&ICSACItemsGetter::CollectCSSPseudoClasses, L"hover"},
                              {&ICSACItemsGetter::CollectCSSTags, L"div"}};
    for (const auto& query : aStyleSheetQueries)
    {
        aItems.clear();
        (pGetter->*query.fnCollect)(aItems);
        EXPECT_TRUE(Holds(Texts(aItems), query.szWanted)) << Win::ToUtf8(query.szWanted);
    }
    aItems.clear();
    pGetter->CollectCSSValues(aItems, L"display");
    EXPECT_TRUE(Holds(Texts(aItems), L"flex")) << aItems.size();

    QM::Testing::CTempFolder folder("qm_preparsed_host");
    const std::string sFile = folder.Path() + "/framework.xml";
    std::ofstream(sFile) << R"(<library><class name="QmHostModel"><function name="saveAll"/>
      <var name="$rows" visibility="1"/></class></library>)";
    QM::SyntaxParser::IPreparseManager* pPreparse = pComponent->GetPreparseManager();
    ASSERT_NE(pPreparse, nullptr);
    pPreparse->AddLibrary(L"QmHostFramework", Win::FromUtf8(sFile));
    pPreparse->AttachLibrary(L"QmHostFramework");
    aItems.clear();
    pGetter->CollectClassMembers(aItems, L"QmHostModel", 1, false);
    std::vector<std::wstring> aTexts = Texts(aItems);
    std::sort(aTexts.begin(), aTexts.end());
    EXPECT_EQ(aTexts, (std::vector<std::wstring>{L"$rows", L"saveAll"}));
    pPreparse->DetachLibrary(L"QmHostFramework");
    aItems.clear();
    pGetter->CollectClassMembers(aItems, L"QmHostModel", 1, false);
    EXPECT_TRUE(aItems.empty());

    const std::string sLog = Log();
    EXPECT_EQ(sLog.find("definition table could not be read"), std::string::npos) << sLog;
    EXPECT_EQ(sLog.find("members getter has no tables"), std::string::npos) << sLog;
    EXPECT_EQ(sLog.find("preparsed library"), std::string::npos) << sLog;
}

} // namespace
