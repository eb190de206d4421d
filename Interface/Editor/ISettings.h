#pragma once
// The editor settings shared by every edit view: the options an edit reads and
// the options, fonts and colours the text area is painted with. Every change
// made on the preferences page comes out as one of the signals below.

#include "Interface/SDK/IPreferenceVariable.h"
#include "Win/Types.h"

#include <boost/signals2/signal.hpp>

namespace Win
{
struct LOGFONTW;
}

namespace QM::Editor
{

class ISettings
{
public:
    ISettings() = default;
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

    // The user's editor font with its style (weight 700 when bold, italic,
    // underline, strike-out); the height in screen pixels, negative.
    virtual Win::LOGFONTW& GetFont(Win::LOGFONTW& lf) = 0;
    // Face and height only; every other field 0.
    virtual Win::LOGFONTW& GetPlainFont(Win::LOGFONTW& lf) = 0;
    // The "editor_tabsize" preference; never below 1 (a stored value of 0 or
    // less reads as 4).
    virtual int GetTabSize() = 0;
    // "editor_activeline"
    virtual bool GetHighlightActiveLine() = 0;
    // The colour items, whole records (flags, background, text).
    virtual QM::SDK::SPrefColor& GetActiveLineColor(QM::SDK::SPrefColor& color) = 0;
    // Always RGB(10, 36, 106).
    virtual Win::COLORREF GetSelectionColor() = 0;
    virtual QM::SDK::SPrefColor& GetWhitespaceColor(QM::SDK::SPrefColor& color) = 0;
    // Background of the item "Background".
    virtual Win::COLORREF GetBackgroundColor() = 0;
    // Text colour of the item "Default font color".
    virtual Win::COLORREF GetDefaultTextColor() = 0;
    virtual Win::COLORREF GetDifferentLineColor() = 0;
    virtual Win::COLORREF GetFakeLineColor() = 0;
    // "editor_tabsspases", "editor_linebreak", "editor_iguides"
    virtual bool GetShowTabsAndSpaces() = 0;
    virtual bool GetShowLineBreaks() = 0;
    virtual bool GetShowIndentGuides() = 0;
    // The "Use spaces instead tab" preference ("editor_indentwithspaces").
    virtual bool GetIndentWithSpaces() = 0;
    // "editor_smarthighlighting"
    virtual bool GetSmartHighlighting() = 0;

protected:
    virtual ~ISettings() = default;
};

} // namespace QM::Editor
