#pragma once
// A read-only rich text control that takes its text as RTF, as the system's output windows
// stream it: a small subset of RTF (groups, \par, \line, \tab, \cfN with a colour table, \fsN,
// \b, \i, \ul, \plain, \pard, \fiN, \liN, \txN, \uN with \ucN, \'hh, escaped \\ \{ \}; other
// control words and ignorable destinations are skipped). Text runs of the RTF are always put in
// as plain text: nothing in them is read as markup.
//
// Lines are the control's paragraphs. Character positions count the characters of the
// document with every paragraph mark as one character, as a rich-edit control does.
// Coordinates are those of the text area (the control's client area without its scroll bars).

#include "Win/Gui/Wnd.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QContextMenuEvent;
class QMouseEvent;

namespace Win
{

class CDC;
class CFont;
namespace Detail
{
class CRichTextLines;
class IRtfSink;
} // namespace Detail

// Lines for CRichEditCtrl::StreamInRtfLines that share a decoration (RTF control words such as
// "\cf2 "): their plain texts. Both are the caller's, for the call.
struct SRtfLines
{
    std::wstring_view sDecoration;
    std::span<const std::wstring> aTexts;
};

class CRichEditCtrl : public CWnd
{
public:
    // What holds the text: a text document (editable, laid out whole), or a read-only list of
    // lines that lays out only the lines in view, for output that grows to tens of thousands
    // of lines. Both read the same RTF and answer every call below alike; the list does not
    // edit (SetReadOnly(false) leaves it read-only).
    enum class EModel
    {
        Document,
        Lines
    };

    explicit CRichEditCtrl(EModel eModel = EModel::Document);
    ~CRichEditCtrl() override;

    // Reads the RTF and puts it in place of the selection (bSelection) or of the whole text.
    // Returns the number of characters put in.
    int StreamInRtf(const std::wstring& sRtf, bool bSelection);
    // The same for the RTF of the header followed, for each line of the groups in their order,
    // by "\par {", its group's decoration, its text escaped and "}", and then by "\par} ",
    // without that RTF being made and read again: a list of output lines, each shown as if
    // streamed alone.
    int StreamInRtfLines(const std::wstring& sHeader, std::span<const SRtfLines> aGroups, bool bSelection);

    int GetTextLength() const;
    std::wstring GetText() const; // paragraph marks as "\r"
    int GetLineCount() const;     // an empty control has one line
    int
    LineIndex(int nLine = -1) const; // first character of the line (-1: the caret's); -1 when out of range
    int LineLength(int nLine) const; // characters of the line without its paragraph mark
    int LineFromChar(int nChar = -1) const; // -1: the line of the selection start
    // The line's text, at most nMax characters, with its paragraph mark ("\r") unless it is the
    // last line.
    std::wstring GetLine(int nLine, int nMax) const;

    void SetSel(int nStart, int nEnd); // (0, -1): everything
    void GetSel(int& nStart, int& nEnd) const;
    void Copy();

    // Editing. The control starts read-only, as output windows use it; SetReadOnly(false)
    // lets the user type, with undo and redo. The plain text's lines are broken with "\n"
    // (a "\r\n" or "\r" given is one break).
    void SetReadOnly(bool bReadOnly);
    bool IsReadOnly() const;
    void SetPlainText(const std::wstring& sText);
    std::wstring GetPlainText() const;
    // Whether the user changed the text since SetPlainText.
    bool IsModified() const;
    bool CanUndo() const;
    bool CanRedo() const;
    // The clipboard holds something the control can paste (text).
    bool CanPaste() const;
    void Undo();
    void Redo();
    void Cut();
    void Paste();
    // Replaces the selection as typing does (one undo step).
    void ReplaceSel(const std::wstring& sText);

    int GetFirstVisibleLine() const;
    // Lines whose top lies above the bottom of the text area, from the first visible line.
    int GetVisibleLineCount() const;
    void LineScroll(int nLines);
    void ScrollToBottom();
    void ScrollToTop();
    POINT PosFromChar(int nChar) const;
    int CharFromPos(POINT pt) const;
    // The height of a line (pixels) and the width of the text area.
    int GetLineHeight(int nLine) const;
    int GetTextAreaWidth() const;

    // Runs of characters drawn in another colour and weight over the text's own format, as an
    // editor marks what it recognises: they are no part of the text (undo, copying and the
    // text's own formats never see them) and stay until replaced; positions are character
    // positions as above. SetMarkedRuns({}) takes them away.
    struct SMarkedRun
    {
        int nStart = 0;
        int nEnd = 0;
        bool bBold = false;
        COLORREF clr = 0;
        friend bool operator==(const SMarkedRun&, const SMarkedRun&) = default;
    };
    void SetMarkedRuns(const std::vector<SMarkedRun>& aRuns);
    std::vector<SMarkedRun> GetMarkedRuns() const;
    // The colour of a character, and whether it is set (false: the control's default colour).
    bool GetCharColor(int nChar, COLORREF& clr) const;
    // The left indent, first-line indent and first tab stop of a line, in pixels.
    void GetLineIndents(int nLine, int& nLeft, int& nFirst, int& nTab) const;

    void SetFontFace(const std::wstring& sFace, int nPointSize);
    // Paragraphs break between words at the text area's width (a rich edit's target device
    // with a line width of 0) instead of running on sideways, the default. Text model only.
    void SetWordWrap(bool bWrap);
    // The font the control shows its text in; the UI font before it is created.
    CFont GetControlFont() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(QWidget* pParent) override;
    // The text changed, by the user or by the program (an edit control's EN_CHANGE).
    virtual void OnTextChanged() {}
    // Called after the control painted its text, with a context over the text area.
    virtual void OnPaintOverlay(CDC* pDC) {}

private:
    class CWidget;
    friend class CWidget;
    friend class Detail::CRichTextLines;
    // Hands an input event of the text area to the window; true when the window asked for the
    // control's own handling (or did not handle the message).
    bool Forward(UINT message, WPARAM wParam, LPARAM lParam);
    // The same for a mouse event of the text area: a press, a release or a double click of the
    // event's button, or a move.
    enum class EMouse
    {
        Down,
        Up,
        DoubleClick,
        Move
    };
    bool ForwardMouse(const QMouseEvent* e, EMouse eKind);
    // A context menu asked for over the text area.
    bool ForwardContextMenu(const QContextMenuEvent* e);
    // Asks the window for the cursor before a move over the text area. bCursorSet: the window's
    // handler set the cursor at the last move.
    void AskCursor(QWidget* pViewport, bool& bCursorSet);

    // Puts what the reader reads into the sink in place of the selection (or of everything).
    int StreamIn(const std::function<int(Detail::IRtfSink&)>& fnRead, bool bSelection);

    bool m_bDefault = false;
    EModel m_eModel;
};

} // namespace Win
