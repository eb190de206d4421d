#pragma once
// Turns one output line into the small RTF document that the output window streams in: the
// line's text escaped, its kind's prefix word in the hanging part, its kind's colour, wrapped
// in the window's RTF header. Outside text (compiler messages, file names) is only ever text
// in the result: every character that RTF would read as markup is escaped.

#include <string>
#include <vector>

class COutputWindow;

class COutputFormatter
{
public:
    // Colour numbers of the header's colour table (1-based; 0 is the automatic colour).
    static constexpr int kColorBlack = 2;
    static constexpr int kColorRed = 5;

    // CAccessViolation when the window is not alive.
    explicit COutputFormatter(COutputWindow* pWindow);

    // The RTF header: font F at S half-points, the 16 colours, and a paragraph with a hanging
    // indent and a tab stop at 1,100 twips.
    static std::wstring BuildHeader(const std::wstring& sFace, int nHalfPoints);

    // Backslashes and braces escaped; a line feed, a lone carriage return and a CR LF pair each
    // as one line break ("\line ", so the text after it shows below, in the same line of the
    // window); UTF-16 units above 255 as "\uN." (N signed 16-bit), a value past U+10FFFF as
    // U+FFFD.
    static std::wstring Escape(const std::wstring& sText);
    // The colour number and prefix word of a kind; false for a kind without decoration.
    static bool KindStyle(int nKind, int& nColor, const wchar_t*& pPrefix);
    // The decorated text of a line (escaped text with its colour and prefix).
    static std::wstring Decorate(const std::wstring& sText, int nKind);
    // What stands before the escaped text in it: the colour and the prefix of the kind.
    static std::wstring Decoration(int nKind);
    // The whole RTF of a line: the first line of an empty window stands alone; every later
    // line comes with a paragraph mark before and after it.
    static std::wstring Wrap(const std::wstring& sHeader, const std::wstring& sDecorated, bool bEmpty);
    // The RTF of several lines after the first of the window: a paragraph mark before each and
    // one after the last.
    static std::wstring WrapLines(const std::wstring& sHeader, const std::vector<std::wstring>& aDecorated);

    // The RTF of a line for the window, with its header and its empty flag as they are now.
    std::wstring Format(const std::wstring& sText, int nKind) const;

private:
    COutputWindow* m_pWindow;
};
