#pragma once
// The preview mode of a document frame, as plug-ins show a page or a text in it.

#include <string>

namespace QM::PagePeek
{

class IWebBrowserModeView
{
public:
    virtual void Navigate(const std::wstring& sUrl) = 0;
    virtual void ShowText(const std::wstring& sText) = 0;

protected:
    virtual ~IWebBrowserModeView() = default;
};

} // namespace QM::PagePeek
