#pragma once
// The texts Emberline's parsers compare (a variable's last characters, a member's name, a call's):
// read in place from the lines of a reader that keeps its text whole, taken once at a pass's
// begin (the text does not change under a pass), instead of looking again at each read whether
// the reader is the one last seen; any other reader is read through the region text as before.
// Nearly every variable and member of a project's files is read so, hundreds of thousands.

#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxBase/RegionText.h"
#include "Lib/buffer/TextPoint.h"

#include <memory>
#include <string_view>
#include <vector>

class CEMPassText
{
public:
    // At a pass's begin, with the reader it reads.
    void Begin(const std::shared_ptr<QM::SyntaxParser::IReader>& pReader) { m_pLines = m_text.WholeLines(pReader); }
    // The reader changed outside a pass: its lines are no longer held.
    void Drop() { m_pLines = nullptr; }
    // The text from..to of the pass's reader; valid until the next read.
    [[gnu::always_inline]] std::wstring_view Of(const std::shared_ptr<QM::SyntaxParser::IReader>& pReader,
                                                const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to)
    {
        if (std::wstring_view s; m_pLines && QM::SyntaxParser::CRegionText::InLines(*m_pLines, from, to, s))
            return s;
        return m_text.Of(pReader, from, to);
    }
    [[gnu::always_inline]] std::wstring_view Of(const std::shared_ptr<QM::SyntaxParser::IReader>& pReader,
                                                const QM::SyntaxParser::SStateRegion& region)
    {
        return Of(pReader, region.m_ptStart, region.m_ptEnd);
    }

    // s without the blanks at its ends. (A word with printable ASCII at both ends, nearly every
    // one the parsers compare, has none: no look at the locale's blanks for it.)
    [[gnu::always_inline]] static std::wstring_view Trimmed(std::wstring_view s)
    {
        if (!s.empty() && s.front() > L' ' && s.front() < 0x7f && s.back() > L' ' && s.back() < 0x7f)
            return s;
        return QM::SyntaxParser::TrimmedView(s);
    }

private:
    QM::SyntaxParser::CRegionText m_text;
    const std::vector<std::wstring_view>* m_pLines = nullptr;
};
