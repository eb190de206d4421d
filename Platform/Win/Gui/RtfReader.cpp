// The reader of the RTF subset the rich text control is fed with, over the sink it fills.

#include "Win/Gui/RtfReader.h"

#include "Win/CodePage.h"
#include "Win/QtString.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextCursor>

#include <string_view>
#include <utility>
#include <vector>

namespace Win::Detail
{

using namespace std::string_view_literals;

// Twips (1/1440 inch) to pixels of the screen.
qreal TwipsToPixels(int nTwips)
{
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    const qreal dpi = pScreen ? pScreen->logicalDotsPerInchX() : 96.0;
    return nTwips * dpi / 1440.0;
}

namespace
{

constexpr QChar StandInFor(char32_t c)
{
    switch (c)
    {
    case 0x2028: // line separator
        return QChar(0x21B5);
    case 0x2029: // paragraph separator
        return QChar(0x00B6);
    case L'\r':
    case L'\n':
    case 0xFDD0: // the document's marks of a frame's start and end
    case 0xFDD1:
        return QChar(QChar::ReplacementCharacter);
    default:
        return QChar();
    }
}

// Reads the RTF subset into a sink. Text is put in as text only, so no part of it is ever taken
// as markup.
class CRtfReader
{
public:
    explicit CRtfReader(IRtfSink& sink) : m_sink(sink) {}

    int Read(const std::wstring& s)
    {
        Begin();
        Feed(s);
        return End();
    }

    void Begin()
    {
        m_nStart = m_sink.Position();
        m_states.push_back(SState{});
    }

    // The next piece of the RTF; nothing once the document's own group is closed.
    void Feed(std::wstring_view s)
    {
        m_pos = 0;
        while (!m_bClosed && m_pos < s.size())
        {
            const wchar_t c = s[m_pos++];
            if (c == L'{')
                OpenGroup();
            else if (c == L'}')
                CloseGroup();
            else if (c == L'\\')
                ReadControl(s);
            else if (c == L'\r' || c == L'\n')
                continue; // line breaks of the RTF text itself carry no meaning
            else
                Text(c);
        }
    }

    // What "\par {", the decoration, the text escaped and "}" read as: one output line in a group
    // of its own, read without that RTF being made and parsed.
    void FeedLine(std::wstring_view sDecoration, std::wstring_view sText)
    {
        if (m_bClosed)
            return;
        Paragraph();
        OpenGroup();
        Feed(sDecoration);
        FeedText(sText);
        if (!m_bClosed)
            CloseGroup();
    }

    // Plain text, read as its RTF escaped as the output windows escape it would be read:
    // each line break (LF, CR LF or a lone CR) a \line, each character above U+00FF a \u word
    // (outside the basic plane the two UTF-16 halves, past U+10FFFF U+FFFD), the others
    // themselves.
    void FeedText(std::wstring_view s)
    {
        for (std::size_t i = 0; !m_bClosed && i < s.size(); ++i)
        {
            if (State().eDest == EDest::Text && IsPlainUnit(s[i]))
            {
                // A run of characters that each go into the run as their one UTF-16 unit, as
                // Text and Unit would put them, one by one: put in at once, in one pass with
                // room for the rest of the text.
                EndSurrogate();
                const qsizetype nOld = m_run.size();
                m_run.resize(nOld + qsizetype(s.size() - i));
                QChar* const pFrom = m_run.data() + nOld;
                QChar* pTo = pFrom;
                std::size_t j = i;
                for (; j < s.size() && IsPlainUnit(s[j]); ++j)
                    *pTo++ = QChar(char16_t(s[j]));
                m_run.truncate(nOld + qsizetype(pTo - pFrom));
                i = j - 1;
                continue;
            }
            const wchar_t c = s[i];
            const auto n = static_cast<unsigned>(c);
            if (c == L'\r' && i + 1 < s.size() && s[i + 1] == L'\n')
                continue;
            if (c == L'\r' || c == L'\n')
                LineBreak();
            else if (n > 0x10FFFF)
                Unit(0xFFFD);
            else if (n > 0xFFFF)
            {
                const unsigned v = n - 0x10000;
                Unit(char16_t(0xD800 + (v >> 10)));
                Unit(char16_t(0xDC00 + (v & 0x3FF)));
            }
            else if (n > 0xFF)
                Unit(char16_t(n));
            else
                Text(c);
        }
    }

    // A character of the basic plane that is no line break, no surrogate half and no character
    // that takes a stand-in.
    static constexpr bool IsPlainUnit(wchar_t c)
    {
        const auto n = static_cast<unsigned>(c);
        // Below the first other character StandInFor replaces, only the line breaks are not
        // plain: the common characters need no more than these two comparisons.
        if (n < 0x2028)
            return c != L'\r' && c != L'\n';
        return n <= 0xFFFF && (n < 0xD800 || n > 0xDFFF) && StandInFor(n).isNull();
    }

    int End()
    {
        if (m_states.back().eDest == EDest::Text)
            EndSurrogate();
        Flush();
        return m_sink.Position() - m_nStart;
    }

private:
    enum class EDest
    {
        Text,
        Skip,
        ColorTable
    };
    struct SState
    {
        EDest eDest = EDest::Text;
        int nColor = 0; // 0: automatic
        int nHalfPoints = 0;
        bool bBold = false;
        bool bItalic = false;
        bool bUnderline = false;
        int nUc = 1;
    };

    SState& State() { return m_states.back(); }

    void OpenGroup()
    {
        m_states.push_back(m_states.back());
        m_bInGroup = true;
    }

    void CloseGroup()
    {
        Flush();
        if (m_states.size() > 1)
            m_states.pop_back();
        if (m_states.size() == 1 && m_bInGroup)
            m_bClosed = true; // the document's own group is closed: what follows is not part of it
    }

    static bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

    void ReadControl(std::wstring_view s)
    {
        if (m_pos >= s.size())
            return;
        const wchar_t c = s[m_pos];
        if (!IsAsciiLetter(c))
        {
            ++m_pos;
            switch (c)
            {
            case L'\\':
            case L'{':
            case L'}':
                Text(c);
                break;
            case L'~':
                Text(0xA0);
                break;
            case L'_':
                Text(0x2011);
                break;
            case L'*':
                State().eDest = EDest::Skip;
                break;
            case L'\'':
            {
                if (m_pos + 2 <= s.size())
                {
                    const wchar_t hex[3] = {s[m_pos], s[m_pos + 1], 0};
                    m_pos += 2;
                    wchar_t* pEnd = nullptr;
                    const long n = std::wcstol(hex, &pEnd, 16);
                    if (pEnd == hex + 2)
                    {
                        const std::string byte(1, char(n));
                        for (const wchar_t w : MultiByteToWide(1252, byte))
                            Text(w);
                    }
                }
                break;
            }
            case L'\r':
            case L'\n':
                Paragraph();
                break;
            default:
                break; // optional hyphen and other symbols show nothing
            }
            return;
        }
        const std::size_t nWord = m_pos;
        while (m_pos < s.size() && IsAsciiLetter(s[m_pos]))
            ++m_pos;
        const std::wstring_view word = s.substr(nWord, m_pos - nWord);
        bool bHasParam = false;
        long nParam = 0;
        bool bNegative = false;
        if (m_pos < s.size() && s[m_pos] == L'-')
        {
            bNegative = true;
            ++m_pos;
        }
        while (m_pos < s.size() && s[m_pos] >= L'0' && s[m_pos] <= L'9')
        {
            bHasParam = true;
            if (nParam < 100000000)
                nParam = nParam * 10 + (s[m_pos] - L'0');
            ++m_pos;
        }
        if (bNegative)
            nParam = -nParam;
        if (m_pos < s.size() && s[m_pos] == L' ')
            ++m_pos; // the delimiting space belongs to the control word
        Word(word, bHasParam, int(nParam), s);
    }

    // The word's name is compared as a view, its length first: every output line reads several
    // words, and most names are told apart by their length alone.
    void Word(std::wstring_view w, bool bHasParam, int n, std::wstring_view s)
    {
        SState& st = State();
        if (st.eDest == EDest::ColorTable)
        {
            m_bAutoColor = false;
            if (w == L"red"sv)
                m_color.setRed(n);
            else if (w == L"green"sv)
                m_color.setGreen(n);
            else if (w == L"blue"sv)
                m_color.setBlue(n);
            return;
        }
        if (st.eDest == EDest::Skip)
            return;
        if (w == L"fonttbl"sv || w == L"stylesheet"sv || w == L"info"sv || w == L"pict"sv || w == L"header"sv ||
            w == L"footer"sv || w == L"object"sv)
        {
            Flush();
            st.eDest = EDest::Skip;
        }
        else if (w == L"colortbl"sv)
        {
            Flush();
            st.eDest = EDest::ColorTable;
            m_colors.clear();
            ++m_nColorChanges;
            m_color = QColor(0, 0, 0);
            m_bAutoColor = true;
        }
        else if (w == L"par"sv)
            Paragraph();
        else if (w == L"line"sv)
            LineBreak();
        else if (w == L"tab"sv)
            Text(L'\t');
        else if (w == L"pard"sv)
        {
            ApplyBlock(); // text already read keeps the format it was read with
            m_block = QTextBlockFormat();
            m_bBlockDirty = true;
        }
        else if (w == L"fi"sv)
        {
            m_block.setTextIndent(TwipsToPixels(n));
            m_bBlockDirty = true;
        }
        else if (w == L"li"sv)
        {
            m_block.setLeftMargin(TwipsToPixels(n));
            m_bBlockDirty = true;
        }
        else if (w == L"tx"sv)
        {
            QList<QTextOption::Tab> tabs = m_block.tabPositions();
            tabs.append(QTextOption::Tab(TwipsToPixels(n), QTextOption::LeftTab));
            m_block.setTabPositions(tabs);
            m_bBlockDirty = true;
        }
        else if (w == L"plain"sv)
        {
            Flush();
            const int nUc = st.nUc;
            st = SState{};
            st.nUc = nUc;
        }
        else if (w == L"cf"sv)
        {
            Flush();
            st.nColor = n;
        }
        else if (w == L"fs"sv)
        {
            Flush();
            st.nHalfPoints = n;
        }
        else if (w == L"b"sv || w == L"i"sv || w == L"ul"sv || w == L"ulnone"sv)
        {
            Flush();
            const bool bOn = w != L"ulnone"sv && (!bHasParam || n != 0);
            (w == L"b"sv ? st.bBold : w == L"i"sv ? st.bItalic : st.bUnderline) = bOn;
        }
        else if (w == L"uc"sv)
            st.nUc = std::max(0, n);
        else if (w == L"u"sv)
        {
            // A signed 16-bit unit, then as many fallback characters as \uc says.
            const char16_t unit = char16_t(n < 0 ? n + 65536 : n);
            Unit(unit);
            SkipFallback(s, st.nUc);
        }
        else if (const wchar_t c = SymbolOf(w))
            Text(c);
        // Every other control word (\rtf, \ansi, \deff, \ud, \f, \status ...) changes nothing shown.
    }

    // The character a symbol's control word stands for; 0 for other words.
    static wchar_t SymbolOf(std::wstring_view w)
    {
        static constexpr std::pair<std::wstring_view, wchar_t> kSymbols[] = {
            {L"emdash"sv, 0x2014}, {L"endash"sv, 0x2013},    {L"bullet"sv, 0x2022},   {L"lquote"sv, 0x2018},
            {L"rquote"sv, 0x2019}, {L"ldblquote"sv, 0x201C}, {L"rdblquote"sv, 0x201D}};
        for (const auto& [pWord, c] : kSymbols)
            if (w == pWord)
                return c;
        return 0;
    }

    // Skips the fallback characters after \u: plain characters, or a whole \'hh each.
    void SkipFallback(std::wstring_view s, int nCount)
    {
        for (int i = 0; i < nCount && m_pos < s.size(); ++i)
        {
            if (s[m_pos] == L'\\' && m_pos + 1 < s.size() && s[m_pos + 1] == L'\'')
                m_pos = std::min(s.size(), m_pos + 4);
            else if (s[m_pos] == L'{' || s[m_pos] == L'}' || s[m_pos] == L'\\')
                break;
            else
                ++m_pos;
        }
    }

    // Surrogate halves pair up across two \u words that follow each other; a half that finds
    // no partner there shows as U+FFFD.
    void Unit(char16_t u)
    {
        if (u >= 0xDC00 && u <= 0xDFFF && m_highSurrogate)
        {
            const char16_t high = std::exchange(m_highSurrogate, 0);
            Text(wchar_t(0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00)));
            return;
        }
        EndSurrogate();
        if (u >= 0xD800 && u <= 0xDBFF)
            m_highSurrogate = u;
        else if (u >= 0xDC00 && u <= 0xDFFF)
            Text(wchar_t(0xFFFD));
        else
            Text(wchar_t(u));
    }

    // A high half still waiting for its partner has none: anything else comes first.
    void EndSurrogate()
    {
        if (m_highSurrogate)
        {
            m_highSurrogate = 0;
            Text(wchar_t(0xFFFD));
        }
    }

    void Text(wchar_t c)
    {
        SState& st = State();
        if (st.eDest == EDest::Skip)
            return;
        if (st.eDest == EDest::ColorTable)
        {
            if (c == L';')
            {
                // The entry before the first ';' with no colour words is the automatic colour.
                m_colors.push_back(m_bAutoColor ? QColor() : m_color);
                ++m_nColorChanges;
                m_color = QColor(0, 0, 0);
                m_bAutoColor = true;
            }
            return;
        }
        EndSurrogate();
        if (const QChar standIn = StandInFor(char32_t(c)); !standIn.isNull())
        {
            Flush();
            ApplyBlock();
            QTextCharFormat fmt = RunFormat();
            fmt.setProperty(kStandInOf, unsigned(c));
            m_sink.InsertText(QString(standIn), fmt);
            return;
        }
        AppendToQString(m_run, c);
    }

    // A break inside the paragraph: the line goes on below, as one line of the control.
    void LineBreak()
    {
        if (State().eDest != EDest::Text)
            return;
        EndSurrogate();
        m_run += QChar(QChar::LineSeparator);
    }

    void Paragraph()
    {
        if (State().eDest != EDest::Text)
            return;
        EndSurrogate();
        Flush();
        ApplyBlock();
        m_sink.InsertBlock(m_block);
        m_bBlockDirty = false;
    }

    void ApplyBlock()
    {
        if (m_bBlockDirty)
        {
            m_sink.SetBlockFormat(m_block);
            m_bBlockDirty = false;
        }
    }

    void Flush()
    {
        if (m_run.isEmpty())
            return;
        ApplyBlock();
        m_sink.InsertText(m_run, RunFormat());
        // Emptied, not let go of: the next run of text reuses its room (a sink copies the text).
        m_run.truncate(0);
    }

    const QTextCharFormat& RunFormat() const
    {
        const SState& st = m_states.back();
        // Runs of one format follow each other (every line of an output list): the format made
        // last is shared while the state it was made of stays.
        if (m_bRunFormatKnown && m_nRunFormatColors == m_nColorChanges && SameRunState(st, m_runFormatState))
            return m_runFormat;
        QTextCharFormat fmt;
        if (st.nColor > 0 && st.nColor < int(m_colors.size()) && m_colors[std::size_t(st.nColor)].isValid())
            fmt.setForeground(m_colors[std::size_t(st.nColor)]);
        if (st.nHalfPoints > 0)
            fmt.setFontPointSize(st.nHalfPoints / 2.0);
        fmt.setFontWeight(st.bBold ? QFont::Bold : QFont::Normal);
        fmt.setFontItalic(st.bItalic);
        fmt.setFontUnderline(st.bUnderline);
        m_runFormat = fmt;
        m_runFormatState = st;
        m_nRunFormatColors = m_nColorChanges;
        m_bRunFormatKnown = true;
        return m_runFormat;
    }

    static bool SameRunState(const SState& a, const SState& b)
    {
        return a.nColor == b.nColor && a.nHalfPoints == b.nHalfPoints && a.bBold == b.bBold &&
               a.bItalic == b.bItalic && a.bUnderline == b.bUnderline;
    }

    IRtfSink& m_sink;
    std::vector<SState> m_states;
    std::size_t m_pos = 0;
    QString m_run;
    std::vector<QColor> m_colors;
    QColor m_color;
    bool m_bAutoColor = true;
    QTextBlockFormat m_block;
    bool m_bBlockDirty = false;
    char16_t m_highSurrogate = 0;
    bool m_bInGroup = false;
    bool m_bClosed = false;
    int m_nStart = 0;
    // Changes of the colour table so far.
    std::size_t m_nColorChanges = 0;
    // The format RunFormat made last and what it was made of.
    mutable QTextCharFormat m_runFormat;
    mutable SState m_runFormatState;
    mutable std::size_t m_nRunFormatColors = 0;
    mutable bool m_bRunFormatKnown = false;
};

// The short way IsPlainUnit takes below U+2028 agrees with StandInFor.
constexpr bool PlainUnitsAgreeWithStandIns()
{
    for (unsigned n = 0; n < 0x2028; ++n)
        if (CRtfReader::IsPlainUnit(wchar_t(n)) != (n != L'\r' && n != L'\n' && StandInFor(n).isNull()))
            return false;
    return true;
}
static_assert(PlainUnitsAgreeWithStandIns());


} // namespace

int ReadRtf(IRtfSink& sink, const std::wstring& sRtf)
{
    return CRtfReader(sink).Read(sRtf);
}

int ReadRtfLines(IRtfSink& sink, const std::wstring& sHeader, std::span<const Win::SRtfLines> aGroups)
{
    CRtfReader reader(sink);
    reader.Begin();
    reader.Feed(sHeader);
    // Each line in a group of its own: it starts from the header's formats, as a line streamed
    // alone does, not from those the line before it left.
    for (const Win::SRtfLines& group : aGroups)
        for (const std::wstring& sText : group.aTexts)
            reader.FeedLine(group.sDecoration, sText);
    reader.Feed(L"\\par} ");
    return reader.End();
}

int CCursorSink::Position() const
{
    return m_cursor.position();
}

void CCursorSink::InsertText(const QString& sText, const QTextCharFormat& fmt)
{
    m_cursor.insertText(sText, fmt);
}

void CCursorSink::InsertBlock(const QTextBlockFormat& fmt)
{
    m_cursor.insertBlock(fmt);
}

void CCursorSink::SetBlockFormat(const QTextBlockFormat& fmt)
{
    m_cursor.setBlockFormat(fmt);
}

} // namespace Win::Detail
