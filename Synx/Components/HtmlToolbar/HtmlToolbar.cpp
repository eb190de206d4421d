#include "Synx/Components/HtmlToolbar/HtmlToolbar.h"

#include "Interface/Base/Check.h"
#include "Interface/Controls/IControlService.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IToolBar.h"
#include "Synx/Components/HtmlToolbar/HtmlCommands.h"
#include "Synx/Components/HtmlToolbar/HtmlPickers.h"

#include <boost/bind/bind.hpp>

namespace QM::SyntaxParser
{

namespace HtmlToolbarDetail
{

// The strip's cells: 16 by 16 pixels, silver transparent.
constexpr Win::UINT kIconStrip = 2003;
constexpr int kIconSize = 16;
constexpr Win::COLORREF kIconMask = Win::RGB(192, 192, 192);

using E = SHtmlToolbarEntry;

} // namespace HtmlToolbarDetail

using namespace HtmlToolbarDetail;

const std::vector<SHtmlToolbarEntry>& CHtmlToolbar::Entries()
{
    static const std::vector<SHtmlToolbarEntry> s_aEntries = {
        {E::Head, L"Bold", 0, E::Empty, nullptr, nullptr},
        {E::Entry, L"Bold", 0, E::State, L"<b>", L"</b>"},
        {E::Entry, L"Strong", 0, E::State, L"<strong>", L"</strong>"},
        {E::Head, L"Italic", 1, E::Empty, nullptr, nullptr},
        {E::Entry, L"Italic", 1, E::State, L"<i>", L"</i>"},
        {E::Entry, L"Em", 1, E::State, L"<em>", L"</em>"},
        {E::Button, L"Underline", 2, E::State, L"<u>", L"</u>"},
        {E::Button, L"Font", 3, E::Simple, L"<font>", L"</font>"},
        {E::Button, L"Color", 4, E::Color, nullptr, nullptr},
        {E::Button, L"Non-breaking space", 5, E::Overwritable, L"&nbsp;", L""},
        {E::Button, L"Break", 6, E::Simple, L"<br/>", L""},
        {E::Button, L"Paragraph", 7, E::Simple, L"<p>", L"</p>"},
        {E::Head, L"Heading", 8, E::Empty, nullptr, nullptr},
        {E::Entry, L"H1", 8, E::Simple, L"<h1>", L"</h1>"},
        {E::Entry, L"H2", 8, E::Simple, L"<h2>", L"</h2>"},
        {E::Entry, L"H3", 8, E::Simple, L"<h3>", L"</h3>"},
        {E::Entry, L"H4", 8, E::Simple, L"<h4>", L"</h4>"},
        {E::Entry, L"H5", 8, E::Simple, L"<h5>", L"</h5>"},
        {E::Button, L"Image", 9, E::Image, nullptr, nullptr},
        {E::Button, L"Anchor", 10, E::Simple, L"<a href=\"\">", L"</a>"},
        {E::Button, L"Horizontal Ruler", 11, E::Simple, L"<hr/>", L""},
        {E::Button, L"Comment", 12, E::Simple, L"<!--", L"-->"},
        {E::Button, L"Special character", 13, E::SpecChar, nullptr, nullptr},
        {E::Button, L"Center", 15, E::State, L"<center>", L"</center>"},
        {E::Head, L"Div/Span", 26, E::Empty, nullptr, nullptr},
        {E::Entry, L"Div", 26, E::State, L"<div>", L"</div>"},
        {E::Entry, L"Span", 26, E::State, L"<span>", L"</span>"},
        {E::Button, L"Block Quotation", 16, E::State, L"<blockquote>", L"</blockquote>"},
        {E::Button, L"Preformat", 17, E::State, L"<pre>", L"</pre>"},
        {E::Head, L"List", 18, E::Empty, nullptr, nullptr},
        {E::Entry, L"Unordered List", 18, E::List, L"ul", L"li"},
        {E::Entry, L"Ordered List", 18, E::List, L"ol", L"li"},
        {E::Entry, L"Definition List", 18, E::Simple, L"<dl>\r\n\t<dt>", L"</dt>\n\t<dd></dd>\n</dl>"},
        {E::Button, L"Table", 14, E::Table, nullptr, nullptr},
        {E::Button, L"Script", 19, E::Simple, L"<script type=\"text/javascript\">\r\n<!--",
         L"\r\n\t\r\n//-->\r\n</script>"},
        {E::Button, L"Applet", 20, E::Simple, L"<applet code=\"", L"\">\r\n</applet>"},
        {E::Button, L"Form", 22, E::Simple, L"<form>", L"</form>"},
        {E::Head, L"Form Control", 23, E::Empty, nullptr, nullptr},
        {E::Entry, L"Text Box", 23, E::Simple, L"<input type=\"text\" />", L""},
        {E::Entry, L"List Box", 23, E::Select, nullptr, nullptr},
        {E::Entry, L"Radio Button", 23, E::Simple, L"<input type=\"radio\" />", L""},
        {E::Entry, L"Check Box", 23, E::Simple, L"<input type=\"checkbox\" />", L""},
        {E::Entry, L"Text Area", 23, E::Simple, L"<textarea>", L"</textarea>"},
        {E::Entry, L"Reset Button", 23, E::Simple, L"<input type=\"reset\" />", L""},
        {E::Entry, L"Submit Button", 23, E::Simple, L"<input type=\"submit\" />", L""},
        {E::Entry, L"Password Box", 23, E::Simple, L"<input type=\"password\" />", L""},
        {E::Entry, L"Hidden Field", 23, E::Simple, L"<input type=\"hidden\" />", L""},
        {E::Entry, L"Image Box", 23, E::Simple, L"<input type=\"image\" src=\"", L"\" />"},
        {E::Entry, L"File Select", 23, E::Simple, L"<input type=\"file\" />", L""},
        {E::Entry, L"Label", 23, E::Simple, L"<label for=\"\">", L"</label>"},
        {E::Entry, L"Fieldset", 23, E::Simple, L"<fieldset>", L"</fieldset>"},
        {E::Button, L"Image Map", 24, E::Simple, L"<map>\r\n\t<area shape=", L"\"\" href=\"\">\r\n</map>"},
        {E::Button, L"Frame", 25, E::Simple, L"<frameset>\r\n\t<frame src=",
         L"\"\" name=\"\" />\r\n\t<frame src=\"\" name=\"\" />\r\n</frameset>"},
        {E::CommandOnly, L"Sup", -1, E::Simple, L"<sup>", L"</sup>"},
        {E::CommandOnly, L"Sub", -1, E::Simple, L"<sub>", L"</sub>"},
    };
    return s_aEntries;
}

QM::SDK::ICommand* CHtmlToolbar::MakeCommand(QM::SDK::IApplication* pApplication,
                                             const std::shared_ptr<SHtmlToolbarPlace>& pPlace,
                                             const SHtmlToolbarEntry& entry, Win::HICON hIcon)
{
    const std::wstring sCaption = entry.szCaption;
    const std::wstring sOpen = entry.szOpen ? entry.szOpen : L"";
    const std::wstring sClose = entry.szClose ? entry.szClose : L"";
    switch (entry.eClass)
    {
    case E::Empty: return new QM::SDK::CEmptyCmd(sCaption, hIcon);
    case E::Simple: return new CSimpleHTCommand(pApplication, sCaption, sOpen, sClose, hIcon);
    case E::State: return new CStateHTCommand(pApplication, sCaption, sOpen, sClose, hIcon);
    case E::Overwritable: return new COverwritableHTCommand(pApplication, sCaption, sOpen, hIcon);
    case E::Image: return new CImageHTCommand(pApplication, sCaption, hIcon);
    case E::List: return new CListHTCommand(pApplication, sCaption, sOpen, sClose, hIcon);
    case E::Select: return new CSelectHTCommand(pApplication, sCaption, hIcon);
    case E::Color: return new CColorHTCommand(pApplication, pPlace, sCaption, hIcon);
    case E::Table: return new CTableHTCommand(pApplication, pPlace, sCaption, hIcon);
    case E::SpecChar: return new CSpecCharHTCommand(pApplication, pPlace, sCaption, hIcon);
    }
    return nullptr;
}

CHtmlToolbar::CHtmlToolbar(QM::SDK::IApplication* pApplication, QM::SDK::IMainFrame* pFrame,
                           Controls::IIconList* pIcons)
    : m_pFrame(pFrame), m_pPlace(std::make_shared<SHtmlToolbarPlace>())
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pFrame), 18, kHtmlToolbarSource);
    m_destroyed = pFrame->sigMainFrameDestroyed.connect(
        boost::bind(&CHtmlToolbar::OnMainFrameDestroyed, this, boost::placeholders::_1));
    QM::SDK::IToolBar* pToolBar = pFrame->CreateToolBar(kName, kPlacement);
    if (!pToolBar)
        return;
    m_pPlace->pToolBar = pToolBar;
    m_pPlace->pFrame = pFrame;
    // The choice of the drop-down button whose entries follow.
    std::shared_ptr<SHtmlChoice> pChoice;
    for (const SHtmlToolbarEntry& entry : Entries())
    {
        const Win::HICON hIcon = pIcons && entry.nIcon >= 0 ? pIcons->GetIcon(entry.nIcon) : nullptr;
        QM::SDK::ICommand* pCommand = nullptr;
        if (entry.eKind == E::Head)
        {
            pChoice = std::make_shared<SHtmlChoice>();
            pCommand = new CHeadHTCommand(pApplication, entry.szCaption, hIcon, pChoice);
        }
        else
            pCommand = MakeCommand(pApplication, m_pPlace, entry, hIcon);
        if (entry.eKind == E::Entry)
            if (auto* pMarkup = dynamic_cast<CHTCommandBase*>(pCommand))
                pMarkup->SetChoice(pChoice);
        switch (entry.eKind)
        {
        case E::Button: pToolBar->AddButton(pCommand, -1, Win::RECT{}, 0); break;
        case E::Head: pToolBar->AddMenuButton(pCommand, -1); break;
        case E::Entry:
            // The entry goes into the drop-down of the last head, found by its caption.
            for (auto it = Entries().rbegin(); it != Entries().rend(); ++it)
                if (&*it < &entry && it->eKind == E::Head)
                {
                    if (QM::SDK::IMenuItem* pMenu = pToolBar->FindMenuButton(it->szCaption))
                        pMenu->AddCommand(pCommand, -1, 0);
                    else
                        pCommand->Release();
                    break;
                }
            break;
        case E::CommandOnly: pFrame->GetCommandsStorage()->AddCommand(pCommand, 0); break;
        }
    }
    pToolBar->AdjustLayout();
    pToolBar->Show(false);
    pToolBar->Show(true);
}

CHtmlToolbar::~CHtmlToolbar()
{
    m_pPlace->pToolBar = nullptr;
    m_pPlace->pFrame = nullptr;
}

void CHtmlToolbar::OnMainFrameDestroyed(QM::SDK::IMainFrame*)
{
    delete this;
}

CHtmlToolbarsManager::~CHtmlToolbarsManager()
{
    if (m_pIcons)
        m_pIcons->Release();
}

void CHtmlToolbarsManager::Init(QM::SDK::IApplication* pApplication, QM::SDK::IMainFrame* pFrame)
{
    m_pApplication = pApplication;
    if (!m_pIcons)
        if (Controls::IControlService* pService = pApplication->GetControlService())
            if ((m_pIcons = pService->CreateIconList()) != nullptr)
                m_pIcons->Load(kIconStrip, kIconSize, kIconSize, kIconMask);
    OnMainFrameCreated(pFrame);
}

void CHtmlToolbarsManager::OnMainFrameCreated(QM::SDK::IMainFrame* pFrame)
{
    // The toolbar object deletes itself with the frame.
    new CHtmlToolbar(m_pApplication, pFrame, m_pIcons);
}

} // namespace QM::SyntaxParser
