#pragma once
// Follows the lexer's regions of a PHP text during a full parse of a format request and keeps
// its code ranges: the PHP code outside strings, heredocs, nowdocs and comments, in text order.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"

#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{

class CDefRegions;
class IParser;
class IReader;
class ISynRegion;
class ISynxDocument;

class CPhpFormatSynx : public IStateRegionHandler, public QM::SDK::IComponent1<ISynxDocument>
{
public:
    using TRange = std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>;

    explicit CPhpFormatSynx(CDefRegions* pRegions);
    ~CPhpFormatSynx() override;
    CPhpFormatSynx(const CPhpFormatSynx&) = delete;
    CPhpFormatSynx& operator=(const CPhpFormatSynx&) = delete;

    void Attach(std::shared_ptr<IReader> pReader) override { m_pReader = std::move(pReader); }
    bool OnParseBegin(const SChangedRange& range, std::shared_ptr<IReader> pReader) override;
    void OnParseEnd() override;
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion& region) override;
    std::wstring GetHandlerName() override { return L"CPhpFormatSynx"; }
    QM::Base::CTextPoint GetNeededStart() override { return QM::Base::CTextPoint(-1, -1); }
    QM::Base::CTextPoint GetNeededEnd() override { return QM::Base::CTextPoint(INT_MAX, INT_MAX); }

    // Takes the document's reader and joins its parser's live consumers.
    void InitComponent(ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return L"CPhpFormatSynx"; }
    // Leaves the parser's consumers: the passes after this one parse without it.
    void Detach();

    const std::vector<TRange>& GetCodeRanges() const { return m_aRanges; }

    int m_nValid = 10;

private:
    void StartRange(const QM::Base::CTextPoint& pt);
    void EndRange(const QM::Base::CTextPoint& pt);

    std::shared_ptr<IReader> m_pReader;
    std::weak_ptr<IParser> m_pParser;
    const ISynRegion* m_pPhpBegin = nullptr;
    const ISynRegion* m_pPhpEnd = nullptr;
    const ISynRegion* m_pStringBegin = nullptr;
    const ISynRegion* m_pStringEnd = nullptr;
    const ISynRegion* m_pStream = nullptr;
    // The regions of the comment group: a comment is no code.
    std::vector<const ISynRegion*> m_aComment;
    bool m_bInCode = false;
    // Inside a heredoc, a nowdoc or a comment that began in code: the code goes on after it.
    bool m_bInVerbatim = false;
    QM::Base::CTextPoint m_verbatimEnd;
    std::vector<TRange> m_aRanges;
};

} // namespace QM::SyntaxParser
