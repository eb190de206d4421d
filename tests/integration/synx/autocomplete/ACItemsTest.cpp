// The completion entries of the running program's item factory, applied in a real offscreen
// view: what each writes around the caret ("|" marks it before and after), the factory's choice
// of entry and icon by region with its errors, the paths the file entries write.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IACItem.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SyntaxParser/IACItemFactory.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Synx/Components/AutoComplete/XmlHtml/XmlACItem.h"
#include "Synx/Components/SynxDocument/StringAreasKeeper.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace QM::SyntaxParser;
using TItem = std::shared_ptr<QM::Editor::IACItem>;

namespace
{

class ACItemsTest : public DocTest::CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        auto pParser = std::dynamic_pointer_cast<IParserComponent>(DocTest::Host().GetComponent(L"IParserComponent"));
        ASSERT_NE(pParser, nullptr) << "the program runs without its parser library";
        m_pFactory = pParser->GetACItemFactory();
        ASSERT_NE(m_pFactory, nullptr);
        m_pRegions = pParser->GetDefRegions();
    }

    // The text with "|" at the caret: set, the entry applied, read back the same way.
    std::wstring Apply(CQuillmereDoc* pHost, const std::wstring& sBefore, const TItem& pItem)
    {
        const std::size_t nCaret = sBefore.find(L'|');
        std::wstring sText = sBefore;
        sText.erase(nCaret, 1);
        pHost->GetController()->SetText(sText);
        const std::wstring sHead = sText.substr(0, nCaret);
        const int y = int(std::count(sHead.begin(), sHead.end(), L'\n'));
        const int x = int(nCaret - (sHead.rfind(L'\n') == std::wstring::npos ? 0 : sHead.rfind(L'\n') + 1));
        DocTest::PutCaret(pHost, x, y);
        pItem->Apply();
        std::wstring sAfter = DocTest::TextOf(pHost);
        const QM::Base::CTextPoint caret = DocTest::CaretOf(pHost);
        std::size_t nAt = 0;
        for (int i = 0; i < caret.y; ++i)
            nAt = sAfter.find(L'\n', nAt) + 1;
        sAfter.insert(nAt + std::size_t(caret.x), L"|");
        return sAfter;
    }

    IACItemFactory* m_pFactory = nullptr;
    CDefRegions* m_pRegions = nullptr;
};

std::wstring WorkErrorOf(const std::function<void()>& fn)
{
    try
    {
        fn();
    }
    catch (const QM::Base::CWorkError& e)
    {
        return e.GetMessage() + L" " + std::to_wstring(e.GetLine());
    }
    return L"(no error)";
}

} // namespace

TEST_F(ACItemsTest, EveryEntryWritesItselfAroundTheCaret)
{
    CDefRegions& r = *m_pRegions;
    IACItemFactory& f = *m_pFactory;
    ISynRegion* pPhpFunction = r.m_pPhp->m_pFunction->m_pName;
    ISynRegion* pPhpVar = r.m_pPhp->m_pVar->m_pName;
    ISynRegion* pTag = r.m_pXml->m_pElement->m_pName;
    ISynRegion* pAttr = r.m_pXml->m_pElement->m_pAttrName;
    ISynRegion* pSelector = r.m_pCss->m_pSelector->m_a[2];
    ISynRegion* pClassName = r.m_pCss->m_pSelector->m_a[5];
    struct SCase
    {
        const wchar_t* szBefore;
        std::function<TItem()> make;
        const wchar_t* szAfter;
    };
    const SCase aCases[] = {
        // PHP
        {L"echo str|;", [&] { return f.CreatePhpItem(pPhpFunction, L"strlen"); }, L"echo strlen(|);"},
        {L"echo str|(1);", [&] { return f.CreatePhpItem(pPhpFunction, L"strlen"); }, L"echo strlen(|1);"},
        {L"echo st|r(1);", [&] { return f.CreatePhpItem(pPhpFunction, L"strlen"); }, L"echo strlen(|1);"},
        {L"$th|", [&] { return f.CreatePhpItem(pPhpVar, L"this"); }, L"$this->|"},
        {L"x = co|;", [&] { return f.CreatePhpItem(pPhpVar, L"$count"); }, L"x = $count|;"},
        {L"x = $co|;", [&] { return f.CreatePhpItem(pPhpVar, L"count"); }, L"x = $count|;"},
        {L" * @pa|", [&] { return f.CreatePhpItem(r.m_pPhp->m_pComment->m_pDocContent, L"param"); }, L" * @param|"},
        {L" * pa|", [&] { return f.CreatePhpItem(r.m_pPhp->m_pComment->m_pDocContent, L"param"); }, L" * @param|"},
        {L"new Fo|o;", [&] { return f.CreatePhpItem(r.m_pPhp->m_pClass->m_pName, L"Foobar"); }, L"new Foobar|;"},
        {L"a = tr|", [&] { return f.CreatePhpPlainItem(r.m_pPhp->m_pBase->m_pKeyword, L"true"); }, L"a = true|"},
        {L"x|", [&] { return f.CreateItem(L"xyz", nullptr); }, L"xyz|"},
        // JavaScript
        {L"al|", [&] { return f.CreateJSItem(r.m_pJs->m_pFunction->m_pCall, L"alert"); }, L"alert(|)"},
        {L"al|(1)", [&] { return f.CreateJSItem(r.m_pJs->m_pFunction->m_pCall, L"alert"); }, L"alert(|1)"},
        {L"doc|.x", [&] { return f.CreateJSItem(r.m_pJs->m_pVar->m_pName, L"document"); }, L"document|.x"},
        // Markup
        {L"<d|", [&] { return f.CreateMarkupItem(pTag, L"div", nullptr, false); }, L"<div|"},
        {L"<d|iv>", [&] { return f.CreateMarkupItem(pTag, L"dl", nullptr, false); }, L"<dl|>"},
        {L"< |", [&] { return f.CreateMarkupItem(pTag, L"p", nullptr, false); }, L"<p|"},
        {L"x d|", [&] { return f.CreateMarkupItem(pTag, L"div", nullptr, false); }, L"x <div>|"},
        {L"<b|", [&] { return f.CreateMarkupItem(pTag, L"br", nullptr, true); }, L"<br |/>"},
        {L"b|", [&] { return f.CreateMarkupItem(pTag, L"br", nullptr, true); }, L"<br |/>"},
        {L"</d|", [&] { return f.CreateMarkupItem(r.m_pXml->m_pTag->m_pName, L"/div", nullptr, false); },
         L"</div>|"},
        {L"</d|>", [&] { return f.CreateMarkupItem(r.m_pXml->m_pTag->m_pName, L"/div", nullptr, false); },
         L"</div>|"},
        {L"text d|", [&] { return f.CreateMarkupItem(r.m_pXml->m_pTag->m_pName, L"/div", nullptr, false); },
         L"text </div>|"},
        {L"<a hr| >", [&] { return f.CreateMarkupItem(pAttr, L"href", nullptr, false); }, L"<a href=\"|\" >"},
        {L"<a hr|=\"x\">", [&] { return f.CreateMarkupItem(pAttr, L"href", nullptr, false); }, L"<a href|=\"x\">"},
        {L"<a target=\"_s|elf\">",
         [&] { return f.CreateMarkupItem(r.m_pXml->m_pElement->m_pAttribute->m_pValue, L"_blank", nullptr, false); },
         L"<a target=\"_blank\"|>"},
        {L"&am|", [&] { return f.CreateEntityItem(L"amp", 38); }, L"&amp;|"},
        {L"&am|; x", [&] { return f.CreateEntityItem(L"amp", 38); }, L"&amp|; x"},
        {L"fo|o bar", [&] { return f.CreateMarkupItem(nullptr, L"baz", nullptr, false); }, L"baz| bar"},
        // CSS
        {L"co|", [&] { return f.CreateCSSItem(r.m_pCss->m_pBody->m_pParamName, L"color"); }, L"color: |"},
        {L"co| red", [&] { return f.CreateCSSItem(r.m_pCss->m_pBody->m_pParamName, L"color"); }, L"color:| red"},
        {L"co|  : red", [&] { return f.CreateCSSItem(r.m_pCss->m_pBody->m_pParamName, L"color"); },
         L"color|  : red"},
        {L"border-to|", [&] { return f.CreateCSSItem(r.m_pCss->m_pBody->m_pParamName, L"border-top"); },
         L"border-top: |"},
        {L"color:|", [&] { return f.CreateCSSValueItem(L"red", L"color"); }, L"color: red;|"},
        {L"color: r| ;", [&] { return f.CreateCSSValueItem(L"red", L"color"); }, L"color: red| ;"},
        {L"color: red !imp|", [&] { return f.CreateCSSValueItem(L"!important", L"color"); },
         L"color: red !important;|"},
        {L"bo|", [&] { return f.CreateCSSItem(pSelector, L"body"); }, L"body|"},
        {L"a:ho|", [&] { return f.CreateCSSItem(r.m_pCss->m_pSelector->m_a[6], L"hover"); }, L"a:hover|"},
        // SCSS and LESS
        {L" .fo|", [&] { return f.CreateSCSSItem(pClassName, L".foo"); }, L" .foo|"},
        {L" fo|", [&] { return f.CreateSCSSItem(pClassName, L".foo"); }, L" .foo|"},
        {L"fo|", [&] { return f.CreateSCSSItem(pClassName, L".foo"); }, L".foo|"},
        {L"@me|", [&] { return f.CreateSCSSItem(r.m_pCss->m_pSelector->m_a[0], L"@media"); }, L"@media|"},
        {L"me|", [&] { return f.CreateSCSSItem(r.m_pCss->m_pSelector->m_a[0], L"@media"); }, L"@media|"},
        {L"a: @co|", [&] { return f.CreateLESSItem(r.m_pCss->m_pLess->m_pVariable, L"@color"); }, L"a: @color|"},
        {L"a: co|", [&] { return f.CreateLESSItem(r.m_pCss->m_pLess->m_pVariable, L"@color"); }, L"a: @color|"},
        {L" .mi|", [&] { return f.CreateLESSItem(pClassName, L".mixin"); }, L" .mixin|"},
        {L" mi|", [&] { return f.CreateLESSItem(pClassName, L".mixin"); }, L" .mixin|"},
        // Names inside a path
        {L"url('img/x|yz.gif')", [&] { return f.CreateFileSystemItem(L"b.png", false); }, L"url('img/b.png|')"},
        {L"'i|m/a.png'", [&] { return f.CreateFileSystemItem(L"img", true); }, L"'img|/a.png'"},
        {L"'a/i|m/b/c.png'", [&] { return f.CreateFileSystemItem(L"lib", true); }, L"'a/lib|/b/c.png'"},
    };
    CQuillmereDoc* pHost = Open(L"items.txt", "");
    ASSERT_NE(pHost, nullptr);
    for (const SCase& c : aCases)
        EXPECT_EQ(Apply(pHost, c.szBefore, c.make()), c.szAfter) << Win::ToUtf8(c.szBefore);
}

TEST_F(ACItemsTest, ABlockSelectionTakesNoWord)
{
    CQuillmereDoc* pHost = Open(L"block.txt", "");
    ASSERT_NE(pHost, nullptr);
    pHost->GetController()->SetText(L"abc\nabc");
    QM::Editor::IViewEdit* pEdit = DocTest::ViewOf(pHost)->GetViewEdit();
    QM::Editor::CTextIterator from = pEdit->GetDocBuffer()->Begin();
    QM::Editor::CTextIterator to = from;
    to.SetPos(2, 1);
    QM::Editor::SViewRange block(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(from, to));
    block.m_bBlock = true;
    pEdit->GetTextProcessor()->GetSelection()->SetSel(block, true);
    m_pFactory->CreatePhpItem(m_pRegions->m_pPhp->m_pFunction->m_pName, L"strlen")->Apply();
    m_pFactory->CreateCSSValueItem(L"red", L"color")->Apply();
    EXPECT_EQ(DocTest::TextOf(pHost), L"abc\nabc");
}

TEST_F(ACItemsTest, AQuotedArrayKeyIsReplacedWholeWithItsQuotes)
{
    CQuillmereDoc* pHost = Open(L"keys.php", "<?php $a['ke'];\n");
    ASSERT_NE(pHost, nullptr);
    auto pParser = std::dynamic_pointer_cast<IParserComponent>(DocTest::Host().GetComponent(L"IParserComponent"));
    auto pStrings = std::dynamic_pointer_cast<IStringAreasKeeper>(
        pParser->GetSynxDocManager()->GetDocument(pHost)->GetComponent(L"CPhpStringAreasKeeper"));
    ASSERT_NE(pStrings, nullptr);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return pStrings->IsInString({12, 0}); }));
    DocTest::PutCaret(pHost, 12, 0);
    TItem pKey = m_pFactory->CreatePhpArrayItem(nullptr, L"'key'");
    EXPECT_EQ(pKey->GetKeyText(), L"key");
    pKey->Apply();
    EXPECT_EQ(DocTest::TextOf(pHost), L"<?php $a['key'];\n");
    EXPECT_EQ(DocTest::CaretOf(pHost), QM::Base::CTextPoint(14, 0));
    // Outside a string the word is replaced.
    pHost->GetController()->SetText(L"<?php $a[ke];\n");
    ASSERT_TRUE(DocTest::PumpUntil([&] { return !pStrings->IsInString({11, 0}); }));
    DocTest::PutCaret(pHost, 11, 0);
    pKey->Apply();
    EXPECT_EQ(DocTest::TextOf(pHost), L"<?php $a['key'];\n");
}

TEST_F(ACItemsTest, TheFactoryPicksTheEntryAndItsIconByRegion)
{
    CDefRegions& r = *m_pRegions;
    IACItemFactory& f = *m_pFactory;
    const auto icon = [](ISynRegion* p) { return p->GetIcon(); };
    struct SCase
    {
        const char* szWhat;
        std::function<TItem()> make;
        const wchar_t* szLanguage;
        const wchar_t* szType;
        Win::HICON hIcon;
        int nWeight = 0;
    };
    Win::HICON hGiven = r.m_pXml->m_pSpecialSymbol->GetIcon();
    const SCase aCases[] = {
        {"PHP variable of the variable group", [&] { return f.CreatePhpItem(r.m_pPhp->m_pVar->m_pName, L"$a"); },
         L"PHP", L"Var", icon(r.m_pPhp->m_pGlobal->m_pVarName)},
        {"PHP function of the global group", [&] { return f.CreatePhpItem(r.m_pPhp->m_pGlobal->m_pFuncName, L"f"); },
         L"PHP", L"Function", icon(r.m_pPhp->m_pGlobal->m_pFuncName)},
        {"PHP function of the function group", [&] { return f.CreatePhpItem(r.m_pPhp->m_pFunction->m_pName, L"f"); },
         L"PHP", L"Function", icon(r.m_pPhp->m_pGlobal->m_pFuncName)},
        {"PHP class", [&] { return f.CreatePhpItem(r.m_pPhp->m_pClass->m_pName, L"C"); }, L"PHP", L"Class",
         icon(r.m_pPhp->m_pClass->m_pName)},
        {"PHP word", [&] { return f.CreatePhpItem(r.m_pPhp->m_pBase->m_pWord, L"w"); }, L"PHP", L"Interface",
         icon(r.m_pPhp->m_pBase->m_pKeyword)},
        {"PHPDoc command", [&] { return f.CreatePhpItem(r.m_pPhp->m_pComment->m_pDocContent, L"param"); }, L"PHP",
         L"", icon(r.m_pPhp->m_pBase->m_pKeyword)},
        {"plain PHP class name", [&] { return f.CreatePhpPlainItem(r.m_pPhp->m_pClass->m_pName, L"C"); }, L"PHP", L"",
         icon(r.m_pPhp->m_pClass->m_pName)},
        {"array key", [&] { return f.CreatePhpArrayItem(nullptr, L"'k'"); }, L"PHP", L"Array",
         icon(r.m_pPhp->m_pGlobal->m_pVarName)},
        {"JS function name 2", [&] { return f.CreateJSItem(r.m_pJs->m_pFunction->m_pName2, L"f"); }, L"JS",
         L"Function", icon(r.m_pJs->m_pFunction->m_pName)},
        {"JS keyword", [&] { return f.CreateJSItem(r.m_pJs->m_pBase->m_a[1], L"var"); }, L"JS", L"Var",
         icon(r.m_pJs->m_pBase->m_a[1])},
        {"tag", [&] { return f.CreateMarkupItem(r.m_pXml->m_pElement->m_pName, L"p", nullptr, false); }, L"XML",
         L"Tag", icon(r.m_pXml->m_pElement->m_pName)},
        {"attribute, no icon given",
         [&] { return f.CreateMarkupItem(r.m_pXml->m_pElement->m_pAttrName, L"id", nullptr, false); }, L"XML",
         L"Attribute", icon(r.m_pXml->m_pElement->m_pAttrName)},
        {"attribute with an icon", [&] { return f.CreateMarkupItem(r.m_pXml->m_pElement->m_pAttrName, L"id", hGiven, false); },
         L"XML", L"Attribute", hGiven},
        {"closing tag", [&] { return f.CreateMarkupItem(r.m_pXml->m_pTag->m_pName, L"/p", nullptr, false); }, L"XML",
         L"CloseTag", icon(r.m_pXml->m_pTag->m_pName), 10},
        {"plain markup word", [&] { return f.CreateMarkupItem(nullptr, L"w", hGiven, false); }, L"XML", L"", hGiven},
        {"entity", [&] { return f.CreateEntityItem(L"amp", 38); }, L"XML", L"", icon(r.m_pXml->m_pSpecialSymbol)},
        {"CSS property", [&] { return f.CreateCSSItem(r.m_pCss->m_pBody->m_pParamName, L"color"); }, L"CSS",
         L"Attribute", icon(r.m_pCss->m_pBody->m_pParamName)},
        {"CSS pseudo-class", [&] { return f.CreateCSSItem(r.m_pCss->m_pSelector->m_a[6], L"hover"); }, L"CSS", L"",
         icon(r.m_pCss->m_pSelector->m_a[6])},
        {"CSS value", [&] { return f.CreateCSSValueItem(L"red", L"color"); }, L"CSS", L"Value",
         icon(r.m_pCss->m_pBody->m_pParamValue)},
        {"SCSS mixin through LESS", [&] { return f.CreateLESSItem(r.m_pCss->m_pScss->m_pMixin, L"m"); }, L"SCSS",
         L"Selector", icon(r.m_pCss->m_pScss->m_pMixin)},
        {"SCSS element id", [&] { return f.CreateSCSSItem(r.m_pCss->m_pSelector->m_a[4], L"#i"); }, L"SCSS",
         L"Selector", icon(r.m_pCss->m_pSelector->m_a[5])},
        {"SCSS at-rule", [&] { return f.CreateSCSSItem(r.m_pCss->m_pSelector->m_a[0], L"@media"); }, L"SCSS",
         L"Atrule", icon(r.m_pCss->m_pSelector->m_a[0])},
        {"LESS variable", [&] { return f.CreateLESSItem(r.m_pCss->m_pLess->m_pVariable, L"@v"); }, L"LESS",
         L"Variable", icon(r.m_pCss->m_pScss->m_pVariable)},
        {"LESS variable through SCSS", [&] { return f.CreateSCSSItem(r.m_pCss->m_pLess->m_pVariable, L"@v"); },
         L"LESS", L"Variable", icon(r.m_pCss->m_pSelector->m_a[0])},
        {"LESS class", [&] { return f.CreateLESSItem(r.m_pCss->m_pSelector->m_a[5], L".c"); }, L"LESS", L"Selector",
         icon(r.m_pCss->m_pSelector->m_a[5])},
        {"a region SCSS does not know", [&] { return f.CreateSCSSItem(r.m_pPhp->m_pClass->m_pName, L"x"); }, L"PHP",
         L"", icon(r.m_pPhp->m_pClass->m_pName)},
        {"colour pick", [&] { return f.CreateColorPickItem(L"Pick color...", L""); }, L"", L"", nullptr, 10},
        {"file browse", [&] { return f.CreateFileBrowseItem(L"Browse...", L""); }, L"", L"", nullptr, 10},
        {"CSS file browse", [&] { return f.CreateCSSFileBrowseItem(L"Browse...", L""); }, L"", L"", nullptr, 10},
        {"folder", [&] { return f.CreateFileSystemItem(L"img", true); }, L"", L"", nullptr},
        {"file", [&] { return f.CreateFileSystemItem(L"a.png", false); }, L"", L"", nullptr},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        TItem pItem = c.make();
        ASSERT_NE(pItem, nullptr);
        EXPECT_EQ(pItem->GetTypeText(), c.szLanguage);
        EXPECT_EQ(pItem->GetTypeText2(), c.szType);
        if (c.hIcon)
        {
            EXPECT_EQ(pItem->GetImage(), c.hIcon);
        }
        else
        {
            EXPECT_NE(pItem->GetImage(), nullptr) << "the action entries have icons of their own";
        }
        EXPECT_EQ(pItem->GetSortPriority(), c.nWeight);
    }
    // The four action icons differ, and entities draw in a font of their own.
    auto pFolder = f.CreateFileSystemItem(L"img", true);
    auto pFile = f.CreateFileSystemItem(L"a.png", false);
    auto pPick = f.CreateColorPickItem(L"p", L"");
    auto pBrowse = f.CreateFileBrowseItem(L"b", L"");
    EXPECT_NE(pFolder->GetImage(), pFile->GetImage());
    EXPECT_NE(pPick->GetImage(), pBrowse->GetImage());
    EXPECT_TRUE(pPick->IsAlwaysShown());
    EXPECT_FALSE(pFolder->IsEqual(pFolder));
    auto pEntity = f.CreateEntityItem(L"amp", 38);
    EXPECT_EQ(pEntity->GetText(), L"amp   &");
    EXPECT_NE(pEntity->GetItemFont(), nullptr);
    EXPECT_EQ(f.CreateEntityItem(L"x", 0)->GetText(), L"x");
    EXPECT_EQ(f.CreateEntityItem(L"x", 0)->GetItemFont(), nullptr);

    // Keys: a variable sorts with its "$", a closing tag by its name, quotes leave array keys.
    EXPECT_EQ(f.CreatePhpItem(r.m_pPhp->m_pVar->m_pName, L"$Abc")->GetText(), L"Abc");
    EXPECT_EQ(f.CreatePhpItem(r.m_pPhp->m_pVar->m_pName, L"$Abc")->GetKeyText(), L"$abc");
    EXPECT_EQ(f.CreateMarkupItem(r.m_pXml->m_pTag->m_pName, L"/DIV", nullptr, false)->GetKeyText(), L"div");
    EXPECT_EQ(f.CreatePhpArrayItem(nullptr, L"\"")->GetKeyText(), L"\"");
    EXPECT_EQ(f.CreatePhpArrayItem(nullptr, L"\"\"")->GetKeyText(), L"");
    EXPECT_EQ(f.CreateSCSSItem(r.m_pCss->m_pSelector->m_a[5], L".Foo")->GetKeyText(), L"Foo");
    EXPECT_EQ(f.CreateCSSValueItem(L"!important", L"color")->GetKeyText(), L"important");
    // Same text and icon: one entry for the manager; another icon: two.
    EXPECT_TRUE(f.CreateItem(L"a", hGiven)->IsEqual(f.CreateItem(L"a", hGiven)));
    EXPECT_FALSE(f.CreateItem(L"a", hGiven)->IsEqual(f.CreateItem(L"a", nullptr)));

    struct SError
    {
        std::function<void()> fn;
        int nLine;
    };
    const SError aErrors[] = {
        {[&] { f.CreatePhpItem(r.m_pJs->m_pVar->m_pName, L"x"); }, 59},
        {[&] { f.CreateJSItem(r.m_pPhp->m_pVar->m_pName, L"x"); }, 73},
        {[&] { f.CreatePhpPlainItem(r.m_pPhp->m_pBase->m_pWord, L"x"); }, 94},
        {[&] { f.CreateMarkupItem(r.m_pXml->m_pText, L"x", nullptr, false); }, 125},
        {[&] { f.CreateCSSItem(r.m_pCss->m_pSelector->m_a[3], L"x"); }, 142},
    };
    for (const SError& e : aErrors)
        EXPECT_EQ(WorkErrorOf(e.fn), L"Internal exception: Could not create AC Item " + std::to_wstring(e.nLine));
}

TEST(ACRelativePath, APathIsWrittenRelativeToTheDocumentsFolderComponentByComponent)
{
    struct SCase
    {
        const wchar_t* szTarget;
        const wchar_t* szResult;
    };
    const SCase aCases[] = {
        {L"/srv/site/css/x.png", L"x.png"},
        {L"/srv/site/css/img/x.png", L"img/x.png"},
        {L"/srv/site/img/x.png", L"../img/x.png"},
        {L"/srv/other/x.png", L"../../other/x.png"},
        // Components, not characters; letter case counts.
        {L"/srv/site/cssx/x.png", L"../cssx/x.png"},
        {L"/srv/Site/css/x.png", L"../../Site/css/x.png"},
        // Sharing only the root: the path as it is.
        {L"/home/x.png", L"/home/x.png"},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(MakeRelativePath(L"/srv/site/css/page.css", c.szTarget), c.szResult) << Win::ToUtf8(c.szTarget);
    EXPECT_EQ(EncodePathForMarkup(L"a b/it's (1)\"%.png"), L"a%20b/it%27s%20%281%29%22%25.png");
}

TEST_F(ACItemsTest, AChosenFileIsWrittenRelativeAndEncodedIntoTheValueOrUrl)
{
    CQuillmereDoc* pHost = Open(L"page.html", "");
    ASSERT_NE(pHost, nullptr);
    const std::wstring sChosen = File(L"img/my (1) 'x'.png");
    struct SCase
    {
        const wchar_t* szBefore;
        std::function<TItem()> make;
        const wchar_t* szAfter;
    };
    const SCase aCases[] = {
        {L"<img src=\"|\">", [&] { return m_pFactory->CreateFileBrowseItem(L"Browse...", L""); },
         L"<img src=\"img/my%20%281%29%20%27x%27.png|\">"},
        {L"background: |", [&] { return m_pFactory->CreateCSSFileBrowseItem(L"Browse...", L""); },
         L"background: url('img/my%20%281%29%20%27x%27.png')|"},
        {L"background: url('|')", [&] { return m_pFactory->CreateCSSFileBrowseItem(L"Browse...", L""); },
         L"background: url('img/my%20%281%29%20%27x%27.png|')"},
    };
    for (const SCase& c : aCases)
    {
        m_responder.PushPaths({sChosen});
        EXPECT_EQ(Apply(pHost, c.szBefore, c.make()), c.szAfter) << Win::ToUtf8(c.szBefore);
    }
    // Cancelled: nothing changes.
    m_responder.Push(Win::IDCANCEL);
    EXPECT_EQ(Apply(pHost, L"<img src=\"a|\">", m_pFactory->CreateFileBrowseItem(L"Browse...", L"")),
              L"<img src=\"a|\">");
}

namespace
{

} // namespace

TEST_F(ACItemsTest, TheColourEntryAsksTheHostsColourCommandForTheColourWordAtTheCaret)
{
    CQuillmereDoc* pHost = Open(L"colour.css", "");
    ASSERT_NE(pHost, nullptr);
    // The HTML toolbar's "Color" command of the running program opens its colour dialog for the
    // word at the caret, starting at the colour there; the colour chosen replaces the word.
    struct SCase
    {
        const wchar_t* szText;
        Win::COLORREF crInitial;
        const wchar_t* szAfter;
    };
    // Back over the word and "#", forward over the word; "-" and ":" end it.
    const SCase aCases[] = {
        {L"a { color: #ff|0000; }", Win::RGB(255, 0, 0), L"a { color: #123456|; }"},
        {L"a { color: |; }", Win::RGB(255, 0, 0), L"a { color: #123456|; }"},
        {L"a { border-co|lor: x; }", Win::RGB(255, 0, 0), L"a { border-#123456|: x; }"},
        {L"a { color: #00f|f00; }", Win::RGB(0, 255, 0), L"a { color: #123456|; }"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.szText));
        Win::SDialogAnswer answer{Win::IDOK, {}};
        answer.crColor = Win::RGB(0x12, 0x34, 0x56);
        m_responder.Push(answer);
        const std::size_t nRequests = m_responder.GetRequests().size();
        EXPECT_EQ(Apply(pHost, c.szText, m_pFactory->CreateColorPickItem(L"Pick color...", L"")), c.szAfter);
        ASSERT_EQ(m_responder.GetRequests().size(), nRequests + 1);
        EXPECT_EQ(m_responder.GetRequests().back().eKind, Win::EDialogKind::Color);
        EXPECT_EQ(m_responder.GetRequests().back().crInitial, c.crInitial);
    }
    // Cancelled: the text stays.
    m_responder.Push(Win::IDCANCEL);
    EXPECT_EQ(Apply(pHost, L"a { color: #ff|0000; }", m_pFactory->CreateColorPickItem(L"Pick color...", L"")),
              L"a { color: #ff|0000; }");
}
