// The live format preview of the "Code format/Settings" page, in the running program's
// preferences dialog: the sample of the chosen language formatted by the program's formatter
// with the values being edited, read back from the preview's segments and from the pixels of
// its rendered window, and nothing of it reaching the user's documents or stored options
// before OK.

#include "tests/integration/synx/cf/CfPageSupport.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISemanticCodeFormater.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Components/Cf/CFOptionTable.h"
#include "Synx/Components/Cf/FormatPreview.h"
#include "Win/Gui/Image.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <random>

namespace
{

using QM::SyntaxParser::CFormatPreview;
using QM::SyntaxParser::CFormatPreviewParser;
using QM::SyntaxParser::ISemanticCodeFormater;
using QM::SyntaxParser::kFormatCss;
using QM::SyntaxParser::kFormatHtml;
using QM::SyntaxParser::kFormatJs;
using QM::SyntaxParser::kFormatPhp;

class FormatPreviewPage : public CfTest::CPageFixture
{
protected:
    QM::SyntaxParser::IParserComponent& Parser()
    {
        auto pParser =
            std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(App().GetComponent(L"IParserComponent"));
        EXPECT_NE(pParser, nullptr);
        return *pParser;
    }
    // The formatter's result with the options' current values.
    std::wstring Format(const std::wstring& sText, int nLanguage)
    {
        return Parser().GetSemanticCodeFormater()->FormatText(sText, nLanguage, 0);
    }
    // The regions the lexer makes of a text of the language, as the preview collects them.
    std::vector<CFormatPreviewParser::SRegion> RegionsOf(const std::wstring& sText, const wchar_t* szLanguage)
    {
        auto pReader = std::make_shared<QM::SyntaxParser::CSimpleReader>();
        pReader->SetText(sText);
        auto pDocument = Parser().GetSynxDocManager()->CreateFormatDocument(pReader, szLanguage);
        EXPECT_NE(pDocument, nullptr);
        if (!pDocument)
            return {};
        auto pCollector = std::make_shared<CFormatPreviewParser>();
        pCollector->InitComponent(pDocument.get());
        pDocument->AddComponent(pCollector);
        pDocument->Parse(true);
        const auto aRegions = pCollector->GetRegions();
        pDocument->Close();
        return aRegions;
    }
    // The preview as it shows now (its client area starts at the window's top left corner).
    static QImage Picture(CFormatPreview& preview) { return preview.GetWidget()->grab().toImage(); }
    // The first nCells character cells of the text line nLine (counted from the top of the
    // window), read from the picture's pixels: '>' the chevrons of a tab, '.' the dot of a space,
    // '#' anything else drawn, ' ' nothing.
    static std::string Cells(const QImage& image, const CFormatPreview& preview, int nLine, int nCells)
    {
        const int cw = preview.GetCharWidth();
        const int lh = preview.GetCharHeight();
        const int y0 = nLine * lh;
        const int nMiddle = y0 + lh / 2;
        std::string s;
        for (int nCell = 0; nCell < nCells; ++nCell)
        {
            const int x0 = nCell * cw;
            int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
            for (int y = y0; y < y0 + lh && y < image.height(); ++y)
                for (int x = x0; x < x0 + cw && x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 200)
                    {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            if (right < 0)
                s += ' ';
            else if (left <= x0 + 1 && right <= x0 + 4 && top >= nMiddle - 3 && bottom <= nMiddle + 3)
                s += '>';
            else if (right - left <= 4 && bottom - top <= 4 && std::abs((left + right) / 2 - (x0 + cw / 2)) <= 2 &&
                     std::abs((top + bottom) / 2 - nMiddle) <= 2)
                s += '.';
            else
                s += '#';
        }
        return s;
    }
    // The number of the first line of the text that holds s.
    static int LineOf(const std::wstring& sText, const std::wstring& s)
    {
        const std::size_t nAt = sText.find(s);
        EXPECT_NE(nAt, std::wstring::npos) << Win::ToUtf8(s);
        return nAt == std::wstring::npos ? -1 : int(std::count(sText.begin(), sText.begin() + nAt, L'\n'));
    }
    // The blanks that start the line nLine of the text.
    static std::wstring Indent(const std::wstring& sText, int nLine)
    {
        std::size_t nStart = 0;
        for (int i = 0; i < nLine && nStart != std::wstring::npos; ++i)
        {
            nStart = sText.find(L'\n', nStart);
            if (nStart != std::wstring::npos)
                ++nStart;
        }
        if (nStart == std::wstring::npos)
            return L"(no such line)";
        return sText.substr(nStart, sText.find_first_not_of(L" \t", nStart) - nStart);
    }
    // The line of the "Common" sample inside its loop: one level of indentation.
    static constexpr const wchar_t* kLoopLine = L"$total += $item;";

    void Tick(CCFSettingsTab& page, const wchar_t* szRow)
    {
        Kit::IPropertyRow* pRow = Row(page, szRow);
        ASSERT_NE(pRow, nullptr) << Win::ToUtf8(szRow);
        Grid(page)->PressKey(pRow, Win::VK_SPACE);
    }
    void Edit(CCFSettingsTab& page, const wchar_t* szRow, const wchar_t* szValue)
    {
        Kit::IPropertyRow* pRow = Row(page, szRow);
        ASSERT_NE(pRow, nullptr) << Win::ToUtf8(szRow);
        EXPECT_TRUE(Grid(page)->EditRow(pRow, szValue));
    }
    std::wstring Stored(const wchar_t* szKey) { return App().GetRegistryManager()->ReadString(L"Variables", szKey); }
};

} // namespace

TEST_F(FormatPreviewPage, TickingSpacesInsteadOfTabsShowsDotsAtOnceAndNothingIsKeptBeforeOk)
{
    // A document of the user's, indented with tabs, open while the options are edited.
    const std::wstring sFile = m_host.DataFolder() + L"open.php";
    const std::string sBytes = "<?php\nif($a){\n\t$b=1;\n}\n";
    Win::WriteFileAtomic(sFile, sBytes);
    auto* pDocument =
        dynamic_cast<QM::SDK::IStandartDocument*>(App().GetDocManager()->OpenDocument(sFile, nullptr, true));
    ASSERT_NE(pDocument, nullptr);
    const std::wstring sDocument = pDocument->GetController()->GetDocBuffer()->GetText(L"\n");
    const std::wstring sStoredBefore = Stored(L"cf_space_instead_tabs");

    OnPage(
        [&](QM::SDK::CQMPreferencesDlg& dialog, CCFSettingsTab& page)
        {
            CFormatPreview& preview = page.GetPreview();
            ASSERT_TRUE(preview.IsWindow());
            EXPECT_EQ(page.GetLanguageList().GetSelectedText(), L"Common");
            const int nLine = LineOf(preview.GetShownText(), kLoopLine);
            EXPECT_EQ(Indent(preview.GetShownText(), nLine), L"\t");
            // The first line is drawn where the picture is read.
            EXPECT_EQ(Cells(Picture(preview), preview, 0, 6), "##### ");
            EXPECT_EQ(Cells(Picture(preview), preview, nLine, 6), ">   ##");

            Tick(page, L"Spaces instead tab");
            EXPECT_EQ(Variable(L"cf_space_instead_tabs")->GetInt(true), 1);
            EXPECT_EQ(Indent(preview.GetShownText(), nLine), L"    ");
            EXPECT_EQ(Cells(Picture(preview), preview, nLine, 6), "....##");
            const std::wstring sPicture =
                Win::FromUtf8(std::filesystem::current_path().string()) + L"/cf_format_preview.png";
            EXPECT_TRUE(Win::SaveWindowPicture(&dialog, sPicture));

            // Only the preview formatted: the option's value, its stored form, the standard's
            // file and the open document stay as they were.
            EXPECT_FALSE(Win::EntryExists(m_host.DataFolder() + L"CFStandards/Default.cfs"));
            EXPECT_EQ(Variable(L"cf_space_instead_tabs")->GetInt(), 0);
            EXPECT_EQ(Stored(L"cf_space_instead_tabs"), sStoredBefore);
            EXPECT_EQ(pDocument->GetController()->GetDocBuffer()->GetText(L"\n"), sDocument);
            EXPECT_FALSE(pDocument->IsModified());
        });
    // Cancel: nothing kept, and the next showing draws tabs again.
    EXPECT_EQ(Variable(L"cf_space_instead_tabs")->GetInt(), 0);
    EXPECT_EQ(Stored(L"cf_space_instead_tabs"), sStoredBefore);
    OnPage(
        [&](QM::SDK::CQMPreferencesDlg&, CCFSettingsTab& page)
        {
            CFormatPreview& preview = page.GetPreview();
            const int nLine = LineOf(preview.GetShownText(), kLoopLine);
            EXPECT_EQ(Cells(Picture(preview), preview, nLine, 6), ">   ##");
            Tick(page, L"Spaces instead tab");
        },
        Win::IDOK);
    EXPECT_EQ(Variable(L"cf_space_instead_tabs")->GetInt(), 1);
    EXPECT_EQ(Stored(L"cf_space_instead_tabs"), L"INT:1");
    EXPECT_EQ(pDocument->GetController()->GetDocBuffer()->GetText(L"\n"), sDocument);
    EXPECT_EQ(Win::ReadWholeFile(sFile), sBytes);
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

TEST_F(FormatPreviewPage, WithSpacesTheTabSizeChangesTheIndentAtOnceWithTabsTheDrawnWidthAfterApply)
{
    OnPage(
        [&](QM::SDK::CQMPreferencesDlg& dialog, CCFSettingsTab& page)
        {
            CFormatPreview& preview = page.GetPreview();
            const int nLine = LineOf(preview.GetShownText(), kLoopLine);
            Tick(page, L"Spaces instead tab");
            Edit(page, L"Tab size", L"2");
            EXPECT_EQ(Indent(preview.GetShownText(), nLine), L"  ");
            EXPECT_EQ(Cells(Picture(preview), preview, nLine, 4), "..##");

            // Tabs again: the text has a tab, drawn with the size in force, not the edited one.
            Tick(page, L"Spaces instead tab");
            EXPECT_EQ(Indent(preview.GetShownText(), nLine), L"\t");
            EXPECT_EQ(preview.GetTabSize(), 4);
            EXPECT_EQ(Cells(Picture(preview), preview, nLine, 6), ">   ##");

            dialog.ClickButton(QM::SDK::CQMPreferencesDlg::IDC_APPLY);
            EXPECT_EQ(Variable(L"cf_tab_size")->GetInt(), 2);
            EXPECT_EQ(preview.GetTabSize(), 2);
            EXPECT_EQ(Indent(preview.GetShownText(), nLine), L"\t");
            EXPECT_EQ(Cells(Picture(preview), preview, nLine, 4), "> ##");
        });
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

TEST_F(FormatPreviewPage, EachLanguageShowsItsSampleFormattedByTheFormatterInItsColours)
{
    struct SCase
    {
        const wchar_t* szEntry;
        int nLanguage;
        // Text of the sample the lexer of that language colours.
        const wchar_t* szColoured;
    };
    const SCase aCases[] = {
        // "Common" is formatted and coloured as PHP.
        {L"Common", kFormatPhp, L"$total"},
        {L"PHP", kFormatPhp, L"$amount"},
        {L"HTML", kFormatHtml, L"div"},
        {L"CSS", kFormatCss, L"list-style"},
        {L"JavaScript", kFormatJs, L"function"},
    };
    App().GetRegistryManager()->WriteString(L"cfstandard", L"", L"PSR-12");
    OnPage(
        [&](QM::SDK::CQMPreferencesDlg&, CCFSettingsTab& page)
        {
            // Every entry of the language list has its sample in the program's list.
            std::vector<std::wstring> aNames;
            for (const auto& [sName, sSample] : page.GetPreviewSamples())
                aNames.push_back(sName);
            EXPECT_EQ(aNames, (VS{L"CSS", L"Common", L"HTML", L"JavaScript", L"PHP"}));
            for (const SCase& c : aCases)
            {
                SCOPED_TRACE(Win::ToUtf8(c.szEntry));
                Choose(page.GetLanguageList(), c.szEntry);
                const std::wstring& sSample = page.GetPreviewSamples().at(c.szEntry);
                // No edits pending: the current values are the edited ones.
                const std::wstring sFormatted = Format(sSample, c.nLanguage);
                EXPECT_EQ(page.GetPreview().GetShownText(), sFormatted);
                EXPECT_NE(sFormatted, sSample);
                bool bColoured = false;
                for (const auto& segment : page.GetPreview().GetSegments())
                    if (segment.m_sText.find(c.szColoured) != std::wstring::npos)
                        bColoured = bColoured || !(segment.m_color == QM::SyntaxParser::FormatPreviewDefaultColor());
                EXPECT_TRUE(bColoured);
            }
        });
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

TEST_F(FormatPreviewPage, ASampleWithWindowsLineEndsIsDrawnLikeOneWithUnixLineEnds)
{
    OnPage(
        [&](QM::SDK::CQMPreferencesDlg&, CCFSettingsTab& page)
        {
            std::wstring sUnix = page.GetPreviewSamples().at(L"PHP");
            std::wstring sWindows;
            for (const wchar_t ch : sUnix)
                sWindows += ch == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, ch);
            page.GetPreviewSamples()[L"PHP"] = sWindows;
            Choose(page.GetLanguageList(), L"PHP");
            const std::wstring sShown = page.GetPreview().GetShownText();
            const QImage windows = Picture(page.GetPreview());
            EXPECT_EQ(sShown.find(L'\r'), std::wstring::npos);

            page.GetPreviewSamples()[L"PHP"] = sUnix;
            page.RefreshPreview();
            EXPECT_EQ(page.GetPreview().GetShownText(), sShown);
            EXPECT_EQ(Picture(page.GetPreview()), windows);
            EXPECT_EQ(sShown, Format(sUnix, kFormatPhp));
        });
}

TEST_F(FormatPreviewPage, ScrollingGoesOneStepBeyondTheLastPageAndMovesThePicture)
{
    OnPage(
        [&](QM::SDK::CQMPreferencesDlg&, CCFSettingsTab& page)
        {
            // Longer and wider than the window.
            std::wstring sSample = L"<?php\n";
            for (int i = 0; i < 60; ++i)
                sSample += L"$value" + std::to_wstring(i) + L" = '" + std::wstring(150, L'x') + L"';\n";
            page.GetPreviewSamples()[L"PHP"] = sSample;
            Choose(page.GetLanguageList(), L"PHP");
            CFormatPreview& preview = page.GetPreview();
            const std::wstring sShown = preview.GetShownText();
            const int nBreaks = int(std::count(sShown.begin(), sShown.end(), L'\n'));
            EXPECT_EQ(preview.GetContentHeight(), (nBreaks + 2) * preview.GetCharHeight());
            const Win::RECT rc = preview.GetClientRect();

            struct SBar
            {
                Win::UINT nMessage;
                int nStep;
                int nPage;
                int nContent;
                int (CFormatPreview::*fnPos)() const;
            };
            const SBar aBars[] = {
                {Win::WM_VSCROLL, preview.GetCharHeight(), int(rc.bottom - rc.top), preview.GetContentHeight(),
                 &CFormatPreview::GetVertPos},
                {Win::WM_HSCROLL, preview.GetCharWidth(), int(rc.right - rc.left), preview.GetContentWidth(),
                 &CFormatPreview::GetHorzPos},
            };
            for (const SBar& bar : aBars)
            {
                SCOPED_TRACE(bar.nMessage == Win::WM_VSCROLL ? "vertical" : "horizontal");
                const auto scroll = [&](Win::UINT nCode)
                {
                    preview.SendMessage(bar.nMessage, Win::MAKEWPARAM(int(nCode), 0), 0);
                    return (preview.*bar.fnPos)();
                };
                const int nLimit = bar.nContent - bar.nPage + bar.nStep;
                ASSERT_GT(nLimit, 2 * bar.nStep);
                EXPECT_EQ(scroll(Win::SB_LINEUP), 0);
                EXPECT_EQ(scroll(Win::SB_LINEDOWN), bar.nStep);
                EXPECT_EQ(scroll(Win::SB_BOTTOM), nLimit);
                EXPECT_EQ(scroll(Win::SB_LINEDOWN), nLimit);
                EXPECT_EQ(scroll(Win::SB_PAGEDOWN), nLimit);
                EXPECT_EQ(scroll(Win::SB_TOP), 0);
                EXPECT_EQ(scroll(Win::SB_PAGEDOWN), bar.nPage - bar.nStep);
                EXPECT_EQ(scroll(Win::SB_PAGEUP), 0);
            }

            // One line down: the second line is drawn where the first was.
            const QImage top = Picture(preview);
            preview.SendMessage(Win::WM_VSCROLL, Win::MAKEWPARAM(int(Win::SB_LINEDOWN), 0), 0);
            EXPECT_EQ(Cells(Picture(preview), preview, 0, 30), Cells(top, preview, 1, 30));
            EXPECT_NE(Cells(top, preview, 0, 30), Cells(top, preview, 1, 30));
        });
}

// The program's lexers close a region at the end of every text they read, but a lexer need
// not (a plug-in's): the text of a CSS rule coloured by the regions of its first line only.
TEST_F(FormatPreviewPage, TextAfterTheLastRegionIsShownInTheDefaultColour)
{
    const std::wstring sFirst = L"a{color:red}";
    const auto aRegions = RegionsOf(sFirst, L"CSS");
    ASSERT_FALSE(aRegions.empty());
    EXPECT_EQ(aRegions.back().x2, int(sFirst.size()));
    QM::SyntaxParser::CSimpleReader reader;
    reader.SetText(sFirst + L"\nb{margin:0}");
    std::vector<QM::SyntaxParser::SFormatPreviewSegment> aSegments;
    QM::SyntaxParser::AppendFormatPreviewSegments(reader, aRegions, aSegments);
    std::wstring sShown;
    for (const auto& segment : aSegments)
        sShown += segment.m_sText;
    EXPECT_EQ(sShown, sFirst + L"\nb{margin:0}");
    ASSERT_FALSE(aSegments.empty());
    EXPECT_TRUE(aSegments.back().m_sText.ends_with(L"\nb{margin:0}")) << Win::ToUtf8(aSegments.back().m_sText);
    EXPECT_EQ(aSegments.back().m_color, QM::SyntaxParser::FormatPreviewDefaultColor());
    // The regions' own colours come first: the selector is coloured.
    EXPECT_EQ(aSegments.front().m_sText, L"a");
    EXPECT_FALSE(aSegments.front().m_color == QM::SyntaxParser::FormatPreviewDefaultColor());
}

// Random edits of the options on the page, language choices and Apply, against a model of the
// edited and current values: after every step the preview shows the sample formatted with the
// edited values, drawn with the current tab size.
TEST_F(FormatPreviewPage, RandomEditsLanguagesAndAppliesKeepThePreviewOnTheEditedValues)
{
    std::mt19937 random(20261220);
    OnPage(
        [&](QM::SDK::CQMPreferencesDlg& dialog, CCFSettingsTab& page)
        {
            const VS aLanguages{L"Common", L"PHP", L"HTML", L"CSS", L"JavaScript"};
            const std::map<std::wstring, int> languageOf{{L"Common", kFormatPhp}, {L"PHP", kFormatPhp},
                                                         {L"HTML", kFormatHtml}, {L"CSS", kFormatCss},
                                                         {L"JavaScript", kFormatJs}};
            std::vector<const QM::SyntaxParser::SCFOption*> aOptions;
            std::map<std::wstring, int> edited, current;
            for (const QM::SyntaxParser::SCFOption& option : QM::SyntaxParser::g_aCFOptions)
            {
                aOptions.push_back(&option);
                edited[option.m_szKey] = current[option.m_szKey] = Variable(option.m_szKey)->GetInt();
            }
            std::wstring sLanguage = page.GetLanguageList().GetSelectedText();
            for (int nStep = 0; nStep < 40; ++nStep)
            {
                std::string sWhat;
                const int nKind = int(random() % 10);
                if (nKind < 6)
                {
                    const auto* pOption = aOptions[random() % aOptions.size()];
                    const int nValue = pOption->m_bNumber ? int(1 + random() % 8) : 1 - edited[pOption->m_szKey];
                    Variable(pOption->m_szKey)->SetInt(nValue, false, true);
                    edited[pOption->m_szKey] = nValue;
                    sWhat = "edit " + Win::ToUtf8(pOption->m_szKey) + "=" + std::to_string(nValue);
                }
                else if (nKind < 9)
                {
                    sLanguage = aLanguages[random() % aLanguages.size()];
                    Choose(page.GetLanguageList(), sLanguage);
                    sWhat = "language " + Win::ToUtf8(sLanguage);
                }
                else
                {
                    dialog.ClickButton(QM::SDK::CQMPreferencesDlg::IDC_APPLY);
                    current = edited;
                    sWhat = "apply";
                }
                SCOPED_TRACE("step " + std::to_string(nStep) + ": " + sWhat);
                const std::wstring sShown = page.GetPreview().GetShownText();
                const int nDrawnTab = page.GetPreview().GetTabSize();
                for (const auto& [sKey, nValue] : current)
                    ASSERT_EQ(Variable(sKey.c_str())->GetInt(), nValue) << Win::ToUtf8(sKey);
                // The model's expectation: the formatter run with the model's edited values in
                // force; then the values go back as they were.
                for (const auto& [sKey, nValue] : edited)
                    Variable(sKey.c_str())->SetInt(nValue, false, false);
                const std::wstring sExpected =
                    Format(page.GetPreviewSamples().at(sLanguage), languageOf.at(sLanguage));
                for (const auto& [sKey, nValue] : current)
                    Variable(sKey.c_str())->SetInt(nValue, false, false);
                for (const auto& [sKey, nValue] : edited)
                    Variable(sKey.c_str())->SetInt(nValue, false, true);
                ASSERT_EQ(sShown, sExpected);
                ASSERT_EQ(nDrawnTab, current[L"cf_tab_size"]);
            }
        });
}
