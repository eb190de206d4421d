#pragma once
// Syntax colouring of one parser document: every region the parser lexes gets its colours and
// font written into the host's per-character data as it arrives, and at the end of the run
// every view of the document rebuilds the lines whose colours the run changed, once.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/SynxBase/CodeMarks.h"

#include <memory>
#include <string>

namespace QM::SDK
{
class IStandartDocument;
}

namespace QM::SyntaxParser
{

class IParser;
class ISynxDocument;

class CColorizer : public IStateRegionHandler, public QM::SDK::IComponent1<ISynxDocument>
{
public:
    // Joins the parser's live consumers; the host outlives the colorizer.
    CColorizer(std::shared_ptr<IParser> pParser, QM::SDK::IStandartDocument* pHost);
    ~CColorizer() override;
    CColorizer(const CColorizer&) = delete;
    CColorizer& operator=(const CColorizer&) = delete;

    // IStateRegionHandler.
    bool OnParseBegin(const SChangedRange& range, std::shared_ptr<IReader> pReader) override;
    void OnParseEnd() override;
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion& region) override;
    std::wstring GetHandlerName() override { return L"CColorizer"; }

    // IComponent1.
    void InitComponent(ISynxDocument*) override {}
    std::wstring GetComponentName() override { return L"CColorizer"; }

    // The document lines the current run touched since it began or last showed its progress:
    // first and last, -1 when none.
    int GetFirstDirtyLine() const { return m_nFirstDirty; }
    int GetLastDirtyLine() const { return m_nLastDirty; }
    // In a pause of a long run: redraws the lines coloured so far; the run's end redraws only
    // those coloured after.
    void ShowProgress();

private:
    // Asks the views to lay out and paint the lines whose colours changed since the run began or
    // last showed its progress.
    void RedrawRecoloured() noexcept;

    std::shared_ptr<IParser> m_pParser;
    QM::SDK::IStandartDocument* m_pHost;
    int m_nFirstDirty = -1;
    int m_nLastDirty = -1;
};

} // namespace QM::SyntaxParser
