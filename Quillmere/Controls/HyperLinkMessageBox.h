#pragma once
// The message box with links (IMainFrame::MessageBoxWithLink): a modal box whose message shows
// every web address that starts with "http://" as a blue, underlined link a press opens with
// the desktop's "open" verb, over one of four button sets.

#include "Win/Gui/Dialog.h"
#include "Win/Gui/RichEdit.h"

#include <string>
#include <utility>
#include <vector>

// A link's place in a message: its first character and the one after its last.
using SLinkRange = std::pair<int, int>;

// The links of a message: every match of "(http://[^\s]*)\s", each search starting after the
// whole previous match. An address must be followed by a whitespace character.
std::vector<SLinkRange> FindMessageLinks(const std::wstring& sMessage);

class CHyperLinkMessageBox;

// The box's read-only message. A press on a link opens it; no press moves the caret or
// selects, and double-clicks are ignored. The hand cursor over a link, the arrow elsewhere.
class CMessageRichEdit : public Win::CRichEditCtrl
{
public:
    // Shows the message with its links marked.
    void SetMessage(const std::wstring& sMessage);
    const std::wstring& GetMessage() const { return m_sMessage; }
    const std::vector<SLinkRange>& GetLinks() const { return m_aLinks; }
    // The link under the point of the text area; -1 when none.
    int LinkAt(Win::POINT point) const;

    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;

private:
    std::wstring m_sMessage;
    std::vector<SLinkRange> m_aLinks;
    // The message's position of each character of the control (its paragraph marks stand for
    // the message's line breaks, "\r\n" included).
    std::vector<int> m_aMessagePos;
};

// A push button of the box: ends it with its result code when the left button is released
// over it, or when Enter reaches it while it has the focus.
class CHLMBButton : public Win::CButton
{
public:
    CHLMBButton(CHyperLinkMessageBox* pBox, int nResult) : m_pBox(pBox), m_nResult(nResult) {}
    int GetResult() const { return m_nResult; }
    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;

private:
    CHyperLinkMessageBox* m_pBox;
    int m_nResult;
};

class CHLMBButtonYes : public CHLMBButton
{
public:
    explicit CHLMBButtonYes(CHyperLinkMessageBox* pBox) : CHLMBButton(pBox, Win::IDYES) {}
};
class CHLMBButtonNo : public CHLMBButton
{
public:
    explicit CHLMBButtonNo(CHyperLinkMessageBox* pBox) : CHLMBButton(pBox, Win::IDNO) {}
};
class CHLMBButtonCancel : public CHLMBButton
{
public:
    explicit CHLMBButtonCancel(CHyperLinkMessageBox* pBox) : CHLMBButton(pBox, Win::IDCANCEL) {}
};
class CHLMBButtonOK : public CHLMBButton
{
public:
    explicit CHLMBButtonOK(CHyperLinkMessageBox* pBox) : CHLMBButton(pBox, Win::IDOK) {}
};

class CHyperLinkMessageBox : public Win::CDialog
{
public:
    // Control numbers of the box.
    static constexpr Win::UINT kMessageId = 1009;
    static constexpr Win::UINT kYesId = 1010;
    static constexpr Win::UINT kNoId = 1011;
    static constexpr Win::UINT kCancelId = 1012;
    static constexpr Win::UINT kOkId = 1013;
    static constexpr Win::UINT kCustomId = 1016;
    // The button sets.
    static constexpr Win::UINT kYesNoCancel = 3;
    static constexpr Win::UINT kYesNo = 4;
    static constexpr Win::UINT kOkCustom = 7;

    // Runs the box at once; its result is read afterwards. nType: 3 Yes, No and Cancel; 4 Yes
    // and No; 7 OK and a button with the caller's caption (result 7); anything else OK alone.
    CHyperLinkMessageBox(const std::wstring& sText, Win::UINT nType, const std::wstring& sCustomCaption,
                         Win::CWnd* pParent);

    // The button's code (6 Yes, 7 No or the custom button, 2 Cancel, 1 OK); 2 when the box was
    // closed without one (Escape, the close box).
    int GetResult() const { return m_nResult; }
    void SetResult(int nResult);

    CMessageRichEdit& GetMessageEdit() { return m_message; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(Win::WPARAM wParam, Win::LPARAM lParam) override;

private:
    std::wstring m_sText;
    Win::UINT m_nType;
    std::wstring m_sCustomCaption;
    int m_nResult = Win::IDCANCEL;
    CMessageRichEdit m_message;
    CHLMBButtonYes m_yes{this};
    CHLMBButtonNo m_no{this};
    CHLMBButtonCancel m_cancel{this};
    CHLMBButtonOK m_ok{this};
    CHLMBButtonNo m_custom{this};
};
