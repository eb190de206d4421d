#include "Lib/pluginkit/HtmlErrorDlg.h"

#include "Lib/pluginkit/RandomToken.h"
#include "Web/WebView.h"
#include "Win/File.h"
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

void ShowAnswerPage(const std::string& sBody, const std::wstring& sPageFolder, const std::wstring& sPrefix,
                    const FShowErrorPage& fnShow, Win::CWnd* pParent)
{
    // The server's page may echo credentials: a file of the user's own, gone once it was seen.
    const std::wstring sPage = sPageFolder + sPrefix + RandomToken(L"abcdefghijklmnopqrstuvwxyz", 12) + L".html";
    try
    {
        Win::MakePrivateFile(sPage);
        Win::WriteFileAtomic(sPage, "<html><body>" + sBody + "</body></html>");
        if (fnShow)
            fnShow(sPage);
        else
        {
            CHtmlErrorDlg dialog(sPage, pParent);
            dialog.DoModal();
        }
    }
    catch (const Win::CFileError&)
    {
    }
    try
    {
        if (Win::EntryExists(sPage))
            Win::RemoveFile(sPage);
    }
    catch (const Win::CFileError&)
    {
    }
}

} // namespace QM::PluginKit
