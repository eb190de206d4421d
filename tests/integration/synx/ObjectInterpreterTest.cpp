// The parser component's object interpreter: colours and character references recognised at a
// place of a line, the entity table in the special-character picker's five groups, text encoded
// into entities, and an interpretation through a range of a real document in a view.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/helpers/HtmlText.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Synx/Components/ObjectInterpreter.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace InterpreterTestKit
{

using QM::SyntaxParser::CObjectInterpreter;

CObjectInterpreter& InterpTables()
{
    static CObjectInterpreter s_interpreter(Win::GetProgramFolder() + L"/Data/", {});
    return s_interpreter;
}

std::string InterpUtf8(const std::wstring& s)
{
    return Win::ToUtf8(s);
}

} // namespace InterpreterTestKit

using namespace InterpreterTestKit;

// What one line and a place on it give: found or not, the range, and the value read.
TEST(ObjectInterpreter, ColoursAndReferencesAtAPlaceIncludingBadInput)
{
    struct SCase
    {
        const char* szWhat;
        int nKind;
        const wchar_t* szLine;
        int x;
        bool bFound;
        int nStart;
        int nEnd;
        Win::COLORREF cr;          // colours
        const wchar_t* szEntity;   // references: the entity text
        int nCode;                 // references: the code
    };
    const SCase aCases[] = {
        {"inside #FfA500: the seven characters, either case", 1, L"a { color: #FfA500; }", 14, true, 11, 18,
         Win::RGB(255, 165, 0), nullptr, 0},
        {"on the hash sign itself", 1, L"a { color: #FfA500; }", 11, true, 11, 18, Win::RGB(255, 165, 0), nullptr, 0},
        {"#abc is #aabbcc", 1, L"b { color: #abc }", 13, true, 11, 15, Win::RGB(0xaa, 0xbb, 0xcc), nullptr, 0},
        {"a name in any case", 1, L"c { color: Red }", 12, true, 11, 14, Win::RGB(255, 0, 0), nullptr, 0},
        {"a line with style anywhere gives no colour", 1, L"<p style=\"x\"><font color=\"#ff0000\">", 30, false, 0,
         0, 0, nullptr, 0},
        {"five digits are no colour", 1, L"d { color: #12345 }", 13, false, 0, 0, 0, nullptr, 0},
        {"digits that are not hexadecimal", 1, L"e { color: #ggghhh }", 13, false, 0, 0, 0, nullptr, 0},
        {"a word that names no colour", 1, L"f { width: 10px }", 12, false, 0, 0, 0, nullptr, 0},
        {"an empty line", 1, L"", 0, false, 0, 0, 0, nullptr, 0},
        {"a place far past the line's end", 1, L"#fff", 400, true, 0, 4, Win::RGB(255, 255, 255), nullptr, 0},
        {"a negative place", 1, L"red", -5, true, 0, 3, Win::RGB(255, 0, 0), nullptr, 0},
        {"a lone hash sign", 1, L"#", 0, false, 0, 0, 0, nullptr, 0},
        {"&#169; gives 169 and the name of its entry", 2, L"<p>&#169; 2026</p>", 6, true, 3, 9, 0, L"&copy;", 169},
        {"a name, the place on its ampersand", 2, L"<p>&copy; 2026</p>", 3, true, 3, 9, 0, L"&copy;", 169},
        {"a name, the place on its semicolon", 2, L"<p>&copy; 2026</p>", 8, true, 3, 9, 0, L"&copy;", 169},
        {"&nbsp without a semicolon is nothing", 2, L"a&nbsp b", 3, false, 0, 0, 0, nullptr, 0},
        {"the second of two references", 2, L"a &amp; b &lt; c", 11, true, 10, 14, 0, L"&lt;", 60},
        {"a code no entry has keeps its numeric text", 2, L"&#9999999; x", 3, true, 0, 10, 0, L"&#9999999;",
         9999999},
        {"an unknown name is not a reference", 2, L"&bogus; x", 3, false, 0, 0, 0, nullptr, 0},
        {"an ampersand and a semicolon alone", 2, L"&; &#;", 1, false, 0, 0, 0, nullptr, 0},
        {"plain text", 2, L"plain", 2, false, 0, 0, 0, nullptr, 0},
        {"an empty line", 2, L"", 0, false, 0, 0, 0, nullptr, 0},
        {"a place far past the line's end", 2, L"&amp;", 99, false, 0, 0, 0, nullptr, 0},
    };
    CObjectInterpreter& interpreter = InterpTables();
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        int nStart = -1;
        int nEnd = -1;
        const bool bFound = c.nKind == 1 ? interpreter.InterpretColor(c.szLine, c.x, nStart, nEnd)
                                         : interpreter.InterpretEntity(c.szLine, c.x, nStart, nEnd);
        ASSERT_EQ(bFound, c.bFound) << InterpUtf8(c.szLine);
        if (!bFound)
            continue;
        EXPECT_EQ(nStart, c.nStart);
        EXPECT_EQ(nEnd, c.nEnd);
        if (c.nKind == 1)
        {
            EXPECT_EQ(interpreter.GetColorInfo().crColor, c.cr);
        }
        else
        {
            EXPECT_EQ(InterpUtf8(interpreter.GetFoundEntity()), InterpUtf8(c.szEntity));
            EXPECT_EQ(interpreter.GetCharCode(), c.nCode);
        }
    }

    // A colour no name has is "Custom"; one that several names share gets the first in the table.
    int nStart = 0;
    int nEnd = 0;
    ASSERT_TRUE(interpreter.InterpretColor(L"#123456", 2, nStart, nEnd));
    EXPECT_EQ(interpreter.GetColorName(), L"Custom");
    ASSERT_TRUE(interpreter.InterpretColor(L"#00ffff", 2, nStart, nEnd));
    EXPECT_EQ(interpreter.GetColorName(), L"aqua");
}

// The picker shows group 1 in its main grid and groups 2 to 5 behind its tabs: every entity is
// in exactly one group, group 1 fits the grid's five rows of eight, and each group comes in the
// table's order (by name).
TEST(ObjectInterpreter, GroupCodesPerGroupInTableOrder)
{
    CObjectInterpreter& interpreter = InterpTables();
    const std::vector<std::pair<std::wstring, int>> aList = interpreter.GetCharList();
    ASSERT_EQ(aList.size(), 252u);

    // The expected groups, read back from the data file itself, in name order.
    std::map<std::wstring, std::pair<int, int>> mapByName;
    {
        std::ifstream in(Win::ToUtf8(Win::GetProgramFolder() + L"/Data/htmlspecs.xml"));
        std::stringstream ss;
        ss << in.rdbuf();
        const std::wstring sFile = Win::FromUtf8(ss.str());
        for (std::size_t n = sFile.find(L"<spec>"); n != std::wstring::npos; n = sFile.find(L"<spec>", n + 1))
        {
            const auto field = [&](const std::wstring& sTag)
            {
                const std::size_t a = sFile.find(L"<" + sTag + L">", n) + sTag.size() + 2;
                return sFile.substr(a, sFile.find(L"</" + sTag + L">", a) - a);
            };
            std::wstring sName = field(L"text");
            QM::Base::ReplaceAll(sName, L"&amp;", L"&");
            mapByName[sName] = {std::stoi(field(L"num")), std::stoi(field(L"group"))};
        }
    }
    ASSERT_EQ(mapByName.size(), 252u);

    struct SGroup
    {
        int nGroup;
        const wchar_t* szSample; // an entity the group must hold
        std::size_t nMin;
        std::size_t nMax;
    };
    const SGroup aGroups[] = {{1, L"copy", 30, 40},  {2, L"curren", 10, 40}, {3, L"sum", 30, 100},
                              {4, L"alpha", 48, 60}, {5, L"eacute", 40, 120}};
    std::size_t nTotal = 0;
    std::set<int> aSeen;
    for (const SGroup& g : aGroups)
    {
        SCOPED_TRACE(g.nGroup);
        std::vector<int> aExpected;
        for (const auto& [sName, codeGroup] : mapByName)
            if (codeGroup.second == g.nGroup)
                aExpected.push_back(codeGroup.first);
        const std::vector<int> aCodes = interpreter.GetGroupCodes(g.nGroup);
        EXPECT_EQ(aCodes, aExpected);
        EXPECT_GE(aCodes.size(), g.nMin);
        EXPECT_LE(aCodes.size(), g.nMax);
        EXPECT_NE(std::find(aCodes.begin(), aCodes.end(), mapByName[g.szSample].first), aCodes.end());
        nTotal += aCodes.size();
        aSeen.insert(aCodes.begin(), aCodes.end());
    }
    EXPECT_EQ(nTotal, 252u);
    EXPECT_EQ(aSeen.size(), 252u);
    EXPECT_TRUE(interpreter.GetGroupCodes(0).empty());
    EXPECT_TRUE(interpreter.GetGroupCodes(6).empty());
    EXPECT_TRUE(interpreter.GetGroupCodes(-1).empty());

    EXPECT_EQ(interpreter.GetEntityText(169), L"&copy;");
    EXPECT_EQ(interpreter.GetEntityText(0x1F600), L"");
    EXPECT_EQ(interpreter.GetEntityText(-1), L"");
}

TEST(ObjectInterpreter, EncodeTextWritesEveryCharacterThatHasAnEntryOnce)
{
    CObjectInterpreter& interpreter = InterpTables();
    const std::pair<const wchar_t*, const wchar_t*> aCases[] = {
        {L"a & b", L"a &amp; b"},
        {L"<p>", L"&lt;p&gt;"},
        {L"caf\u00e9", L"caf&eacute;"},
        // An ampersand written for an entity put in is never encoded a second time.
        {L"\u00c6 & \u00e9 < \u00a9", L"&AElig; &amp; &eacute; &lt; &copy;"},
        {L"&amp;", L"&amp;amp;"},
        {L"plain", L"plain"},
        {L"", L""},
        {L"\u4e2d", L"\u4e2d"},
    };
    for (const auto& [szIn, szOut] : aCases)
        EXPECT_EQ(InterpUtf8(interpreter.EncodeText(szIn)), InterpUtf8(szOut)) << InterpUtf8(szIn);
}

// Through the parser component, as the pickers and tool tips reach it: a range of the text of a
// real page in a view, its start the place.
class ObjectInterpreterInView : public DocTest::CDocFixture
{
};

TEST_F(ObjectInterpreterInView, InterpretThroughARangeOfARealPage)
{
    std::ifstream in(QM_STATE_DATA "/underscore-excerpt.html");
    std::stringstream ss;
    ss << in.rdbuf();
    CQuillmereDoc* pHost = Open(L"underscore.html", ss.str());
    ASSERT_NE(pHost, nullptr);
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        DocTest::Host().GetComponent(L"IParserComponent"));
    ASSERT_NE(pParser, nullptr);
    QM::SyntaxParser::IObjectInterpreter* pInterpreter = pParser->GetInterpreter();
    ASSERT_NE(pInterpreter, nullptr);
    QM::Editor::IViewEdit* pEdit = DocTest::ViewOf(pHost)->GetViewEdit();
    const auto range = [&](int x1, int y1, int x2, int y2)
    {
        QM::Editor::CTextIterator a = pEdit->GetDocBuffer()->Begin();
        QM::Editor::CTextIterator b = a;
        a.SetPos(x1, y1);
        b.SetPos(x2, y2);
        return QM::Editor::SDocRange(a, b);
    };

    // "      background: #f4f4f4 url(...)" on line 15: the range's start decides, not its end.
    ASSERT_TRUE(pInterpreter->Interpret(range(21, 14, 3, 30), 1));
    ASSERT_NE(pInterpreter->GetFoundRange(), nullptr);
    EXPECT_EQ(pInterpreter->GetFoundRange()->nStartX, 18);
    EXPECT_EQ(pInterpreter->GetFoundRange()->nEndX, 25);
    EXPECT_EQ(pInterpreter->GetFoundRange()->nStartY, 14);
    EXPECT_EQ(pInterpreter->GetFoundRange()->nEndY, 14);
    EXPECT_EQ(pInterpreter->GetColorInfo().crColor, Win::RGB(0xf4, 0xf4, 0xf4));

    // "        <li>&raquo; <a href=..." on line 140.
    ASSERT_TRUE(pInterpreter->Interpret(range(14, 139, 14, 139), 2));
    EXPECT_EQ(pInterpreter->GetFoundEntity(), L"&raquo;");
    EXPECT_EQ(pInterpreter->GetCharCode(), 187);
    EXPECT_EQ(pInterpreter->GetFoundRange()->nStartX, 12);
    EXPECT_EQ(pInterpreter->GetFoundRange()->nEndX, 19);

    // Nothing there, an unknown kind: not found, and no range is left over from before.
    EXPECT_FALSE(pInterpreter->Interpret(range(0, 0, 0, 0), 2));
    EXPECT_EQ(pInterpreter->GetFoundRange(), nullptr);
    EXPECT_FALSE(pInterpreter->Interpret(range(21, 14, 21, 14), 3));
    EXPECT_EQ(pInterpreter->GetFoundRange(), nullptr);
}
