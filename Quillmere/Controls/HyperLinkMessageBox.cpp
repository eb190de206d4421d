#include "Quillmere/Controls/HyperLinkMessageBox.h"

#include "Polyglot/Polyglot.h"
#include "Win/Gui/DialogUnits.h"
#include "Win/Gui/Keys.h"
#include "Win/Shell.h"
#include "Lib/navigator/DesktopOpener.h"

#include <algorithm>
#include <string_view>

using namespace Win;
using QM::Polyglot::CPolyglot;

namespace
{

// How far from a character's position a press still counts as on that character.
constexpr int kHitLeft = 3;
constexpr int kHitRight = 11;
constexpr int kHitAbove = 3;
constexpr int kHitBelow = 19;

bool IsLineBreak(wchar_t c)
{
    return c == L'\r' || c == L'\n';
}

} // namespace

std::vector<SLinkRange> FindMessageLinks(const std::wstring& sMessage)
{
    static constexpr std::wstring_view kScheme = L"http://";
    // White space as the C locale has it: space, tab, line feed, vertical tab, form feed, return.
    auto IsSpace = [](wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); };
    std::vector<SLinkRange> aLinks;
    std::size_t nFrom = 0;
    for (std::size_t nStart; (nStart = sMessage.find(kScheme, nFrom)) != std::wstring::npos;)
    {
        std::size_t nEnd = nStart + kScheme.size();
        while (nEnd < sMessage.size() && !IsSpace(sMessage[nEnd]))
            ++nEnd;
        // An address that runs to the end of the message is none, and holds every later one.
        if (nEnd == sMessage.size())
            break;
        aLinks.emplace_back(int(nStart), int(nEnd));
        nFrom = nEnd + 1;
    }
    return aLinks;
}

// Message --------------------------------------------------------------------------------------

void CMessageRichEdit::SetMessage(const std::wstring& sMessage)
{
    m_sMessage = sMessage;
    m_aLinks = FindMessageLinks(sMessage);
    m_aMessagePos.clear();
    // The text goes in as RTF: the links underlined in the colour RGB(0, 0, 255) (colour 1).
    std::wstring sRtf = L"{\\rtf1{\\colortbl;\\red0\\green0\\blue255;}";
    std::size_t nLink = 0;
    for (std::size_t i = 0; i < sMessage.size(); ++i)
    {
        const int n = int(i);
        if (nLink < m_aLinks.size() && n == m_aLinks[nLink].first)
            sRtf += L"{\\ul\\cf1 ";
        const wchar_t c = sMessage[i];
        m_aMessagePos.push_back(n);
        if (IsLineBreak(c))
        {
            sRtf += L"\\par ";
            if (c == L'\r' && i + 1 < sMessage.size() && sMessage[i + 1] == L'\n')
                ++i;
        }
        else if (c == L'\\' || c == L'{' || c == L'}')
        {
            sRtf += L'\\';
            sRtf += c;
        }
        else
            sRtf += c;
        if (nLink < m_aLinks.size() && int(i) + 1 == m_aLinks[nLink].second)
        {
            sRtf += L"}";
            ++nLink;
        }
    }
    sRtf += L"}";
    StreamInRtf(sRtf, false);
    SetSel(0, 0);
}

int CMessageRichEdit::LinkAt(POINT point) const
{
    const int nChar = CharFromPos(point);
    if (nChar < 0 || nChar >= int(m_aMessagePos.size()))
        return -1;
    const POINT ptChar = PosFromChar(nChar);
    if (point.x < ptChar.x - kHitLeft || point.x > ptChar.x + kHitRight || point.y < ptChar.y - kHitAbove ||
        point.y > ptChar.y + kHitBelow)
        return -1;
    const int nPos = m_aMessagePos[std::size_t(nChar)];
    for (std::size_t i = 0; i < m_aLinks.size(); ++i)
        if (nPos >= m_aLinks[i].first && nPos < m_aLinks[i].second)
            return int(i);
    return -1;
}

LRESULT CMessageRichEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const POINT point{short(LOWORD(lParam)), short(HIWORD(lParam))};
    switch (message)
    {
    case WM_LBUTTONDOWN:
    {
        // Never the control's own handling: the press neither moves the caret nor selects.
        const int nLink = LinkAt(point);
        if (nLink >= 0)
        {
            const SLinkRange& link = m_aLinks[std::size_t(nLink)];
            QM::SDK::OpenWithDesktop(m_sMessage.substr(std::size_t(link.first), std::size_t(link.second - link.first)),
                                     this);
        }
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        return 0;
    case WM_SETCURSOR:
    {
        POINT pt = GetCursorPos();
        ScreenToClient(&pt);
        SetCursor(LoadStandardCursor(LinkAt(pt) >= 0 ? EStdCursor::Hand : EStdCursor::Arrow));
        return 1;
    }
    default:
        return CRichEditCtrl::WindowProc(message, wParam, lParam);
    }
}

// Buttons ------------------------------------------------------------------------------------

LRESULT CHLMBButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && wParam == VK_RETURN)
    {
        m_pBox->SetResult(m_nResult);
        return 0;
    }
    return CButton::WindowProc(message, wParam, lParam);
}

// Box ----------------------------------------------------------------------------------------

CHyperLinkMessageBox::CHyperLinkMessageBox(const std::wstring& sText, UINT nType,
                                           const std::wstring& sCustomCaption, CWnd* pParent)
    : CDialog(L"Message", DluToPixelsX(206), DluToPixelsY(167), pParent), m_sText(sText), m_nType(nType),
      m_sCustomCaption(sCustomCaption)
{
    // Closed without a button (Escape, the close box), the box answers Cancel, which no
    // caller takes for Yes or OK.
    m_nResult = IDCANCEL;
    DoModal();
}

void CHyperLinkMessageBox::SetResult(int nResult)
{
    m_nResult = nResult;
    EndDialog(nResult);
}

bool CHyperLinkMessageBox::OnInitDialog()
{
    m_message.Create(this, kMessageId, DluToPixelsRect(7, 7, 192, 131),
                     WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP);
    // A message box's text is read whole: a long line breaks at the box's width.
    m_message.SetWordWrap(true);
    m_message.SetMessage(m_sText);
    struct SButton
    {
        CHLMBButton* pButton;
        UINT nID;
        const wchar_t* pszText;
        RECT rect;
        DWORD dwStyle;
    };
    const SButton aButtons[] = {
        {&m_yes, kYesId, L"YES", DluToPixelsRect(23, 145, 50, 14), BS_PUSHBUTTON},
        {&m_no, kNoId, L"NO", DluToPixelsRect(79, 145, 50, 14), BS_PUSHBUTTON},
        {&m_cancel, kCancelId, L"CANCEL", DluToPixelsRect(135, 145, 50, 14), BS_PUSHBUTTON},
        {&m_ok, kOkId, L"OK", DluToPixelsRect(149, 145, 50, 14), BS_DEFPUSHBUTTON},
        {&m_custom, kCustomId, L"Custom", DluToPixelsRect(7, 145, 50, 14), BS_PUSHBUTTON},
    };
    for (const SButton& button : aButtons)
        button.pButton->Create(CPolyglot::LoadStr(button.pszText), WS_CHILD | WS_TABSTOP | button.dwStyle,
                               button.rect, this, button.nID);
    CHLMBButton* pFocus = &m_ok;
    std::vector<CHLMBButton*> aShown;
    if (m_nType == kYesNoCancel)
    {
        aShown = {&m_yes, &m_no, &m_cancel};
        pFocus = &m_cancel;
    }
    else if (m_nType == kYesNo)
    {
        aShown = {&m_yes, &m_no};
        pFocus = &m_no;
    }
    else
    {
        aShown = {&m_ok};
        if (m_nType == kOkCustom)
        {
            // The caller's caption, as given.
            m_custom.SetWindowText(m_sCustomCaption);
            aShown.push_back(&m_custom);
        }
    }
    // Buttons not of the set are hidden for good, not merely left unshown: a child window
    // shows with its dialog unless it was hidden.
    for (const SButton& button : aButtons)
    {
        const bool bShown = std::find(aShown.begin(), aShown.end(), button.pButton) != aShown.end();
        button.pButton->ShowWindow(bShown ? SW_SHOW : SW_HIDE);
    }
    pFocus->SetFocus();
    return false;
}

bool CHyperLinkMessageBox::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A button released over itself.
    if (HIWORD(wParam) == BN_CLICKED)
        for (CHLMBButton* pButton : {static_cast<CHLMBButton*>(&m_yes), static_cast<CHLMBButton*>(&m_no),
                                     static_cast<CHLMBButton*>(&m_cancel), static_cast<CHLMBButton*>(&m_ok),
                                     static_cast<CHLMBButton*>(&m_custom)})
            if (LOWORD(wParam) == pButton->GetDlgCtrlID() && pButton->IsWindow())
            {
                SetResult(pButton->GetResult());
                return true;
            }
    return CDialog::OnCommand(wParam, lParam);
}
