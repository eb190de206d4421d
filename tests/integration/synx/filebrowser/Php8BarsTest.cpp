// PHP 8 declarations in the running program's "File" and "Class View" bars: a page with an
// enumeration (backed, with cases, a constant and a method), a trait used with a conflict rule, a
// class whose method returns an anonymous class, and a function declared in another's body,
// opened in a real view; then a case typed into the enumeration and a function into a body.
#include "tests/integration/synx/filebrowser/FileBrowserTestSupport.h"

#include "Synx/Components/ClassView/BarTreeCtrl.h"

#include <gtest/gtest.h>

namespace
{

using namespace FileBrowserTest;
using QM::SyntaxParser::CBarTreeCtrl;
using VS = std::vector<std::wstring>;

const char* const kPage = "<?php\n"                                     // 0
                          "enum Suit: string implements HasColor\n"     // 1
                          "{\n"                                         // 2
                          "    case Hearts = 'H';\n"                    // 3
                          "    case Spades = 'S';\n"                    // 4
                          "    const Wild = self::Spades;\n"            // 5
                          "\n"                                          // 6
                          "    public function color(): string\n"       // 7
                          "    {\n"                                     // 8
                          "        return 'Red';\n"                     // 9
                          "    }\n"                                     // 10
                          "}\n"                                         // 11
                          "trait Greets\n"                              // 12
                          "{\n"                                         // 13
                          "    public function hello() {}\n"            // 14
                          "}\n"                                         // 15
                          "readonly class Shop\n"                       // 16
                          "{\n"                                         // 17
                          "    use Greets { hello as protected greet; }\n" // 18
                          "\n"                                          // 19
                          "    public function list(): object\n"        // 20
                          "    {\n"                                     // 21
                          "        return new class {\n"                // 22
                          "            public function hidden() {}\n"   // 23
                          "        };\n"                                // 24
                          "    }\n"                                     // 25
                          "}\n"                                         // 26
                          "function export_wp()\n"                      // 27
                          "{\n"                                         // 28
                          "    function wxr_cdata($str)\n"              // 29
                          "    {\n"                                     // 30
                          "        return $str;\n"                      // 31
                          "    }\n"                                     // 32
                          "}\n";                                        // 33

CBarTreeCtrl& ClassView()
{
    CBarTreeCtrl* pBar = Parser().GetClassView();
    EXPECT_NE(pBar, nullptr);
    return *pBar;
}

// The class view's rows, each made (a closed row makes its rows when it first opens), one line a
// row indented two blanks a level.
void ClassViewRows(CBarTreeCtrl::HTREEITEM hFirst, int nDepth, VS& aLines)
{
    for (CBarTreeCtrl::HTREEITEM h = hFirst; h; h = h->next_sibling)
    {
        if (!h->data.bFilled)
        {
            const CBarTreeCtrl::TModel::iterator it(h);
            const bool bOpen = ClassView().Control().IsExpanded(it);
            ClassView().Control().Expand(it, 2);
            if (!bOpen)
                ClassView().Control().Expand(it, 1);
        }
        aLines.push_back(std::wstring(std::size_t(nDepth) * 2, L' ') + h->data.sText);
        ClassViewRows(h->first_child, nDepth + 1, aLines);
    }
}

VS ClassViewRows()
{
    VS aLines;
    ClassViewRows(ClassView().Model().begin().node, 0, aLines);
    return aLines;
}

// The lines of one heading of the File bar's outline ("PHP"), without the heading.
VS Section(const VS& aOutline, const std::wstring& sHeading)
{
    VS aOut;
    bool bIn = false;
    for (const std::wstring& s : aOutline)
    {
        if (!s.empty() && s[0] != L' ')
            bIn = s == sHeading;
        else if (bIn)
            aOut.push_back(s.substr(2));
    }
    return aOut;
}

class Php8Bars : public CFileBrowserFixture
{
protected:
    void SetUp() override
    {
        CFileBrowserFixture::SetUp();
        if (!ClassView().IsWindow())
        {
            ASSERT_TRUE(m_holder.Create(nullptr, 0, Win::RECT{0, 0, 300, 500}, Win::WS_OVERLAPPEDWINDOW));
            m_holder.ShowWindow(Win::SW_SHOW);
            ASSERT_TRUE(ClassView().Create(&m_holder));
            ClassView().Move(0, 0, 300, 500);
        }
    }

    Win::CWnd m_holder;
};

TEST_F(Php8Bars, EnumsTraitsInnerFunctionsShowAndAnonymousClassesDoNot)
{
    QM::SDK::IDocument* pPage = OpenParsed(Write(L"php8/cards.php", kPage));
    ASSERT_NE(pPage, nullptr);
    const VS aPhp = {L"Variables",
                     L"Functions",
                     L"  export_wp",
                     L"  wxr_cdata",
                     L"    str",
                     L"Classes",
                     L"  Greets",
                     L"    hello",
                     L"  Shop",
                     L"    list",
                     L"  Suit",
                     L"    Hearts",
                     L"    Spades",
                     L"    Wild",
                     L"    color",
                     L"Interfaces",
                     L"Includes",
                     L"Constants"};
    EXPECT_EQ(Section(Outline(), L"PHP"), aPhp);
    // The code model takes the document's members in after its wait.
    const VS aRows = {L"Variables", L"Functions",  L"  export_wp", L"  wxr_cdata", L"    str",   L"Classes",
                      L"  Greets",  L"    hello",  L"  Shop",      L"    list",    L"  Suit",    L"    Hearts",
                      L"    Spades", L"    Wild",  L"    color",   L"Interfaces"};
    EXPECT_TRUE(PumpUntil([&] { return ClassViewRows() == aRows; }, 10000)) << testing::PrintToString(ClassViewRows());

    // Typed after the opening: a case into the enumeration, a function into a method's body.
    Type(pPage, 0, 5, L"    case Clubs = 'C';\n");
    Type(pPage, 0, 23, L"        function shop_helper() {}\n");
    VS aTyped = aPhp;
    aTyped.insert(std::find(aTyped.begin(), aTyped.end(), L"  wxr_cdata"), L"  shop_helper");
    aTyped.insert(std::find(aTyped.begin(), aTyped.end(), L"    Hearts"), L"    Clubs");
    EXPECT_EQ(Section(Outline(), L"PHP"), aTyped);
    VS aTypedRows = aRows;
    aTypedRows.insert(std::find(aTypedRows.begin(), aTypedRows.end(), L"  wxr_cdata"), L"  shop_helper");
    aTypedRows.insert(std::find(aTypedRows.begin(), aTypedRows.end(), L"    Hearts"), L"    Clubs");
    EXPECT_TRUE(PumpUntil([&] { return ClassViewRows() == aTypedRows; }, 10000))
        << testing::PrintToString(ClassViewRows());
}

} // namespace
