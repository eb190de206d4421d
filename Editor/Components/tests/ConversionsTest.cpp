// The "&Convert" commands: the conversions on tables of texts (with the
// ordinary text that a careless coder corrupts), PHP that really runs the
// generated statements, and the commands on a real edit view: the result
// replaces the selection as one undo step and stays selected.

#include "Editor/Components/Editor/Commands/ConvertCmd.h"
#include "Editor/Components/Editor/Commands/ConvertDialogs.h"
#include "Editor/Components/Editor/Commands/HtmlPhpConversion.h"
#include "Editor/Components/Editor/Commands/TextConversions.h"
#include "Editor/Components/tests/ActiveViewEditor.h"
#include "Interface/Base/Exception.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace QM::Editor::Test
{
namespace
{

std::string Show(const std::wstring& s)
{
    return Win::ToUtf8(s);
}

// A conversion both ways: bDecode false codes the text, true decodes it.
using TConvert = std::function<std::wstring(const std::wstring& sText, bool bDecode)>;

// Coding the plain text gives the coded one, and decoding that gives the plain text back.
void ExpectRoundTrip(const TConvert& convert, const std::wstring& sPlain, const std::wstring& sCoded)
{
    EXPECT_EQ(convert(sPlain, false), sCoded) << Show(sPlain);
    EXPECT_EQ(convert(sCoded, true), sPlain) << Show(sCoded);
}

// Decoding what coding the plain text gives brings it back; returns the coded text.
std::wstring ExpectRoundTrip(const TConvert& convert, const std::wstring& sPlain)
{
    const std::wstring sCoded = convert(sPlain, false);
    EXPECT_EQ(convert(sCoded, true), sPlain) << Show(sCoded);
    return sCoded;
}

struct SCase
{
    std::wstring sPrefix;
    std::wstring sIn;
    std::wstring sOut;
};

TEST(Conversions, SevenBitCodingWritesTheWindows1251ByteOfCyrillicOnly)
{
    const SCase aCases[] = {
        {L"%", L"Привет", L"%cf%f0%e8%e2%e5%f2"},
        {L"=", L"Привет", L"=cf=f0=e8=e2=e5=f2"},
        {L"\\'", L"Ёё", L"\\'a8\\'b8"},
        // Characters of the page beyond the Cyrillic block have their own bytes.
        {L"%", L"a—b€", L"a%97b%88"},
        // Everything else stays: ASCII (the prefix too), Latin letters, other scripts.
        {L"=", L"é a=b 100% 日本", L"é a=b 100% 日本"},
    };
    for (const SCase& c : aCases)
        ExpectRoundTrip([&c](const std::wstring& sText, bool bDecode)
                        { return Convert7BitCoding(sText, bDecode, c.sPrefix); },
                        c.sIn, c.sOut);
}

TEST(Conversions, SevenBitDecodingReadsExactlyTwoHexDigitsAndLeavesTheRest)
{
    const SCase aCases[] = {
        {L"%", L"%C2 and %c2", L"В and В"},
        {L"%", L"100%", L"100%"},
        {L"%", L"50% off, 10%", L"50% off, 10%"},
        {L"=", L"a=b", L"a=b"},
        // Two digits and no more: the third is text.
        {L"%", L"%c0c4", L"Аc4"},
        // Bytes below 0x80 are no code of this conversion; 0x98 has no character.
        {L"%", L"%1cc4 %20 %98", L"%1cc4 %20 %98"},
        {L"=", L"x=3D", L"x=3D"},
        {L"%", L"%%c0", L"%А"},
        {L"%", L"%zz%c", L"%zz%c"},
        {L"%", L"%", L"%"},
        {L"\\'", L"\\'c2x\\'", L"Вx\\'"},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(Convert7BitCoding(c.sIn, true, c.sPrefix), c.sOut) << Show(c.sIn);
}

TEST(Conversions, NumericReferencesOfAnyLengthInDecimalAndHex)
{
    const std::pair<std::wstring, std::wstring> aCoding[] = {
        {L"é", L"&#233;"},
        {L"a\x7f~", L"a&#127;~"},
        {L"ьв", L"&#1100;&#1074;"},
        {L"😀", L"&#128512;"},
    };
    for (const auto& [sPlain, sCoded] : aCoding)
        ExpectRoundTrip(ConvertNumericEntities, sPlain, sCoded);
    const std::pair<std::wstring, std::wstring> aDecoding[] = {
        {L"&#x44C;&#X44c;&#65;", L"ььA"},
        {L"&&#233;", L"&é"},
        // Not references: left as they stand.
        {L"&#; &#12a; &#1100 &#0; &#x; &#x110000; &#xD800; &#99999999999999999999;",
         L"&#; &#12a; &#1100 &#0; &#x; &#x110000; &#xD800; &#99999999999999999999;"},
    };
    for (const auto& [sIn, sOut] : aDecoding)
        EXPECT_EQ(ConvertNumericEntities(sIn, true), sOut) << Show(sIn);
}

TEST(Conversions, TheEntityTableHasItsRowsInTheirOrder)
{
    const std::vector<SEntityRow>& aTable = EntityTable();
    ASSERT_EQ(aTable.size(), 103u);
    const std::pair<std::size_t, SEntityRow> aRows[] = {
        {0, {38, L"&amp;"}},      {1, {60, L"&lt;"}},     {4, {174, L"&reg;"}},   {5, {8482, L"&trade;"}},
        {7, {160, L"&nbsp;"}},    {8, {161, L"&iexcl;"}}, {15, {168, L"&uml;"}},  {16, {170, L"&ordf;"}},
        {18, {172, L"&not;"}},    {19, {175, L"&macr;"}}, {99, {255, L"&yuml;"}}, {100, {402, L"&fnof;"}},
        {102, {8364, L"&euro;"}},
    };
    for (const auto& [nIndex, row] : aRows)
    {
        EXPECT_EQ(aTable[nIndex].ch, row.ch) << nIndex;
        EXPECT_EQ(aTable[nIndex].sName, row.sName) << nIndex;
    }
    std::set<wchar_t> chars;
    std::set<std::wstring> names;
    for (const SEntityRow& row : aTable)
    {
        chars.insert(row.ch);
        names.insert(row.sName);
    }
    EXPECT_EQ(chars.size(), 103u);
    EXPECT_EQ(names.size(), 103u);
    EXPECT_EQ(chars.count(173), 0u) << "the soft hyphen has no row";
}

TEST(Conversions, EntitiesBothWaysInOnePass)
{
    const std::pair<std::wstring, std::wstring> aToEntities[] = {
        {L"<b>&copy;</b>", L"&lt;b&gt;&amp;copy;&lt;/b&gt;"},
        {L"\"©€\u00A0", L"&quot;&copy;&euro;&nbsp;"},
        {L"soft\u00ADhyphen ok", L"soft\u00ADhyphen ok"},
    };
    for (const auto& [sIn, sOut] : aToEntities)
        ExpectRoundTrip(ConvertSpecChars, sIn, sOut);
    const std::pair<std::wstring, std::wstring> aToChars[] = {
        // What one replacement gives is not read again.
        {L"&amp;lt;", L"&lt;"},
        {L"&amp;amp;", L"&amp;"},
        {L"&LT; &unknown; & amp; &amp &frac14;", L"&LT; &unknown; & amp; &amp ¼"},
    };
    for (const auto& [sIn, sOut] : aToChars)
        EXPECT_EQ(EntitiesToSpecChars(sIn), sOut) << Show(sIn);

    std::wstring sAll;
    for (const SEntityRow& row : EntityTable())
        sAll += row.ch;
    ExpectRoundTrip(ConvertSpecChars, sAll);
}

TEST(Conversions, Base64OfTheUtf8BytesWithZeroBytesKept)
{
    EXPECT_EQ(Base64EncodeText(L"Man"), L"TWFu");
    EXPECT_EQ(Base64EncodeText(L"Ma"), L"TWE=");
    EXPECT_EQ(Base64EncodeText(L"M"), L"TQ==");
    EXPECT_EQ(Base64EncodeText(L"é"), L"w6k=");
    EXPECT_EQ(Base64DecodeText(L"TW Fu"), L"Man");
    EXPECT_EQ(Base64DecodeText(L"TWE\n"), L"Ma");
    EXPECT_EQ(Base64DecodeText(L"TWFu\r\nT"), L"Man") << "a single character left over gives nothing";

    const std::wstring aTexts[] = {std::wstring(L"a\0b\0", 4), L"Привет, 😀\n\tмир", std::wstring(300, L'x')};
    const TConvert base64 = [](const std::wstring& sText, bool bDecode)
    { return bDecode ? Base64DecodeText(sText) : Base64EncodeText(sText); };
    for (const std::wstring& sText : aTexts)
        EXPECT_EQ(ExpectRoundTrip(base64, sText).find_first_of(L"\r\n"), std::wstring::npos) << "one line";
}

TEST(Conversions, HtmlToPhpStatements)
{
    EXPECT_EQ(ConvertHtmlToPhp(L"a\nb\"c", L"print", true), L"print \"a\nb\\\"c\";");
    EXPECT_EQ(ConvertHtmlToPhp(L"a\n", L"echo", false), L"echo \"a\\n\";\necho \"\\n\";\n");
    EXPECT_EQ(ConvertHtmlToPhp(L"x", L"echo", false), L"echo \"x\\n\";\n");
    // A backslash doubles, the dollar is escaped, the apostrophe needs nothing in double quotes.
    EXPECT_EQ(ConvertHtmlToPhp(L"\\ $a {$b} 'c'", L"print", true), L"print \"\\\\ \\$a {\\$b} 'c'\";");
}

// What php prints for the statements.
std::wstring RunPhp(const std::wstring& sStatements)
{
    QProcess php;
    php.start(QStringLiteral("php"), {QStringLiteral("-n")});
    if (!php.waitForStarted(30000))
        return L"(php did not start)";
    php.write(
        QString::fromStdWString(L"<?php\nclass O { function m() { return 'RAN'; } }\n$obj = new O;\n$x = "
                                L"'VAR';\n" +
                                sStatements + L"\n")
            .toUtf8());
    php.closeWriteChannel();
    php.waitForFinished(60000);
    return QString::fromUtf8(php.readAllStandardOutput()).toStdWString();
}

TEST(Conversions, TheGeneratedPhpPrintsTheHtmlAsItStands)
{
    const std::wstring sHtml =
        L"<a href=\"#\" onclick='go(\"$x\")'>{$obj->m()} $x \\n \\\\ \\' é</a>\n\t<p>${x}</p>";
    EXPECT_EQ(RunPhp(ConvertHtmlToPhp(sHtml, L"print", true)), sHtml);
    EXPECT_EQ(RunPhp(ConvertHtmlToPhp(sHtml, L"echo", false)), sHtml + L"\n");
}

TEST(Conversions, PhpToHtmlReplacesEachStatementByItsText)
{
    const std::pair<std::wstring, std::wstring> aCases[] = {
        {L"print \"x\";", L"x"},
        {L"<?php echo  \"<b>hi</b>\"; ?>", L"<?php <b>hi</b> ?>"},
        {L"print \"a\\n\";\nprint \"b\\n\";\n", L"a\nb\n"},
        // One pass: a doubled backslash before n is a backslash and an n.
        {L"print \"a\\\\nb\";", L"a\\nb"},
        {L"echo \"\\$x \\\" \\' \\t\";", L"$x \" ' \\t"},
        // The first '";' ends the statement, even after a backslash.
        {L"print \"a\\\";b\";", L"a\\b\";"},
        {L"print \"unterminated", L"print \"unterminated"},
        {L"no statement here", L"no statement here"},
        // Positions are characters, wherever wide characters stand.
        {L"ü€😀 print \"x\"; ü echo\t\"y\";", L"ü€😀 x ü y"},
    };
    for (const auto& [sIn, sOut] : aCases)
        EXPECT_EQ(ConvertPhpToHtml(sIn, L"print"), sOut) << Show(sIn);

    const std::wstring sHtml = L"<p class=\"a\">{$x} \\ 'q' é</p>\n<br>\n";
    ExpectRoundTrip(
        [](const std::wstring& sText, bool bDecode)
        { return bDecode ? ConvertPhpToHtml(sText, L"print") : ConvertHtmlToPhp(sText, L"print", true); },
        sHtml);
    EXPECT_EQ(ConvertPhpToHtml(ConvertHtmlToPhp(sHtml, L"echo", false), L"print"), sHtml + L"\n");
}

// The commands on a real view of the running editor.
struct SConvertView
{
    explicit SConvertView(const std::wstring& sText) : view(sText) { editor.m_pView = view.pView; }
    std::wstring Selected() { return SelectedDocRange(view); }
    bool Enabled(QM::SDK::ICommand& cmd)
    {
        Win::CCmdUI ui;
        cmd.UpdateUI(&ui);
        return ui.m_bEnabled;
    }
    CActiveViewEditor editor;
    SEditView view;
};

TEST(ConvertCommands, ReplaceTheSelectionInOneUndoStepAndSelectTheResult)
{
    struct SCommandCase
    {
        std::function<QM::SDK::ICommand*(IEditor*)> make;
        std::wstring sCaption;
        std::wstring sName;
        std::wstring sText;
        int x1, y1, x2, y2;
        std::wstring sAfter;
        std::wstring sSelected;
    };
    const SCommandCase aCases[] = {
        {[](IEditor* p) { return new CConvertSpecChars2EntitiesCmd(p); }, L"Spec Chars To Entities",
         L"CConvertSpecChars2EntitiesCmd", L"a<b>c\n", 4, 0, 1, 0, L"a&lt;b&gt;c\n", L"1,0-10,0"},
        {[](IEditor* p) { return new CConvertEntities2SpecCharsCmd(p); }, L"Entities To Spec Chars",
         L"CConvertEntities2SpecCharsCmd", L"x &amp;lt;\ny", 2, 0, 0, 1, L"x &lt;\ny", L"2,0-0,1"},
        {[](IEditor* p) { return new CConvertToBase64Cmd(p); }, L"To Base64", L"CConvertToBase64Cmd",
         L"Man\nx", 0, 0, 1, 1, L"TWFuCng=", L"0,0-8,0"},
        {[](IEditor* p) { return new CConvertFromBase64Cmd(p); }, L"From Base64", L"CConvertFromBase64Cmd",
         L"-TWFuCng=-", 1, 0, 9, 0, L"-Man\nx-", L"1,0-1,1"},
        {[](IEditor* p) { return new CConvertPhpToHtmlCmd(p); }, L"PHP To HTML", L"CConvertPhpToHtmlCmd",
         L"<?php print \"a\\n\";\nprint \"b\\n\"; ?>", 6, 0, 12, 1, L"<?php a\nb ?>", L"6,0-1,1"},
    };
    for (const SCommandCase& c : aCases)
    {
        SConvertView s(c.sText);
        std::unique_ptr<QM::SDK::ICommand> pCmd(c.make(&s.editor));
        EXPECT_EQ(pCmd->GetCaption(), c.sCaption);
        EXPECT_EQ(pCmd->GetCommandName(), c.sName);
        EXPECT_EQ(pCmd->GetCategory(), L"Tools");
        EXPECT_TRUE(pCmd->GetDefaultHotKeys().empty());
        s.view.Select(c.x1, c.y1, c.x2, c.y2);
        EXPECT_TRUE(s.Enabled(*pCmd)) << Show(c.sName);
        pCmd->Execute(0);
        EXPECT_EQ(s.view.Text(), c.sAfter) << Show(c.sName);
        EXPECT_EQ(s.Selected(), c.sSelected) << Show(c.sName);
        s.view.Command(L"&Undo");
        EXPECT_EQ(s.view.Text(), c.sText) << Show(c.sName);
        EXPECT_FALSE(s.view.pView->GetUndoRedo()->CanUndo()) << "more than one undo step";
    }
}

TEST(ConvertCommands, EnabledForAnEditableStreamSelectionOnly)
{
    SConvertView s(L"abc\ndef");
    CConvertToBase64Cmd cmd(&s.editor);
    EXPECT_TRUE(s.Enabled(cmd)) << "an empty selection is no reason to disable";
    s.view.Select(0, 0, 2, 1, true);
    EXPECT_FALSE(s.Enabled(cmd)) << "block selection";
    s.view.Select(0, 0, 2, 0);
    s.view.pView->GetReadOnlyManager()->AddRange(SViewRange(s.view.ViewAt(1, 0), s.view.ViewAt(1, 0), false));
    EXPECT_FALSE(s.Enabled(cmd)) << "read-only";
    cmd.Execute(0);
    EXPECT_EQ(s.view.Text(), L"abc\ndef");
    s.editor.m_pView = nullptr;
    EXPECT_FALSE(s.Enabled(cmd)) << "no active edit view";
    cmd.Execute(0);
    s.editor.m_nValid = QM::Base::kValidDestroyed;
    EXPECT_THROW(s.Enabled(cmd), QM::Base::CAccessViolation);
    s.editor.m_nValid = QM::Base::kValidAlive;
}

TEST(ConvertCommands, TheCodingDialogOffersFourCodingsAndTheChosenOneApplies)
{
    SConvertView s(L"Привет 100%");
    CConvert27BitCodingCmd code(&s.editor);
    CConvertFrom7BitCodingCmd decode(&s.editor);
    EXPECT_EQ(code.GetCaption(), L"Chars To 7-bit Encoding");
    EXPECT_EQ(decode.GetCaption(), L"7-bit Encoding To Chars");
    s.view.Select(0, 0, 11, 0);

    Win::CScriptedResponder responder;
    auto Choose = [&responder](int nRow, const wchar_t* szTitle)
    {
        responder.PushHandler(
            [nRow, szTitle](const Win::SDialogRequest& request)
            {
                EXPECT_EQ(request.sCaption, szTitle);
                auto* pList = request.pDialog->GetControl<Win::CListBox>(IDC_CODING_LIST);
                EXPECT_NE(pList, nullptr);
                if (pList == nullptr)
                    return std::optional<Win::SDialogAnswer>(Win::SDialogAnswer{Win::IDCANCEL, {}});
                EXPECT_EQ(pList->GetCount(), 4);
                EXPECT_EQ(pList->GetText(0), L"%C2%E5%F3%C2%E5%F3");
                EXPECT_EQ(pList->GetText(1), L"=C2=E5=F3=C2=E5=F3");
                EXPECT_EQ(pList->GetText(2), L"\\'C2\\'E5\\'F3\\'C2\\'E5\\'F3");
                EXPECT_EQ(pList->GetText(3), L"&#1100&#1074&#1079&#1100&#1074&#1079");
                EXPECT_EQ(pList->GetCurSel(), -1);
                pList->SetCurSel(nRow);
                request.pDialog->ClickButton(Win::IDOK);
                return std::optional<Win::SDialogAnswer>(Win::SDialogAnswer{Win::IDOK, {}});
            });
    };
    Choose(0, L"Select Encoding To Convert");
    code.Execute(0);
    EXPECT_EQ(s.view.Text(), L"%cf%f0%e8%e2%e5%f2 100%");
    EXPECT_EQ(s.Selected(), L"0,0-23,0");
    Choose(0, L"Select Encoding To Convert From");
    decode.Execute(0);
    EXPECT_EQ(s.view.Text(), L"Привет 100%");

    Choose(3, L"Select Encoding To Convert");
    code.Execute(0);
    EXPECT_EQ(s.view.Text(), L"&#1055;&#1088;&#1080;&#1074;&#1077;&#1090; 100%");
    s.view.Command(L"&Undo");

    // No row chosen, or Cancel: nothing changes.
    Choose(-1, L"Select Encoding To Convert");
    code.Execute(0);
    responder.Push(Win::IDCANCEL);
    code.Execute(0);
    EXPECT_EQ(s.view.Text(), L"Привет 100%");
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
    EXPECT_EQ(CCoding7BitCmd::Apply(L"Ж", 1, false), L"=c6");
    EXPECT_EQ(CCoding7BitCmd::Apply(L"Ж", 2, false), L"\\'c6");
    EXPECT_EQ(CCoding7BitCmd::Apply(L"Ж", 4, false), L"Ж");
}

TEST(ConvertCommands, HtmlToPhpTakesTheConstructAndStyleFromItsDialog)
{
    SConvertView s(L"<b>\n$x</b>");
    CConvertHtmlToPhpCmd cmd(&s.editor);
    s.view.Select(0, 0, 6, 1);
    Win::CScriptedResponder responder;
    responder.PushHandler(
        [](const Win::SDialogRequest& request)
        {
            EXPECT_EQ(request.sCaption, L"Convert Html To Php");
            EXPECT_EQ(request.pDialog->IsDlgButtonChecked(IDC_USE_PRINT), Win::BST_CHECKED);
            EXPECT_EQ(request.pDialog->IsDlgButtonChecked(IDC_WHOLE_BLOCK), Win::BST_CHECKED);
            request.pDialog->GetControl<Win::CButton>(IDC_USE_ECHO)->Click();
            request.pDialog->GetControl<Win::CButton>(IDC_EACH_LINE)->Click();
            EXPECT_EQ(request.pDialog->IsDlgButtonChecked(IDC_USE_PRINT), Win::BST_UNCHECKED);
            request.pDialog->ClickButton(Win::IDOK);
            return std::optional<Win::SDialogAnswer>(Win::SDialogAnswer{Win::IDOK, {}});
        });
    cmd.Execute(0);
    EXPECT_EQ(s.view.Text(), L"echo \"<b>\\n\";\necho \"\\$x</b>\\n\";\n");
    responder.Push(Win::IDOK);
    cmd.Execute(0);
    EXPECT_EQ(s.view.Text(), L"print \"echo \\\"<b>\\\\n\\\";\necho \\\"\\\\\\$x</b>\\\\n\\\";\n\";");
    responder.Push(Win::IDCANCEL);
    cmd.Execute(0);
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

} // namespace
} // namespace QM::Editor::Test
