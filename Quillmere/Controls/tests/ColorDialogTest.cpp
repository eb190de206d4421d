// The colour dialog as components get it from the running host's control service: the
// hexadecimal field and the red, green and blue fields following each other through real mouse
// and key events in a real offscreen window, and the colour the pick control gives back.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Controls/IControlService.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Controls/QMColorDialog.h"
#include "Win/CodePage.h"
#include "Win/Gui/Clipboard.h"
#include "Win/Gui/Responder.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <optional>
#include <random>
#include <string>

using namespace Win;

namespace
{

Controls::IColorPickCtrl* MakePicker()
{
    Controls::IControlService* pService = DocTest::Host().GetControlService();
    EXPECT_NE(pService, nullptr);
    Controls::IColorPickCtrl* pPicker = pService ? pService->CreateColorPickCtrl() : nullptr;
    EXPECT_NE(pPicker, nullptr);
    return pPicker;
}

// Picks from crColor with the play on the live, shown dialog; the play's answer stands when it
// does not end the dialog itself. Answers what PickColor answered.
bool Pick(COLORREF& crColor, std::function<std::optional<SDialogAnswer>(CQMColorDialog&)> play,
          SDialogRequest* pRequest = nullptr)
{
    Controls::IColorPickCtrl* pPicker = MakePicker();
    if (!pPicker)
        return false;
    CScriptedResponder responder;
    responder.PushHandler(
        [play, pRequest](const SDialogRequest& request) -> std::optional<SDialogAnswer>
        {
            if (pRequest)
                *pRequest = request;
            auto* pDlg = dynamic_cast<CQMColorDialog*>(request.pDialog);
            EXPECT_NE(pDlg, nullptr);
            if (!pDlg)
                return SDialogAnswer{IDCANCEL, {}};
            pDlg->ShowWindow(SW_SHOW);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(pDlg->GetWidget()));
            // A play that ended the dialog itself leaves no answer to give.
            std::optional<SDialogAnswer> answer = play(*pDlg);
            return answer ? answer : SDialogAnswer{IDCANCEL, {}};
        });
    const bool bPicked = pPicker->PickColor(crColor);
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
    pPicker->Release();
    return bPicked;
}

QWidget* Part(CQMColorDialog& dlg, UINT nID)
{
    CWnd* pWnd = dlg.GetDlgItem(nID);
    return pWnd ? pWnd->GetWidget() : nullptr;
}

std::wstring HexText(CQMColorDialog& dlg)
{
    return dlg.GetDlgItemText(CQMColorDialog::kHexField);
}

std::wstring Fields(CQMColorDialog& dlg)
{
    UINT r = 0;
    UINT g = 0;
    UINT b = 0;
    dlg.GetRGB(r, g, b);
    return std::to_wstring(r) + L"," + std::to_wstring(g) + L"," + std::to_wstring(b);
}

void Keys(QWidget* pWidget, const char* szKeys)
{
    QTest::keyClicks(pWidget, QString::fromLatin1(szKeys));
    QApplication::processEvents();
}

void Key(QWidget* pWidget, Qt::Key eKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(pWidget, eKey, modifiers);
    QApplication::processEvents();
}

// Selects the whole text with the keys of the caret.
void SelectAll(QWidget* pField)
{
    Key(pField, Qt::Key_Home);
    Key(pField, Qt::Key_End, Qt::ShiftModifier);
}

// Selects the whole field and types the keys in its place.
void Retype(CQMColorDialog& dlg, UINT nField, const char* szKeys)
{
    QWidget* pField = Part(dlg, nField);
    ASSERT_NE(pField, nullptr);
    SelectAll(pField);
    Keys(pField, szKeys);
}

// A press and release of the left button on one of the chooser's parts.
void Click(CQMColorDialog& dlg, UINT nPart, std::function<QPoint(QWidget*)> at)
{
    QWidget* pPart = Part(dlg, nPart);
    ASSERT_NE(pPart, nullptr);
    const QPoint pt = at(pPart);
    QTest::mousePress(pPart, Qt::LeftButton, {}, pt);
    QTest::mouseRelease(pPart, Qt::LeftButton, {}, pt);
}

} // namespace

TEST(ColorDialogTest, HslOfKnownColours)
{
    struct SCase
    {
        COLORREF cr;
        SHsl hsl;
    };
    const SCase aCases[] = {
        {RGB(255, 0, 0), {0, 240, 120}},   {RGB(0, 255, 0), {80, 240, 120}},
        {RGB(0, 0, 255), {160, 240, 120}}, {RGB(255, 255, 255), {160, 0, 240}},
        {RGB(0, 0, 0), {160, 0, 0}},       {RGB(128, 0, 128), {200, 240, 60}},
    };
    for (const SCase& c : aCases)
    {
        const SHsl hsl = HslFromColor(c.cr);
        EXPECT_EQ(hsl.nHue, c.hsl.nHue) << std::hex << c.cr;
        EXPECT_EQ(hsl.nSat, c.hsl.nSat) << std::hex << c.cr;
        EXPECT_EQ(hsl.nLum, c.hsl.nLum) << std::hex << c.cr;
        EXPECT_EQ(ColorFromHsl(c.hsl), c.cr) << std::hex << c.cr;
    }
}

TEST(ColorDialogTest, TheHexFieldAndTheRgbFieldsFollowEachOther)
{
    struct SCase
    {
        const char* szName;
        COLORREF crInitial;
        std::function<void(CQMColorDialog&, QWidget* pHex)> play;
        const wchar_t* szHex;
        const wchar_t* szFields;
    };
    const SCase aCases[] = {
        {"pure red in the spectrum", RGB(0, 0, 255),
         // The top left corner (QTest takes (0, 0) for the centre).
         [](CQMColorDialog& dlg, QWidget*) { Click(dlg, kColorSpectrum, [](QWidget*) { return QPoint(1, 1); }); },
         L"FF0000", L"255,0,0"},
        {"F typed into the emptied field", RGB(0x12, 0x34, 0x56),
         [](CQMColorDialog& dlg, QWidget* pHex)
         {
             Key(pHex, Qt::Key_End);
             for (int i = 0; i < 6; ++i)
                 Key(pHex, Qt::Key_Backspace);
             ASSERT_EQ(HexText(dlg), L"");
             EXPECT_EQ(Fields(dlg), L"18,52,86");
             Keys(pHex, "F");
         },
         L"F00000", L"240,0,0"},
        {"Backspace, Ctrl+X and Ctrl+Z change the text only; the next digit sets the colour",
         RGB(0x12, 0x34, 0x56),
         [](CQMColorDialog& dlg, QWidget* pHex)
         {
             Key(pHex, Qt::Key_End);
             Key(pHex, Qt::Key_Backspace);
             EXPECT_EQ(HexText(dlg), L"12345");
             EXPECT_EQ(Fields(dlg), L"18,52,86");
             Key(pHex, Qt::Key_Z, Qt::ControlModifier);
             EXPECT_EQ(HexText(dlg), L"123456");
             Key(pHex, Qt::Key_Home);
             Key(pHex, Qt::Key_Right, Qt::ShiftModifier);
             Key(pHex, Qt::Key_Right, Qt::ShiftModifier);
             Key(pHex, Qt::Key_X, Qt::ControlModifier);
             EXPECT_EQ(HexText(dlg), L"3456");
             EXPECT_EQ(GetClipboardText().value_or(L""), L"12");
             EXPECT_EQ(Fields(dlg), L"18,52,86");
             // The next digit: "A3456" padded reads A3, 45, 60.
             Keys(pHex, "a");
         },
         L"A34560", L"163,69,96"},
        {"Ctrl+A selects the whole field: the next digit takes its place and Ctrl+C copies it all",
         RGB(0x12, 0x34, 0x56),
         [](CQMColorDialog& dlg, QWidget* pHex)
         {
             Key(pHex, Qt::Key_Home);
             Key(pHex, Qt::Key_A, Qt::ControlModifier);
             ASSERT_TRUE(SetClipboardText(L"other"));
             Key(pHex, Qt::Key_C, Qt::ControlModifier);
             EXPECT_EQ(GetClipboardText().value_or(L""), L"123456");
             EXPECT_EQ(HexText(dlg), L"123456");
             Keys(pHex, "c");
         },
         L"C00000", L"192,0,0"},
        {"Ctrl+C copies the selection and changes nothing", RGB(0x12, 0x34, 0x56),
         [](CQMColorDialog&, QWidget* pHex)
         {
             ASSERT_TRUE(SetClipboardText(L"other"));
             SelectAll(pHex);
             Key(pHex, Qt::Key_C, Qt::ControlModifier);
             EXPECT_EQ(GetClipboardText().value_or(L""), L"123456");
         },
         L"123456", L"18,52,86"},
        {"a paste of 00ff00 over the whole text", RGB(0x12, 0x34, 0x56),
         [](CQMColorDialog&, QWidget* pHex)
         {
             ASSERT_TRUE(SetClipboardText(L"00ff00"));
             SelectAll(pHex);
             Key(pHex, Qt::Key_V, Qt::ControlModifier);
         },
         L"00FF00", L"0,255,0"},
        {"a seventh digit after the sixth is refused, other characters are ignored", RGB(0x12, 0x34, 0x56),
         [](CQMColorDialog&, QWidget* pHex)
         {
             Key(pHex, Qt::Key_End);
             Keys(pHex, "7g#- ");
         },
         L"123456", L"18,52,86"},
        {"a digit over a selection of a full field replaces it", RGB(0x12, 0x34, 0x56),
         [](CQMColorDialog&, QWidget* pHex)
         {
             Key(pHex, Qt::Key_Home);
             Key(pHex, Qt::Key_Right);
             Key(pHex, Qt::Key_Right, Qt::ShiftModifier);
             Keys(pHex, "F");
         },
         L"1F3456", L"31,52,86"},
        {"typing into the red field", RGB(0x12, 0x34, 0x56),
         [](CQMColorDialog& dlg, QWidget*)
         {
             Retype(dlg, kColorRedField, "200");
             EXPECT_EQ(dlg.GetDlgItemInt(kColorLumField), 119);
         },
         L"C83456", L"200,52,86"},
        {"a red past 255 is 255", RGB(0, 0, 0),
         [](CQMColorDialog& dlg, QWidget*) { Retype(dlg, kColorRedField, "999"); },
         L"FF0000", L"255,0,0"},
        {"the luminosity bar's bottom is black", RGB(0xFF, 0, 0),
         [](CQMColorDialog& dlg, QWidget*)
         { Click(dlg, kColorLuminosityBar, [](QWidget* pBar) { return QPoint(3, pBar->height() - 1); }); },
         L"000000", L"0,0,0"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        COLORREF cr = c.crInitial;
        std::wstring sHex;
        std::wstring sFields;
        const bool bPicked = Pick(cr,
                                  [&](CQMColorDialog& dlg) -> std::optional<SDialogAnswer>
                                  {
                                      QWidget* pHex = Part(dlg, CQMColorDialog::kHexField);
                                      EXPECT_NE(pHex, nullptr);
                                      if (pHex)
                                          c.play(dlg, pHex);
                                      sHex = HexText(dlg);
                                      sFields = Fields(dlg);
                                      dlg.ClickButton(IDOK);
                                      return std::nullopt;
                                  });
        EXPECT_TRUE(bPicked);
        EXPECT_EQ(sHex, c.szHex);
        EXPECT_EQ(sFields, c.szFields);
        // OK gives back the colour the fields show.
        UINT r = 0;
        UINT g = 0;
        UINT b = 0;
        CColorHexEdit::ReadColor(c.szHex, r, g, b);
        EXPECT_EQ(cr, RGB(BYTE(r), BYTE(g), BYTE(b)));
    }
}

TEST(ColorDialogTest, OpensWithTheColourAndTranslatedCaptions)
{
    COLORREF cr = RGB(0x0A, 0xB0, 0xC0);
    SDialogRequest request;
    Pick(
        cr,
        [](CQMColorDialog& dlg) -> std::optional<SDialogAnswer>
        {
            EXPECT_EQ(HexText(dlg), L"0AB0C0");
            EXPECT_EQ(dlg.GetCaption(), L"Color");
            EXPECT_EQ(dlg.GetDlgItemText(CQMColorDialog::kColorGroup), L"Color");
            EXPECT_EQ(dlg.GetDlgItemText(IDOK), L"&OK");
            EXPECT_EQ(dlg.GetDlgItemText(IDCANCEL), L"&Cancel");
            EXPECT_EQ(dlg.GetDlgItemText(CQMColorDialog::kHashLabel), L"#");
            for (UINT nId : {kColorSpectrum, kColorLuminosityBar, kColorSample, kColorHueField, kColorSatField,
                             kColorLumField})
                EXPECT_NE(dlg.GetDlgItem(nId), nullptr) << nId;
            if (const char* szDir = std::getenv("QM_SCREENSHOT_DIR"))
                dlg.GetWidget()->grab().save(QString::fromLocal8Bit(szDir) + QStringLiteral("/colordialog.png"));
            return SDialogAnswer{IDCANCEL, {}};
        },
        &request);
    EXPECT_EQ(request.eKind, EDialogKind::Color);
    EXPECT_EQ(request.crInitial, RGB(0x0A, 0xB0, 0xC0));
}

TEST(ColorDialogTest, CancelLeavesTheColourAndAnAnswerOfTheResponderIsTheColourChosen)
{
    // Cancel after a change in the dialog.
    COLORREF cr = RGB(1, 2, 3);
    EXPECT_FALSE(Pick(cr,
                      [](CQMColorDialog& dlg) -> std::optional<SDialogAnswer>
                      {
                          dlg.SetRGB(200, 100, 50);
                          EXPECT_EQ(HexText(dlg), L"C86432");
                          dlg.ClickButton(IDCANCEL);
                          return std::nullopt;
                      }));
    EXPECT_EQ(cr, RGB(1, 2, 3));

    // Escape cancels too.
    EXPECT_FALSE(Pick(cr,
                      [](CQMColorDialog& dlg) -> std::optional<SDialogAnswer>
                      {
                          dlg.SetRGB(9, 9, 9);
                          Key(Part(dlg, CQMColorDialog::kHexField), Qt::Key_Escape);
                          EXPECT_TRUE(dlg.IsEnded());
                          return std::nullopt;
                      }));
    EXPECT_EQ(cr, RGB(1, 2, 3));

    // The responder answers for the user: OK with its colour.
    SDialogAnswer answer{IDOK, {}};
    answer.crColor = RGB(0x11, 0x22, 0x33);
    EXPECT_TRUE(Pick(cr, [answer](CQMColorDialog&) -> std::optional<SDialogAnswer> { return answer; }));
    EXPECT_EQ(cr, RGB(0x11, 0x22, 0x33));

    // Enter in the hex field presses OK with the colour typed.
    EXPECT_TRUE(Pick(cr,
                     [](CQMColorDialog& dlg) -> std::optional<SDialogAnswer>
                     {
                         Retype(dlg, CQMColorDialog::kHexField, "abcdef");
                         Key(Part(dlg, CQMColorDialog::kHexField), Qt::Key_Return);
                         EXPECT_TRUE(dlg.IsEnded());
                         return std::nullopt;
                     }));
    EXPECT_EQ(cr, RGB(0xAB, 0xCD, 0xEF));
}

// Random keys in the hex field, each checked against the rule from the field's state just
// before it: a digit or a paste replaces the selection (a digit after a full field's sixth
// character is refused) and the colour becomes what that text reads as, shown back in six
// digits; every other key leaves the colour alone.
TEST(ColorDialogTest, RandomKeysInTheHexFieldKeepItAndTheFieldsInStep)
{
    COLORREF cr = RGB(0x12, 0x34, 0x56);
    Pick(cr,
         [](CQMColorDialog& dlg) -> std::optional<SDialogAnswer>
         {
             CColorHexEdit* pEdit = dlg.GetHexEdit();
             QWidget* pHex = Part(dlg, CQMColorDialog::kHexField);
             EXPECT_NE(pEdit, nullptr);
             if (!pEdit || !pHex)
                 return std::nullopt;
             const auto format = [](UINT r, UINT g, UINT b)
             {
                 wchar_t sz[16] = {};
                 std::swprintf(sz, std::size(sz), L"%.2X%.2X%.2X", r, g, b);
                 return std::wstring(sz);
             };
             const std::string sChars = "0123456789abcdefABCDEFgz# ";
             const std::wstring aClips[] = {L"00ff00", L"12", L"zz", L"#123456", L""};
             std::mt19937 random(78);
             for (int nStep = 0; nStep < 400; ++nStep)
             {
                 const std::wstring sBefore = HexText(dlg);
                 const std::wstring sFieldsBefore = Fields(dlg);
                 int nStart = 0;
                 int nEnd = 0;
                 pEdit->GetSel(nStart, nEnd);
                 // The text a digit or paste makes, or nothing when the key sets no colour.
                 std::optional<std::wstring> sMade;
                 std::string sDid;
                 const int nOp = int(random() % 14);
                 if (nOp < 5)
                 {
                     const char c = sChars[random() % sChars.size()];
                     sDid = std::string("type ") + c;
                     Keys(pHex, std::string(1, c).c_str());
                     const bool bDigit = std::isxdigit(static_cast<unsigned char>(c)) != 0;
                     if (bDigit && !(sBefore.size() >= 6 && nStart >= 6))
                         sMade = sBefore.substr(0, std::size_t(nStart)) + wchar_t(c) + sBefore.substr(std::size_t(nEnd));
                 }
                 else if (nOp == 5)
                 {
                     const std::wstring& sClip = aClips[random() % std::size(aClips)];
                     sDid = "paste " + Win::ToUtf8(sClip);
                     SetClipboardText(sClip);
                     Key(pHex, Qt::Key_V, Qt::ControlModifier);
                     sMade = sBefore.substr(0, std::size_t(nStart)) + sClip + sBefore.substr(std::size_t(nEnd));
                 }
                 else
                 {
                     struct SKey
                     {
                         const char* szName;
                         Qt::Key eKey;
                         Qt::KeyboardModifiers mods;
                     };
                     const SKey aKeys[] = {{"Backspace", Qt::Key_Backspace, Qt::NoModifier},
                                           {"Left", Qt::Key_Left, Qt::NoModifier},
                                           {"Right", Qt::Key_Right, Qt::NoModifier},
                                           {"Home", Qt::Key_Home, Qt::NoModifier},
                                           {"Shift+Left", Qt::Key_Left, Qt::ShiftModifier},
                                           {"Shift+End", Qt::Key_End, Qt::ShiftModifier},
                                           {"Ctrl+X", Qt::Key_X, Qt::ControlModifier},
                                           {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier}};
                     const SKey& key = aKeys[std::size_t(nOp - 6)];
                     sDid = key.szName;
                     Key(pHex, key.eKey, key.mods);
                 }
                 SCOPED_TRACE("step " + std::to_string(nStep) + ": " + sDid + " on \"" + Win::ToUtf8(sBefore) +
                              "\" at " + std::to_string(nStart) + "-" + std::to_string(nEnd));
                 if (sMade)
                 {
                     UINT r = 0;
                     UINT g = 0;
                     UINT b = 0;
                     CColorHexEdit::ReadColor(*sMade, r, g, b);
                     EXPECT_EQ(Fields(dlg), std::to_wstring(r) + L"," + std::to_wstring(g) + L"," + std::to_wstring(b));
                     EXPECT_EQ(HexText(dlg), format(r, g, b));
                 }
                 else
                     EXPECT_EQ(Fields(dlg), sFieldsBefore);
                 if (::testing::Test::HasFailure())
                     break;
             }
             dlg.ClickButton(IDOK);
             return std::nullopt;
         });
}
