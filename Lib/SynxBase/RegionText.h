#pragma once
// Reads the text of regions for a consumer that looks at it and lets it go: a reader that keeps
// its text whole (a file's, a background pass's) is read where the text stands, any other is
// copied into a buffer kept from call to call. Every region a consumer reads would otherwise
// be a new string, made and freed. The range checks and errors are the reader's own. The parser
// library's semantic parsers and the plug-ins' region consumers read through it alike.

#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/buffer/TextPoint.h"

#include <memory>
#include <string>
#include <string_view>

namespace QM::SyntaxParser
{

class CSimpleReader;
class IReader;

// The part of s without the white space (the space class of the process locale, as iswspace
// answers it) at both ends, in place.
std::wstring_view TrimmedView(std::wstring_view s);

class CRegionText
{
public:
    // The text from..to; valid until the next call, or until the reader's text changes.
    std::wstring_view Of(const std::shared_ptr<IReader>& pReader, const QM::Base::CTextPoint& from,
                         const QM::Base::CTextPoint& to);
    std::wstring_view Of(const std::shared_ptr<IReader>& pReader, const SStateRegion& region)
    {
        return Of(pReader, region.m_ptStart, region.m_ptEnd);
    }
    // The character before end on its line (the last of Of(end.x - 1 .. end)), 0 at a line's
    // start or past its end: read in place from a reader that keeps its text whole (the
    // semantic parser asks it of every bracket).
    wchar_t CharBefore(const std::shared_ptr<IReader>& pReader, const QM::Base::CTextPoint& end);

private:
    // Notes whether the reader is the one last seen, and whether it keeps its text whole.
    void See(const std::shared_ptr<IReader>& pReader);

    // The reader last seen, and whether it keeps its text whole. Held weakly, so that the
    // buffer keeps no reader alive, and compared by its owner too: a reader made where a
    // freed one lay is looked at anew.
    std::weak_ptr<IReader> m_pSeen;
    IReader* m_pSeenAt = nullptr;
    const CSimpleReader* m_pWhole = nullptr;
    std::wstring m_sCopy;
};

} // namespace QM::SyntaxParser
