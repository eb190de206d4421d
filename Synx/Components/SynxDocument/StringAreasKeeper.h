#pragma once
// String-area keepers: they watch the regions lexed for one parser document,
// keep the stretches of text inside quoted strings, and tell completion
// whether a position lies in one. One keeper for PHP strings, one for
// JavaScript strings.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/ICodeArea.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Interface/SyntaxParser/IStringAreasKeeper.h"

#include <memory>
#include <vector>

namespace QM::SyntaxParser
{

class CDefRegions;
class IParser;
class ISynxDocument;

class CStringAreasKeeper : public IStringAreasKeeper, public IStateRegionHandler
{
public:
    // Joins the parser's end-of-parse list; leaves it again when destroyed.
    CStringAreasKeeper(std::shared_ptr<IParser> pParser, CDefRegions* pRegions);
    ~CStringAreasKeeper() override;
    CStringAreasKeeper(const CStringAreasKeeper&) = delete;
    CStringAreasKeeper& operator=(const CStringAreasKeeper&) = delete;

    void InitComponent(ISynxDocument*) override {}
    bool IsInString(const QM::Base::CTextPoint& pt) override;
    SAreaRange GetStringArea(const QM::Base::CTextPoint& pt) override;

    // A full run starts over (true: every region comes again); an edit moves the areas and
    // drops those it broke (false), and one whose re-lex made or dropped a string's bound has
    // the areas from its line on found again (true: the stored regions from GetNeededStart).
    bool OnParseBegin(const SChangedRange& change, std::shared_ptr<IReader> pReader) override;
    QM::Base::CTextPoint GetNeededStart() override { return QM::Base::CTextPoint(0, m_nFirstLine); }
    void OnParseEnd() override;
    void OnParseDone() override {}
    std::wstring GetHandlerName() override { return GetComponentName(); }

    const std::vector<SAreaRange>& GetAreas() const { return m_aAreas; }

protected:
    // A region kind that opens or closes a string (a quote).
    virtual bool IsBound(const ISynRegion* pKind) const = 0;
    void OpenArea(const SStateRegion& region);
    // Moves the last area's end; false when there is no area.
    bool ExtendArea(const SStateRegion& region);
    void AddWholeArea(const SStateRegion& region);

    CDefRegions* m_pRegions;

private:
    std::vector<SAreaRange>::iterator FirstEndingFrom(const QM::Base::CTextPoint& pt);
    // The edit's move of the areas after it; those it broke go.
    void MoveAreas(const SChangedRange& change);

    std::vector<SAreaRange> m_aAreas;
    std::shared_ptr<IParser> m_pParser;
    // The line the accepted pass's regions are heard from.
    int m_nFirstLine = 0;
    // The run refills the areas from nothing.
    bool m_bFullRun = false;
};

class CPhpStringAreasKeeper : public CStringAreasKeeper
{
public:
    using CStringAreasKeeper::CStringAreasKeeper;
    std::wstring GetComponentName() override { return L"CPhpStringAreasKeeper"; }
    bool OnRegion(const SStateRegion& region) override;
    bool ReadsRegion(const ISynRegion* pKind) override;

protected:
    bool IsBound(const ISynRegion* pKind) const override;
};

class CJSStringAreasKeeper : public CStringAreasKeeper
{
public:
    using CStringAreasKeeper::CStringAreasKeeper;
    std::wstring GetComponentName() override { return L"CJSStringAreasKeeper"; }
    bool OnRegion(const SStateRegion& region) override;
    bool ReadsRegion(const ISynRegion* pKind) override;

protected:
    bool IsBound(const ISynRegion* pKind) const override;
};

} // namespace QM::SyntaxParser
