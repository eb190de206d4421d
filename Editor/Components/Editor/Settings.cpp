#include "Editor/Components/Editor/Settings.h"

#include "Editor/Components/Editor/Commands/ViewOptionCmds.h"
#include "Editor/Components/Editor/FontPreview.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Polyglot/Polyglot.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Gdi.h"

#include <algorithm>

namespace QM::Editor
{

namespace
{

constexpr const char* kSettingsSource = "Components\\Editor\\Settings";

using QM::SDK::SPrefColor;

constexpr Win::COLORREF Rgb(int r, int g, int b)
{
    return static_cast<Win::COLORREF>(r | (g << 8) | (b << 16));
}

// Which change signal a variable's change raises.
enum class ERaise
{
    None,    // no handler: readers read the variable when they need it
    Nothing, // a handler that raises nothing
    LineNumbers,
    WordWrap,
    ActiveLine,
    LineBreaks,
    TabsAndSpaces,
    TabSize,
    CodeFolding,
    Font,
};

enum class EKind
{
    Check,
    Number,
    FontName,
    FontSize,
};

struct SOption
{
    const wchar_t* szKey;
    EKind eKind;
    const wchar_t* szCaption;
    int nDefault;
    Win::RECT rc;
    ERaise eRaise;
};

// In the order they are registered, which is also the order of CSettings::EVar.
const SOption kOptions[] = {
    {L"editor_showlinenumbers",
     EKind::Check,
     L"Show line numbers",
     1,
     {10, 25, 200, 55},
     ERaise::LineNumbers},
    {L"editor_wordwrap", EKind::Check, L"Word wrap", 1, {10, 60, 200, 90}, ERaise::WordWrap},
    {L"editor_activeline", EKind::Check, L"Highlight active line", 1, {10, 95, 200, 125}, ERaise::ActiveLine},
    {L"editor_iguides", EKind::Check, L"Show indent guides", 0, {10, 130, 210, 160}, ERaise::Nothing},
    {L"editor_linebreak", EKind::Check, L"Show line breaks", 0, {10, 165, 210, 195}, ERaise::LineBreaks},
    {L"editor_macbackspace",
     EKind::Check,
     L"Use Shift+Backspace as single Backspace",
     0,
     {10, 200, 400, 230},
     ERaise::None},
    {L"editor_tabsspases",
     EKind::Check,
     L"Show tabs and spaces",
     0,
     {10, 235, 210, 265},
     ERaise::TabsAndSpaces},
    {L"editor_indentwithspaces",
     EKind::Check,
     L"Use spaces instead tab",
     0,
     {10, 270, 400, 300},
     ERaise::Nothing},
    {L"editor_tabsize", EKind::Number, L"Tab size:", 4, {10, 305, 200, 325}, ERaise::TabSize},
    {L"editor_highlightreadonly",
     EKind::Check,
     L"Highlight read only text",
     1,
     {210, 25, 400, 55},
     ERaise::None},
    {L"editor_smarthighlighting",
     EKind::Check,
     L"Enable smart highlighting",
     1,
     {210, 60, 400, 90},
     ERaise::None},
    {L"editor_autofill", EKind::Check, L"Auto fill", 1, {210, 95, 400, 125}, ERaise::None},
    {L"editor_autoindent", EKind::Check, L"Auto indent", 1, {210, 130, 400, 160}, ERaise::Nothing},
    {L"editor_codefolding", EKind::Check, L"Code folding", 1, {210, 165, 400, 195}, ERaise::CodeFolding},
    {L"editor_fontname", EKind::FontName, L"Name:", 0, {10, 360, 200, 470}, ERaise::Font},
    {L"editor_fontsize", EKind::FontSize, L"Size:", 10, {210, 360, 300, 397}, ERaise::Font},
    {L"editor_fontbold", EKind::Check, L"Bold", 0, {10, 405, 110, 420}, ERaise::Font},
    {L"editor_fontitalic", EKind::Check, L"Italic", 0, {110, 405, 210, 420}, ERaise::Font},
    {L"editor_fontunderline", EKind::Check, L"Underline", 0, {210, 405, 310, 420}, ERaise::Font},
    {L"editor_fontstriked", EKind::Check, L"Strike", 0, {310, 405, 400, 420}, ERaise::Font},
};

constexpr const wchar_t* kDefaultFontName = L"Courier New";
// The font variables come after this one, in the table above.
constexpr int kFirstFontOption = 14;

struct SColorItem
{
    const wchar_t* szName;
    int nEditable; // 1 background, 2 text, 3 both
    SPrefColor color;
};

// In the order of CSettings::EColor.
const SColorItem kColors[] = {
    {L"Line numbers", 3, {0, Rgb(253, 253, 253), Rgb(0, 127, 127)}},
    {L"Active Line", 1, {0, Rgb(187, 187, 170), Rgb(0, 0, 0)}},
    {L"Whitespace", 1, {QM::SDK::PrefColorBackTransparent, Rgb(255, 255, 255), Rgb(0, 0, 0)}},
    {L"Background", 1, {0, Rgb(255, 255, 255), Rgb(0, 0, 0)}},
    {L"Different line", 1, {0, Rgb(245, 160, 110), Rgb(0, 0, 0)}},
    {L"Fake line", 1, {0, Rgb(130, 220, 225), Rgb(0, 0, 0)}},
    {L"Pair highlight", 3, {QM::SDK::PrefColorBackTransparent, Rgb(255, 255, 255), Rgb(255, 0, 0)}},
    {L"Default font color", 2, {QM::SDK::PrefColorBackTransparent, Rgb(255, 255, 255), Rgb(0, 0, 0)}},
    {L"Find highlight color", 1, {0, Rgb(255, 255, 0), Rgb(0, 0, 0)}},
    {L"Readonly text color", 3, {QM::SDK::PrefColorBackTransparent, Rgb(255, 255, 255), Rgb(128, 128, 128)}},
};

constexpr const wchar_t* kColorGroup = L"Editor";

static_assert(std::size(kOptions) == 20);
static_assert(std::size(kColors) == 10);

int ScreenPixelsPerInchY()
{
    Win::CDC screen;
    return screen.GetDeviceCaps(Win::LOGPIXELSY);
}

} // namespace

CSettings::CSettings() = default;

CSettings::~CSettings()
{
    m_aConnections.clear();
    if (m_pFontPreview)
        m_pFontPreview->Release();
    m_nValid = 100;
}

void CSettings::CreatePreferences(QM::SDK::IApplication* pApp)
{
    QM_CHECK_ALIVE(pApp);
    m_pApp = pApp;
    QM::SDK::IASManager* pManager = pApp->GetASManager();
    QM_CHECK(pManager != nullptr);

    QM::SDK::IPreferenceTab* pTab = pManager->AddPreferenceTab(L"Editor/Settings");
    pTab->AddGroup(0, L"Settings:");
    for (int i = 0; i < VarCount; ++i)
    {
        const SOption& option = kOptions[i];
        if (i == kFirstFontOption)
            pTab->AddGroup(340, L"Font:");
        QM::SDK::IPreferenceVariable* pVar = nullptr;
        switch (option.eKind)
        {
        case EKind::Check:
            pVar = pManager->AddCheckBoxVariable(option.szKey, pTab, option.nDefault, option.szCaption,
                                                 option.rc);
            break;
        case EKind::Number:
            pVar =
                pManager->AddNumberVariable(option.szKey, pTab, option.nDefault, option.szCaption, option.rc);
            // The tab size's field sits at the right end of its rectangle, its caption to the left.
            pVar->GetViewInfo()->SetControlWidth(50);
            break;
        case EKind::FontName:
            pVar = pManager->RegisterVariable(option.szKey);
            pTab->AddVariable(pVar);
            pVar->SetString(kDefaultFontName, true);
            pVar->GetViewInfo()->SetCaption(option.szCaption, 1);
            pVar->GetViewInfo()->SetKind(QM::SDK::PrefViewFontList);
            pVar->GetViewInfo()->SetRect(option.rc);
            break;
        case EKind::FontSize:
            pVar = pManager->AddNumberVariable(option.szKey, pTab, option.nDefault, L"", option.rc);
            pVar->GetViewInfo()->SetCaption(option.szCaption, 1);
            break;
        }
        m_aVars[i] = pVar;
    }
    pTab->AddLabel(Win::RECT{10, 425, 420, 440}, QM::Polyglot::CPolyglot::LoadStr(L"Sample") + L": ", 0);
    m_pFontPreview = new CFontPreview(Var(FontName), Var(FontSize), Var(FontBold), Var(FontItalic),
                                      Var(FontStriked), Var(FontUnderline), Win::RECT{10, 440, 420, 490});
    pTab->AddCustomControl(m_pFontPreview);

    for (int i = 0; i < ColorCount; ++i)
        m_aColors[i] = pManager->AddColorVariable(kColors[i].szName, kColorGroup, kColors[i].color,
                                                  kColors[i].nEditable);
    m_pPairHighlightStyle = pManager->RegisterVariable(L"Editor:Pair highlight_fnt");
    m_pPairHighlightStyle->SetInt(0, true);

    // Each handler ignores the variable it is given.
    for (int i = 0; i < VarCount; ++i)
    {
        boost::signals2::signal<void()>* pSignal = nullptr;
        switch (kOptions[i].eRaise)
        {
        case ERaise::None:
            continue;
        case ERaise::Nothing:
            break;
        case ERaise::LineNumbers:
            pSignal = &sigLineNumbersChanged;
            break;
        case ERaise::WordWrap:
            pSignal = &sigWordWrapChanged;
            break;
        case ERaise::ActiveLine:
            pSignal = &sigActiveLineChanged;
            break;
        case ERaise::LineBreaks:
            pSignal = &sigLineBreaksChanged;
            break;
        case ERaise::TabsAndSpaces:
            pSignal = &sigTabsAndSpacesChanged;
            break;
        case ERaise::TabSize:
            pSignal = &sigTabSizeChanged;
            break;
        case ERaise::CodeFolding:
            m_aConnections.emplace_back(m_aVars[i]->m_sigChanged.connect(
                [this](QM::SDK::IPreferenceVariable*) { sigCodeFoldingChanged(GetCodeFolding()); }));
            continue;
        case ERaise::Font:
            m_aConnections.emplace_back(m_aVars[i]->m_sigChanged.connect([this](QM::SDK::IPreferenceVariable*)
                                                                         { RaiseFontChanged(); }));
            continue;
        }
        m_aConnections.emplace_back(m_aVars[i]->m_sigChanged.connect(
            [pSignal](QM::SDK::IPreferenceVariable*)
            {
                if (pSignal)
                    (*pSignal)();
            }));
    }
}

QM::SDK::IPreferenceVariable* CSettings::Var(EVar eVar) const
{
    QM::SDK::IPreferenceVariable* pVar = m_aVars[eVar];
    // Reading a setting before CreatePreferences is a fault of the caller.
    if (!pVar)
        throw QM::Base::CCriticalError(std::string("Editor settings read before they were registered"),
                                       __LINE__, kSettingsSource);
    return pVar;
}

bool CSettings::Flag(EVar eVar) const
{
    return Var(eVar)->GetInt() != 0;
}

SPrefColor CSettings::Color(EColor eColor) const
{
    QM::SDK::IPreferenceVariable* pVar = m_aColors[eColor];
    if (!pVar)
        throw QM::Base::CCriticalError(std::string("Editor colours read before they were registered"),
                                       __LINE__, kSettingsSource);
    return pVar->GetColor();
}

int CSettings::ReadFontSize() const
{
    return std::clamp(Var(FontSize)->GetInt(), kMinFontSize, kMaxFontSize);
}

void CSettings::RaiseFontChanged()
{
    sigFontChanged();
    sigFontChangedAfter();
}

void CSettings::SetWordWrap(bool bWrap)
{
    Var(WordWrap)->SetInt(bWrap ? 1 : 0);
}

void CSettings::SetShowLineNumbers(bool bShow)
{
    Var(ShowLineNumbers)->SetInt(bShow ? 1 : 0);
    sigLineNumbersChanged();
}

void CSettings::FillFace(Win::LOGFONTW& lf) const
{
    lf = Win::LOGFONTW{};
    lf.lfCharSet = 0;
    Win::SetFaceName(lf, Var(FontName)->GetString());
    lf.lfHeight = -Win::MulDiv(ReadFontSize(), ScreenPixelsPerInchY(), 72);
}

Win::LOGFONTW& CSettings::GetFont(Win::LOGFONTW& lf)
{
    FillFace(lf);
    lf.lfWeight = Flag(FontBold) ? Win::FW_BOLD : Win::FW_NORMAL;
    lf.lfItalic = Flag(FontItalic) ? 1 : 0;
    lf.lfUnderline = Flag(FontUnderline) ? 1 : 0;
    lf.lfStrikeOut = Flag(FontStriked) ? 1 : 0;
    return lf;
}

Win::LOGFONTW& CSettings::GetPlainFont(Win::LOGFONTW& lf)
{
    FillFace(lf);
    return lf;
}

int CSettings::GetTabSize()
{
    const int nSize = Var(TabSize)->GetInt();
    if (nSize <= 0)
        return 4;
    return std::min(nSize, kMaxTabSize);
}

bool CSettings::GetWordWrap()
{
    return Flag(WordWrap);
}

bool CSettings::GetCodeFolding()
{
    return Flag(CodeFolding);
}

bool CSettings::GetOverwriteMode()
{
    return m_nOverwrite != 0;
}

void CSettings::SetOverwriteMode(bool bOverwrite)
{
    if (bOverwrite == (m_nOverwrite != 0))
        return;
    m_nOverwrite = bOverwrite ? 1 : 0;
    sigOverwriteModeChanged();
}

bool CSettings::GetShowLineNumbers()
{
    return Flag(ShowLineNumbers);
}

SPrefColor& CSettings::GetLineNumbersColor(SPrefColor& color)
{
    return color = Color(LineNumbersColor);
}

bool CSettings::GetHighlightActiveLine()
{
    return Flag(ActiveLine);
}

SPrefColor& CSettings::GetActiveLineColor(SPrefColor& color)
{
    return color = Color(ActiveLineColor);
}

Win::COLORREF CSettings::GetSelectionColor()
{
    return Rgb(10, 36, 106);
}

SPrefColor& CSettings::GetWhitespaceColor(SPrefColor& color)
{
    return color = Color(WhitespaceColor);
}

Win::COLORREF CSettings::GetBackgroundColor()
{
    return Color(BackgroundColor).m_crBack;
}

Win::COLORREF CSettings::GetDefaultTextColor()
{
    return Color(DefaultFontColor).m_crFore;
}

Win::COLORREF CSettings::GetDifferentLineColor()
{
    return Color(DifferentLineColor).m_crBack;
}

Win::COLORREF CSettings::GetFakeLineColor()
{
    return Color(FakeLineColor).m_crBack;
}

bool CSettings::GetShowTabsAndSpaces()
{
    return Flag(TabsAndSpaces);
}

bool CSettings::GetShowLineBreaks()
{
    return Flag(LineBreaks);
}

bool CSettings::GetShowIndentGuides()
{
    return Flag(IndentGuides);
}

bool CSettings::GetAutoFill()
{
    return Flag(AutoFill);
}

bool CSettings::GetAutoIndent()
{
    return Flag(AutoIndent);
}

bool CSettings::GetIndentWithSpaces()
{
    return Flag(IndentWithSpaces);
}

void CSettings::FillViewMenu(QM::SDK::IMenuItem* pView)
{
    FillEditorViewMenu(pView, this,
                       {Var(WordWrap), Var(ShowLineNumbers), Var(ActiveLine), Var(TabsAndSpaces),
                        Var(IndentGuides), Var(LineBreaks)});
}

void CSettings::ChangeFontSize(int nDelta)
{
    // Widened, so that no delta can overflow past the limits.
    const long long nSize = static_cast<long long>(ReadFontSize()) + nDelta;
    Var(FontSize)->SetInt(static_cast<int>(std::clamp<long long>(nSize, kMinFontSize, kMaxFontSize)));
}

bool CSettings::GetSmartHighlighting()
{
    return Flag(SmartHighlighting);
}

void CSettings::WriteCrashDump(const std::wstring& sPath, IDocBuffer* pBuffer)
{
    QM_CHECK_ALIVE(m_pApp);
    m_pApp->WriteCrashDump(sPath, pBuffer);
}

} // namespace QM::Editor
