#include "Quillmere/Output/OutputFormatter.h"

#include "Interface/Base/Check.h"
#include "Quillmere/Output/OutputWindow.h"

#include <cstdio>
#include <iterator>

namespace
{

struct SRgb
{
    int r, g, b;
};
// Colours 1 to 16 of the header's table.
constexpr SRgb kColors[16] = {{255, 255, 255}, {0, 0, 0},     {0, 0, 128},     {0, 128, 0},
                              {255, 0, 0},     {128, 0, 0},   {128, 0, 128},   {128, 128, 0},
                              {255, 255, 0},   {0, 255, 0},   {0, 128, 128},   {0, 255, 255},
                              {0, 0, 255},     {255, 0, 255}, {128, 128, 128}, {192, 192, 192}};

void AppendUnit(std::wstring& s, unsigned nUnit)
{
    if (nUnit <= 255)
    {
        s += wchar_t(nUnit);
        return;
    }
    s += L"\\u" + std::to_wstring(int(static_cast<short>(nUnit))) + L".";
}

} // namespace

COutputFormatter::COutputFormatter(COutputWindow* pWindow) : m_pWindow(pWindow)
{
    QM_CHECK_ALIVE(static_cast<QM::Base::IBase*>(pWindow));
}

std::wstring COutputFormatter::BuildHeader(const std::wstring& sFace, int nHalfPoints)
{
    std::wstring s = L"{\\rtf1\\ansi\\deff0\\ud";
    s += L"{\\fonttbl{\\f0\\fnil " + sFace + L";}}";
    s += L"{\\colortbl ;";
    for (const SRgb& c : kColors)
    {
        wchar_t buf[64];
        std::swprintf(buf, 64, L"\\red%d\\green%d\\blue%d;", c.r, c.g, c.b);
        s += buf;
    }
    s += L"}";
    s += L"\\uc1\\pard\\fi-1100\\li1100\\tx1100\\f0\\fs" + std::to_wstring(nHalfPoints);
    return s;
}

std::wstring COutputFormatter::Escape(const std::wstring& sText)
{
    std::wstring s;
    s.reserve(sText.size() + 16);
    for (std::size_t i = 0; i < sText.size(); ++i)
    {
        const wchar_t c = sText[i];
        switch (c)
        {
        case L'\\':
            s += L"\\\\";
            break;
        case L'{':
            s += L"\\{";
            break;
        case L'}':
            s += L"\\}";
            break;
        case L'\r':
            // CR LF is one break; a lone CR breaks the line as an LF does.
            if (i + 1 < sText.size() && sText[i + 1] == L'\n')
                break;
            [[fallthrough]];
        case L'\n':
            // A break the reader shows; the control word's delimiting space keeps the letters
            // after it out of the word.
            s += L"\\line ";
            break;
        default:
        {
            const auto n = static_cast<unsigned>(c);
            if (n > 0x10FFFF)
                AppendUnit(s, 0xFFFD); // no character at all
            else if (n > 0xFFFF)
            {
                // Outside the basic plane: the two UTF-16 halves, each as its own \u word.
                const unsigned v = n - 0x10000;
                AppendUnit(s, 0xD800 + (v >> 10));
                AppendUnit(s, 0xDC00 + (v & 0x3FF));
            }
            else
                AppendUnit(s, n);
        }
        }
    }
    return s;
}

bool COutputFormatter::KindStyle(int nKind, int& nColor, const wchar_t*& pPrefix)
{
    struct SKind
    {
        int nColor;
        const wchar_t* pPrefix;
    };
    // Kinds 0 to 8; kinds 5 to 8 are all trace messages.
    static constexpr SKind kKinds[] = {{kColorBlack, L"Status:"}, {kColorRed, L"Error:"}, {3, L"Command:"},
                                       {4, L"Response:"},         {11, L"LogList:"},      {7, L"TraceMsg:"},
                                       {7, L"TraceMsg:"},         {7, L"TraceMsg:"},      {7, L"TraceMsg:"}};
    if (nKind < 0 || nKind >= int(std::size(kKinds)))
        return false;
    nColor = kKinds[nKind].nColor;
    pPrefix = kKinds[nKind].pPrefix;
    return true;
}

std::wstring COutputFormatter::Decorate(const std::wstring& sText, int nKind)
{
    return Decoration(nKind) + Escape(sText);
}

std::wstring COutputFormatter::Decoration(int nKind)
{
    if (nKind == -1)
        return L"\\cf2 ";
    int nColor = 0;
    const wchar_t* pPrefix = nullptr;
    if (!KindStyle(nKind, nColor, pPrefix))
        return {};
    return L"\\cf" + std::to_wstring(nColor) + pPrefix + L"\\tab ";
}

std::wstring COutputFormatter::Wrap(const std::wstring& sHeader, const std::wstring& sDecorated, bool bEmpty)
{
    if (!bEmpty)
        return WrapLines(sHeader, {sDecorated});
    // The header ends in a control word ("\fs18"): a text of a kind without decoration that
    // starts with digits, a hyphen or a space would otherwise be read as part of it.
    const bool bDelimit = !sDecorated.empty() && sDecorated.front() != L'\\';
    return sHeader + (bDelimit ? L" " : L"") + sDecorated + L"} ";
}

std::wstring COutputFormatter::WrapLines(const std::wstring& sHeader, const std::vector<std::wstring>& aDecorated)
{
    std::wstring s = sHeader;
    for (const std::wstring& sDecorated : aDecorated)
        s += L"\\par " + sDecorated;
    return s + L"\\par} ";
}

std::wstring COutputFormatter::Format(const std::wstring& sText, int nKind) const
{
    return Wrap(m_pWindow->GetHeader(), Decorate(sText, nKind), m_pWindow->IsEmpty());
}
