#pragma once
// The dialog that shows an error page a plug-in received (a web server's answer to an installer
// script): captioned "Error", 388 x 224 dialog units, the page shown from a local file with the
// page's scripts off, every other navigation refused and nothing loaded from the network (the
// page is outside text and may echo credentials). The file lies in the plug-in's private state
// folder; the caller removes it after the dialog.

#include "Win/Gui/Dialog.h"

#include <functional>
#include <string>

namespace Web
{
class CWebView;
}

namespace QM::PluginKit
{

class CHtmlErrorDlg : public Win::CDialog
{
public:
    static constexpr int kWidthDlu = 388;
    static constexpr int kHeightDlu = 224;

    explicit CHtmlErrorDlg(const std::wstring& sPagePath, Win::CWnd* pParent = nullptr);
    ~CHtmlErrorDlg() override;

    const std::wstring& GetPageUrl() const { return m_sPageUrl; }
    // While the dialog runs: its web view (it goes with the dialog's window).
    Web::CWebView* GetView() const { return m_pView; }

protected:
    bool OnInitDialog() override;

private:
    std::wstring m_sPageUrl;
    Web::CWebView* m_pView = nullptr;
};

// Shows an error page (the page's file) and returns when it is closed.
using FShowErrorPage = std::function<void(const std::wstring& sPage)>;
// An installer's answer as a page: written 0600 into sPageFolder (the plug-in's private state
// folder, ending with "/") as sPrefix + 12 random letters + ".html", shown by fnShow (the dialog
// when unset) and removed once it is closed. A page that cannot be written is not shown.
void ShowAnswerPage(const std::string& sBody, const std::wstring& sPageFolder, const std::wstring& sPrefix,
                    const FShowErrorPage& fnShow = {}, Win::CWnd* pParent = nullptr);

} // namespace QM::PluginKit
