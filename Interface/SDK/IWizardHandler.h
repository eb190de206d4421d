#pragma once
// The HTML wizard's two faces. A plug-in describes the wizard's pages in a pages document and
// runs it with IMainFrame::RunHtmlWizard, handing over its IWizardHandler; the wizard dialog
// shows the pages, keeps what the user enters, and tells the handler about clicks, the values
// to check and the values to act on, as a result document:
//
//   <root>
//   <page>
//   <control name="..." value="..." type="checkbox|radio|text|list"/>
//   </page>
//   </root>
//
// one page element per page that has a body, in wizard order.

#include <string>

namespace QM::SDK
{

class IHTMLWizard;

class IWizardHandler
{
public:
    // The user pressed Finish: an error text keeps the wizard on its page and shows the text;
    // an empty one accepts.
    virtual std::wstring Validate(const std::wstring& sResult) = 0;
    // After Validate accepted, before the dialog closes.
    virtual void Finish(const std::wstring& sResult) = 0;
    // An element of the shown page that carries a control's name was clicked or typed into:
    // the control's name and its value as text. The handler may rebuild a page through pWizard.
    virtual void OnControl(const std::wstring& sName, const std::wstring& sValue, IHTMLWizard* pWizard) = 0;

protected:
    ~IWizardHandler() = default;
};

class IHTMLWizard
{
public:
    // Rebuilds the page that the page description (one page element of the pages document)
    // names: its controls, keeping the value of each control whose new value is empty, and its
    // body. The shown page is reloaded at once; a name no page with a body has does nothing.
    virtual void UpdatePage(const std::wstring& sPage) = 0;

protected:
    ~IHTMLWizard() = default;
};

} // namespace QM::SDK
