#pragma once
// The colour preview at the bottom of the colours page. For a language group it
// draws the group's sample character by character in the edited colours and
// style of each character's variable; for the group "Editor" it draws a small
// editor (line numbers, a dotted separator, five lines, the third one active).
// A click reports the variable under the mouse through m_sigPick. What is drawn
// always comes from the edited copies, so every change on the page shows
// before it is applied.

#include "Quillmere/ColorSchemes/ColorGroups.h"
#include "Win/Gui/Gdi.h"
#include "Win/Gui/Wnd.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Win
{
class CDC;
}

namespace QM::SDK
{

class IASManager;

struct SPreviewChar
{
    IPreferenceVariable* m_pVariable = nullptr;
    // "<variable>_fnt", or null when the region has no style.
    IPreferenceVariable* m_pStyle = nullptr;
    wchar_t m_ch = 0;
    // Where it was drawn last.
    Win::RECT m_rc{};
};

class CColorPreview : public Win::CWnd
{
public:
    static constexpr Win::UINT kControlId = 15;

    explicit CColorPreview(IASManager* pManager);
    ~CColorPreview() override;

    // Fired with the variable under a left click.
    boost::signals2::signal<void(IPreferenceVariable*)> m_sigPick;

    bool CreatePreview(Win::CWnd* pParent, const Win::RECT& rc);
    // The sample of a group (a later one for the same group wins); the group becomes the one
    // shown. Raises QM::Base::CWorkError when "editor_fontname" or "editor_fontsize" does not
    // exist.
    void SetSample(const std::vector<SColorSample>& aSamples, const std::wstring& sGroup);
    // The group shown; redraws at once.
    void SetGroup(const std::wstring& sGroup);
    const std::wstring& GetGroup() const { return m_sGroup; }
    // Invalidates, erases and repaints now.
    void Redraw();
    // The font from the edited editor font name, always 10 points, in the style in force.
    // Raises as SetSample.
    void BuildFont();

    // Draws the preview into a device context of the window's size.
    void Paint(Win::CDC& dc);
    // As a left click at the point.
    void Pick(Win::POINT pt);

    // The characters drawn for the shown group (null when it has no sample), and the editor
    // picture's areas, as the last painting left them.
    const std::vector<SPreviewChar>* GetCharacters() const;
    const Win::RECT& GetLineNumberArea() const { return m_rcLineNumbers; }
    const Win::RECT& GetActiveLineArea() const { return m_rcActiveLine; }
    const Win::CFont& GetFont() const { return m_font; }

protected:
    void OnPaint() override;
    void OnLButtonDown(Win::UINT nFlags, Win::POINT point) override;
    bool OnSetCursor(Win::CWnd* pWnd, Win::UINT nHitTest, Win::UINT message) override;

private:
    struct SGroupEntry
    {
        std::wstring m_sGroup;
        std::vector<SPreviewChar> m_aChars;
    };

    void FindFontVariables();
    Win::COLORREF GroupBackground() const;
    void PaintEditor(Win::CDC& dc, const Win::RECT& rc);
    SGroupEntry* CurrentEntry();

    IASManager* m_pManager;
    std::vector<SColorSample> m_aSamples;
    std::vector<SGroupEntry> m_aEntries;
    std::wstring m_sGroup;
    IPreferenceVariable* m_pFontName = nullptr;
    IPreferenceVariable* m_pFontSize = nullptr;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
    Win::CFont m_font;
    int m_nStyle = 0;
    Win::CPen m_pen;
    Win::RECT m_rcLineNumbers{};
    Win::RECT m_rcActiveLine{};
};

} // namespace QM::SDK
