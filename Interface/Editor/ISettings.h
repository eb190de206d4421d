#pragma once
// The editor settings shared by every edit view: the options an edit reads and
// the options, fonts and colours the text area is painted with. Every change
// made on the preferences page comes out as one of the signals below.

#include "Interface/SDK/IPreferenceVariable.h"
#include "Win/Liveness.h"
#include "Win/Types.h"

#include <boost/signals2/signal.hpp>

#include <string>

namespace Win
{
struct LOGFONTW;
}

namespace QM::Editor
{

class IDocBuffer;

class ISettings
{
public:
    ISettings() { Win::MarkAlive(this); }
    ISettings(const ISettings&) = delete;
    ISettings& operator=(const ISettings&) = delete;

    // Any of the font variables changed (fired first), then once more after it.
    boost::signals2::signal<void()> sigFontChanged;
    boost::signals2::signal<void()> sigFontChangedAfter;
    boost::signals2::signal<void()> sigLineNumbersChanged;
    boost::signals2::signal<void()> sigActiveLineChanged;
    boost::signals2::signal<void()> sigLineBreaksChanged;
    boost::signals2::signal<void()> sigTabsAndSpacesChanged;
    boost::signals2::signal<void()> sigWordWrapChanged;
    boost::signals2::signal<void(bool)> sigCodeFoldingChanged;
    boost::signals2::signal<void()> sigOverwriteModeChanged;
    boost::signals2::signal<void()> sigReservedChanged;
    boost::signals2::signal<void()> sigTabSizeChanged;

    // The validity word: 10 from construction, 100 once destruction began.
    int m_nValid = 10;

    // "editor_wordwrap"; its change raises sigWordWrapChanged.
    virtual void SetWordWrap(bool bWrap) = 0;
    // "editor_showlinenumbers", then sigLineNumbersChanged.
    virtual void SetShowLineNumbers(bool bShow) = 0;
    // The user's editor font with its style (weight 700 when bold, italic,
    // underline, strike-out); the height in screen pixels, negative.
    virtual Win::LOGFONTW& GetFont(Win::LOGFONTW& lf) = 0;
    // Face and height only; every other field 0.
    virtual Win::LOGFONTW& GetPlainFont(Win::LOGFONTW& lf) = 0;
    // The "editor_tabsize" preference, 1 to 32 (a stored value of 0 or less
    // reads as 4, a larger one as 32).
    virtual int GetTabSize() = 0;
    // "editor_wordwrap"
    virtual bool GetWordWrap() = 0;
    // "editor_codefolding"
    virtual bool GetCodeFolding() = 0;
    // Overwrite typing, shared by every view; not a preference.
    virtual bool GetOverwriteMode() = 0;
    // Stores a different value and raises sigOverwriteModeChanged.
    virtual void SetOverwriteMode(bool bOverwrite) = 0;
    // "editor_showlinenumbers"
    virtual bool GetShowLineNumbers() = 0;
    // The colour items, whole records (flags, background, text).
    virtual QM::SDK::SPrefColor& GetLineNumbersColor(QM::SDK::SPrefColor& color) = 0;
    // "editor_activeline"
    virtual bool GetHighlightActiveLine() = 0;
    virtual QM::SDK::SPrefColor& GetActiveLineColor(QM::SDK::SPrefColor& color) = 0;
    // Always RGB(10, 36, 106).
    virtual Win::COLORREF GetSelectionColor() = 0;
    virtual QM::SDK::SPrefColor& GetWhitespaceColor(QM::SDK::SPrefColor& color) = 0;
    // Background of the item "Background".
    virtual Win::COLORREF GetBackgroundColor() = 0;
    // Text colour of the item "Default font color".
    virtual Win::COLORREF GetDefaultTextColor() = 0;
    // Backgrounds of "Different line" and "Fake line" (file comparison).
    virtual Win::COLORREF GetDifferentLineColor() = 0;
    virtual Win::COLORREF GetFakeLineColor() = 0;
    // "editor_tabsspases", "editor_linebreak", "editor_iguides"
    virtual bool GetShowTabsAndSpaces() = 0;
    virtual bool GetShowLineBreaks() = 0;
    virtual bool GetShowIndentGuides() = 0;
    // "editor_autofill", "editor_autoindent"
    virtual bool GetAutoFill() = 0;
    virtual bool GetAutoIndent() = 0;
    // The "Use spaces instead tab" preference ("editor_indentwithspaces").
    virtual bool GetIndentWithSpaces() = 0;
    // "editor_fontsize" + nDelta, kept within 3 to 60; raises the two font signals.
    virtual void ChangeFontSize(int nDelta) = 0;
    // "editor_smarthighlighting"
    virtual bool GetSmartHighlighting() = 0;
    // Passed on unchanged to the application's crash report.
    virtual void WriteCrashDump(const std::wstring& sPath, IDocBuffer* pBuffer) = 0;

protected:
    virtual ~ISettings()
    {
        m_nValid = 100;
        Win::MarkDead(this);
    }
};

} // namespace QM::Editor

namespace QM::Base
{

// Settings are tested through the live-object table, never by reading freed memory.
inline bool IsAlive(const QM::Editor::ISettings* p)
{
    return p && Win::IsMarkedAlive(p) && p->m_nValid == 10;
}

} // namespace QM::Base
