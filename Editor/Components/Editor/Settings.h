#pragma once
// The editor settings: the user's editor options, font and colours, kept as
// preference variables of the host's preferences service on the page
// "Editor/Settings" and the colour group "Editor". Every change made there
// comes out as one of ISettings' change signals. The overwrite flag, shared by
// every view, lives here too but is never saved.

#include "Interface/Editor/ISettings.h"

#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IMenuItem;
class IPreferenceVariable;
} // namespace QM::SDK

namespace QM::Editor
{

class CFontPreview;

class CSettings : public ISettings
{
public:
    CSettings();
    ~CSettings() override;

    // Registers the page, the option variables, the font variables and the
    // colour items with the application's preferences service and connects
    // their change signals. Runs once, before any view reads a setting.
    void CreatePreferences(QM::SDK::IApplication* pApp);
    // Adds to the View menu a separator, the six view toggles from position 3 on, another
    // separator and the "Zoom" submenu with the two font-size commands.
    void FillViewMenu(QM::SDK::IMenuItem* pView);

    // ISettings
    void SetWordWrap(bool bWrap) override;
    void SetShowLineNumbers(bool bShow) override;
    Win::LOGFONTW& GetFont(Win::LOGFONTW& lf) override;
    Win::LOGFONTW& GetPlainFont(Win::LOGFONTW& lf) override;
    int GetTabSize() override;
    bool GetWordWrap() override;
    bool GetCodeFolding() override;
    bool GetOverwriteMode() override;
    void SetOverwriteMode(bool bOverwrite) override;
    bool GetShowLineNumbers() override;
    QM::SDK::SPrefColor& GetLineNumbersColor(QM::SDK::SPrefColor& color) override;
    bool GetHighlightActiveLine() override;
    QM::SDK::SPrefColor& GetActiveLineColor(QM::SDK::SPrefColor& color) override;
    Win::COLORREF GetSelectionColor() override;
    QM::SDK::SPrefColor& GetWhitespaceColor(QM::SDK::SPrefColor& color) override;
    Win::COLORREF GetBackgroundColor() override;
    Win::COLORREF GetDefaultTextColor() override;
    Win::COLORREF GetDifferentLineColor() override;
    Win::COLORREF GetFakeLineColor() override;
    bool GetShowTabsAndSpaces() override;
    bool GetShowLineBreaks() override;
    bool GetShowIndentGuides() override;
    bool GetAutoFill() override;
    bool GetAutoIndent() override;
    bool GetIndentWithSpaces() override;
    void ChangeFontSize(int nDelta) override;
    bool GetSmartHighlighting() override;
    void WriteCrashDump(const std::wstring& sPath, IDocBuffer* pBuffer) override;

    // The limits of the values read from the store: a stored value outside
    // them (written by hand, or by an old version) is read as the nearest one.
    static constexpr int kMinTabSize = 1;
    static constexpr int kMaxTabSize = 32;
    static constexpr int kMinFontSize = 3;
    static constexpr int kMaxFontSize = 60;

private:
    enum EVar : int
    {
        ShowLineNumbers,
        WordWrap,
        ActiveLine,
        IndentGuides,
        LineBreaks,
        MacBackspace,
        TabsAndSpaces,
        IndentWithSpaces,
        TabSize,
        HighlightReadOnly,
        SmartHighlighting,
        AutoFill,
        AutoIndent,
        CodeFolding,
        FontName,
        FontSize,
        FontBold,
        FontItalic,
        FontUnderline,
        FontStriked,
        VarCount
    };
    enum EColor : int
    {
        LineNumbersColor,
        ActiveLineColor,
        WhitespaceColor,
        BackgroundColor,
        DifferentLineColor,
        FakeLineColor,
        PairHighlightColor,
        DefaultFontColor,
        FindHighlightColor,
        ReadonlyTextColor,
        ColorCount
    };

    QM::SDK::IPreferenceVariable* Var(EVar eVar) const;
    bool Flag(EVar eVar) const;
    QM::SDK::SPrefColor Color(EColor eColor) const;
    int ReadFontSize() const;
    // The face and the height of both font forms.
    void FillFace(Win::LOGFONTW& lf) const;

    void RaiseFontChanged();

    QM::SDK::IApplication* m_pApp = nullptr;
    int m_nOverwrite = 0;
    QM::SDK::IPreferenceVariable* m_aVars[VarCount] = {};
    QM::SDK::IPreferenceVariable* m_aColors[ColorCount] = {};
    QM::SDK::IPreferenceVariable* m_pPairHighlightStyle = nullptr;
    // Shown on the preference page, which does not own it.
    CFontPreview* m_pFontPreview = nullptr;
    // The variables outlive the settings; these go with them.
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

} // namespace QM::Editor
