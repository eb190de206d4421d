#include "Lib/pluginkit/HtmlErrorDlg.h"

#include "Web/WebView.h"
#include "Win/Gui/DialogUnits.h"
#include "Win/Path.h"

#include <memory>

namespace QM::PluginKit
{

namespace
{

// Loads the one page it was made for and refuses every navigation after it.
class CLockedView : public Web::CWebView
{
public:
    explicit CLockedView(std::wstring sUrl) : m_sUrl(std::move(sUrl)) {}

protected:
    bool OnNavigationRequest(const std::wstring& sUrl, bool bMainFrame, bool bUser) override
    {
        if (m_bLoaded || !bMainFrame || bUser)
            return false;
        m_bLoaded = Web::NormalizeUrl(sUrl) == Web::NormalizeUrl(m_sUrl);
        return m_bLoaded;
    }

private:
    std::wstring m_sUrl;
    bool m_bLoaded = false;
};

} // namespace

CHtmlErrorDlg::CHtmlErrorDlg(const std::wstring& sPagePath, Win::CWnd* pParent)
    : Win::CDialog(L"Error", Win::DluToPixelsX(kWidthDlu), Win::DluToPixelsY(kHeightDlu), pParent),
      m_sPageUrl(Win::Path::FileUrlOfPath(sPagePath))
{
}

CHtmlErrorDlg::~CHtmlErrorDlg() = default;

bool CHtmlErrorDlg::OnInitDialog()
{
    auto pView = std::make_unique<CLockedView>(m_sPageUrl);
    pView->SetScriptsEnabled(false);
    pView->SetLocalOnly(true);
    if (pView->Create(this, 1, GetClientRect(), Win::WS_CHILD | Win::WS_VISIBLE))
    {
        // A view goes with its window, as the dialog's window takes it along.
        m_pView = pView.release();
        m_pView->Navigate(m_sPageUrl, false);
    }
    return true;
}

} // namespace QM::PluginKit
