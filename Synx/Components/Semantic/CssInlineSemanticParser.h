#pragma once
// The CSS of style attributes: the ranges of the attribute values and, inside them, each
// property with its name and value range. Passes write them on the pass thread while completion
// and the compatibility tooltip read them on the user-interface thread: one lock guards them.
// The ranges follow every edit of the text as it happens (the host buffer's notifications), so
// they stay true while a pass is still running or was never started for an edit.

#include "Interface/SyntaxParser/ISpecialSemanticParser.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/buffer/TextPoint.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class CDefRegions;
class IParser;

class CCSSInlineSemanticParser : public ISpecialSemanticParser, public IStateRegionHandler
{
public:
    using CTextPoint = QM::Base::CTextPoint;

    struct SProperty
    {
        CTextPoint start;
        CTextPoint end;
        std::wstring sName;
        CTextPoint valueStart{-1, -1};
        CTextPoint valueEnd{-1, -1};
    };
    struct SArea
    {
        CTextPoint start;
        CTextPoint end;
        std::vector<SProperty> aProperties;
    };

    explicit CCSSInlineSemanticParser(CDefRegions* pRegions);
    ~CCSSInlineSemanticParser() override;

    // Takes the document's reader, joins its parser's passes (unless SetParser did) and follows
    // the edits of its host's text.
    void InitComponent(ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return L"CCSSInlineSemanticParser"; }
    bool IsInCssArea(int x, int y) override;

    void SetParser(std::shared_ptr<IParser> pParser);
    bool OnParseBegin(const SChangedRange& change, std::shared_ptr<IReader> pReader) override;
    // False for the edits OnParseBegin declines whatever the stored styles (one character
    // within a line, no colon, semicolon or quote), while the host moves the stored ranges.
    bool MayAccept(const SChangedRange& change) override;
    void OnParseEnd() override {}
    void OnParseDone() override;
    bool OnRegion(const SStateRegion& region) override;
    std::wstring GetHandlerName() override { return L"CCSSInlineSemanticParser"; }

    // The property whose value holds the position; empty when none.
    std::wstring GetPropertyNameAtValue(int x, int y);
    // The property whose name part (start to value start) holds the position; empty when none.
    std::wstring GetPropertyNameAtName(int x, int y);
    // Whether a property name may be typed at the position.
    bool IsPropertyNamePlace(int x, int y);

    // The text between from and to was inserted, or is about to be deleted: the stored ranges
    // move with it. The host's buffer reports these; without a host the passes do.
    void OnTextInserted(const CTextPoint& from, const CTextPoint& to);
    void OnTextDeleting(const CTextPoint& from, const CTextPoint& to);

    std::vector<SArea> GetAreas();

private:
    void Shift(const CTextPoint& from, const CTextPoint& to, bool bDeleted);
    // The area around the position (start < position <= end) and its first property with
    // start < position <= value end.
    const SArea* AreaAt(const CTextPoint& pt) const;
    static const SProperty* PropertyAt(const SArea& area, const CTextPoint& pt);
    std::wstring TextOf(const SStateRegion& r) const;

    CDefRegions* m_pRegions;
    // A pass's reader while the pass runs (it holds the whole text as the pass began), the
    // document's between passes.
    std::shared_ptr<IReader> m_pReader;
    std::shared_ptr<IReader> m_pOwnReader;
    std::shared_ptr<IParser> m_pParser;
    std::recursive_mutex m_lock;
    std::vector<SArea> m_aAreas;
    int m_nState = 0;
    bool m_bFollowsHost = false;
    boost::signals2::scoped_connection m_inserted;
    boost::signals2::scoped_connection m_deleting;
};

} // namespace QM::SyntaxParser
