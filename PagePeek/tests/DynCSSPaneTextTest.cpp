// The CSS pane's text as its highlighter writes it from an element's section: own rules first,
// inherited batches under their headings, each rule's body from its declarations or its stored
// text.

#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/DynCSSCodeContentHighLighter.h"
#include "PagePeek/components/Inspector/ContentManagment/HighLighting/HighLighterException.h"
#include "PagePeek/tests/CSSSectionMaker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace QM::PagePeek;
using InspectorTest::MakeSection;
using InspectorTest::SRuleFacts;

const std::wstring k13(13, L' ');

std::string PaneNarrow(const std::wstring& s)
{
    return std::string(s.begin(), s.end());
}

TEST(DynCSSPaneText, TheSectionBecomesRulesUnderTheirHeadings)
{
    const struct
    {
        const char* szWhat;
        std::vector<SRuleFacts> aRules;
        std::wstring sText;
    } aCases[] = {
        {"no rules", {}, L"\r\n"},
        {"a rule's declarations, names and values trimmed of blanks and line breaks",
         {{L"", L"P", {{L"color", L" red"}, {L" margin ", L"0"}}}},
         L"P" + k13 + L"\r\n{\r\n\tcolor : red;\r\n\tmargin : 0;\r\n}\r\n\r\n"},
        {"tabs stay, CR LF go",
         {{L"", L"a", {{L"\r\ncolor\n", L"\tred\r\n"}}}},
         L"a" + k13 + L"\r\n{\r\n\tcolor : \tred;\r\n}\r\n\r\n"},
        {"a rule without declarations", {{L"", L"hr", {}}}, L"hr" + k13 + L"\r\n{\r\n\r\n}\r\n\r\n"},
        {"a stored text replaces the body",
         {{L"", L"p", {{L"color", L"red"}}, L"", 0, 0, L"{ color: blue }"}},
         L"p" + k13 + L"\r\n{ color: blue }\r\n\r\n"},
        {"only inherited rules start with their heading",
         {{L"DIV", L"div", {{L"color", L"red"}}}},
         L"/* inherit from DIV*/\r\ndiv" + k13 + L"\r\n{\r\n\tcolor : red;\r\n}\r\n\r\n"},
        {"two DIV batches in a row share one heading, another tag starts its own",
         {{L"", L"p", {}}, {L"DIV", L".inner", {}}, {L"DIV", L".outer", {}}, {L"BODY", L"body", {}}},
         L"p" + k13 + L"\r\n{\r\n\r\n}\r\n/* inherit from DIV*/\r\n.inner" + k13 +
             L"\r\n{\r\n\r\n}\r\n.outer" + k13 + L"\r\n{\r\n\r\n}\r\n/* inherit from BODY*/\r\nbody" + k13 +
             L"\r\n{\r\n\r\n}\r\n\r\n"},
    };
    for (const auto& c : aCases)
    {
        const auto pSection = MakeSection(c.aRules);
        EXPECT_EQ(CDynCSSCodeContentHighLighter::BuildSectionText(*pSection), c.sText) << c.szWhat;
    }
    // The example rule's text exactly: selector, 13 blanks, the body and a line break.
    const auto pSection = MakeSection({{L"", L"P", {{L"color", L" red"}, {L" margin ", L"0"}}}});
    EXPECT_EQ(CDynCSSCodeContentHighLighter::BuildRulesText(*pSection),
              L"P             \r\n{\r\n\tcolor : red;\r\n\tmargin : 0;\r\n}\r\n");
}

TEST(DynCSSPaneText, ANodeThatIsNoSectionIsRefused)
{
    CNodeBindStorage binds;
    CDynCSSCodeContentHighLighter highlighter(&binds);
    EXPECT_EQ(highlighter.GetKind(), 3);
    const auto pRule = InspectorTest::MakeRule({L"", L"p", {}}, 0);
    try
    {
        highlighter.HighLight(pRule, L"onmouseclick");
        ADD_FAILURE() << "no exception";
    }
    catch (const CHighLighterException& e)
    {
        EXPECT_NE(e.GetMessage().find(L"pNewNode->GetNodeType() != CBufferCSSSectionNode"),
                  std::wstring::npos)
            << PaneNarrow(e.GetMessage());
    }
}

} // namespace
