#pragma once
// A consumer of lexed regions. A parser serves three ordered lists of them:
// live (each region the moment it is made), end of parse (the cached regions
// after each lexed change) and background (the cached regions on the re-parse
// worker).

#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/buffer/TextPoint.h"

#include <climits>
#include <memory>
#include <string>

namespace QM::SyntaxParser
{

class IReader;

class IStateRegionHandler
{
public:
    virtual ~IStateRegionHandler() { m_nValid = 100; }

    // Hands the consumer the reader it may read the text through; by default the
    // consumer keeps nothing.
    virtual void Attach(std::shared_ptr<IReader> pReader) {}
    // A delivery starts; false declines it (no regions, no end, no done).
    virtual bool OnParseBegin(const SChangedRange& range, std::shared_ptr<IReader> pReader) = 0;
    // Asked of a background consumer on the user-interface thread before a background pass is
    // made for an edit (range.m_nTextVersion is the structures keeper's text version with the
    // edit): false when its OnParseBegin would decline that change, and declining it has no
    // effect of its own. A pass that every consumer would decline is not made: its copies of a
    // large file's text and regions cost far more than the consumers' answers.
    virtual bool MayAccept(const SChangedRange& range) { return true; }
    virtual void OnParseEnd() = 0;
    // Every consumer of the same list has had its delivery; not sent for an aborted run.
    virtual void OnParseDone() = 0;
    // One region; true asks to stop sending (a consumer ignores what still comes).
    virtual bool OnRegion(const SStateRegion& region) = 0;
    virtual std::wstring GetHandlerName() = 0;
    virtual QM::Base::CTextPoint GetNeededStart() { return QM::Base::CTextPoint(-1, -1); }
    virtual QM::Base::CTextPoint GetNeededEnd() { return QM::Base::CTextPoint(INT_MAX, INT_MAX); }
    // Whether OnRegion does anything with regions of this kind (null: regions without one). A
    // background pass asks it once for each kind after OnParseBegin has accepted, and skips the
    // regions of the others without a call each: a large file holds millions of regions, and a
    // consumer that reads a few kinds of them (brackets) would otherwise be called for every one.
    virtual bool ReadsRegion(const ISynRegion* pRegion) { return true; }
    // The few kinds OnRegion does anything with, for a live consumer that reads a handful of
    // the kinds a parse makes (comments): their number (at most kFewKinds), written to aKinds;
    // -1 when it may read any. Asked of the one live consumer of a run once its OnParseBegin has
    // been called; it is then told only of regions of those kinds until the run ends. Every
    // region of every parse reaches a live consumer, most of them code that such a consumer
    // only looks at and lets go.
    static constexpr int kFewKinds = 4;
    virtual int ReadsOnlyKinds(const ISynRegion* (&aKinds)[kFewKinds]) { return -1; }

    int m_nValid = 10;
};

} // namespace QM::SyntaxParser
