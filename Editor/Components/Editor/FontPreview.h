#pragma once
// The sample of the editor's font on its preference page: a white box showing
// "AaBbCcXxYyZzFFF" in the font as the page's controls have it, before the user confirms.

#include "Interface/SDK/IPreferenceTab.h"
#include "Win/Gui/Gdi.h"
#include "Win/Gui/Wnd.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <vector>

namespace QM::SDK
{
class IPreferenceVariable;
}

namespace QM::Editor
{

// The box itself: paints the sample centred on white in the font it is given.
class CPreviewArea : public Win::CWnd
{
public:
    static constexpr const wchar_t* kSample = L"AaBbCcXxYyZzFFF";

    void SetPreviewFont(Win::CFont* pFont) { m_pFont = pFont; }
    void Paint(Win::CDC& dc);

protected:
    void OnPaint() override;

private:
    Win::CFont* m_pFont = nullptr;
};

class CFontPreview : public QM::SDK::IPFCustomControl
{
public:
    // The variables of the face name, the size in points, bold, italic, strike-out and underline.
    CFontPreview(QM::SDK::IPreferenceVariable* pFace, QM::SDK::IPreferenceVariable* pSize,
                 QM::SDK::IPreferenceVariable* pBold, QM::SDK::IPreferenceVariable* pItalic,
                 QM::SDK::IPreferenceVariable* pStrike, QM::SDK::IPreferenceVariable* pUnderline,
                 const Win::RECT& rc);
    virtual ~CFontPreview();
    CFontPreview(const CFontPreview&) = delete;
    CFontPreview& operator=(const CFontPreview&) = delete;

    int Create(Win::CWnd* pParent, int nId) override;
    void Apply() override {}
    void Cancel() override {}
    void Show() override {}
    void Release() override;

    // The font the sample is drawn in, as last built from the edited values.
    const Win::LOGFONTW& GetLogFont() const { return m_logFont; }
    CPreviewArea& GetArea() { return m_area; }

    int m_nValid = 10;

private:
    void BuildFont();

    std::vector<QM::SDK::IPreferenceVariable*> m_aVars;
    Win::RECT m_rc;
    CPreviewArea m_area;
    std::unique_ptr<Win::CFont> m_pFont;
    Win::LOGFONTW m_logFont{};
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

} // namespace QM::Editor
