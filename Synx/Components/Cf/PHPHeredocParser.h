#pragma once
// Records the last line of every heredoc and nowdoc string of a document as it is lexed, so
// that re-indentation leaves the closing marker's line as it stands.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"

#include <memory>
#include <set>
#include <string>

namespace QM::SyntaxParser
{

class CDefRegions;
class IParser;
class IReader;
class ISynxDocument;

class CPHPHeredocParser : public IStateRegionHandler, public QM::SDK::IComponent1<ISynxDocument>
{
public:
    explicit CPHPHeredocParser(CDefRegions* pRegions) : m_pRegions(pRegions) {}
    ~CPHPHeredocParser() override;
    CPHPHeredocParser(const CPHPHeredocParser&) = delete;
    CPHPHeredocParser& operator=(const CPHPHeredocParser&) = delete;

    void Attach(std::shared_ptr<IReader> pReader) override { m_pReader = std::move(pReader); }
    bool OnParseBegin(const SChangedRange& range, std::shared_ptr<IReader> pReader) override;
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion& region) override;
    std::wstring GetHandlerName() override { return L"CPHPHeredocParser"; }
    QM::Base::CTextPoint GetNeededStart() override { return QM::Base::CTextPoint(-1, -1); }
    QM::Base::CTextPoint GetNeededEnd() override { return QM::Base::CTextPoint(2147483647, 2147483647); }

    // Takes the document's reader and joins its parser's live consumers.
    void InitComponent(ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return L"CPHPHeredocParser"; }

    const std::set<int>& GetLines() const { return m_aLines; }

    int m_nValid = 10;

private:
    CDefRegions* m_pRegions;
    std::shared_ptr<IReader> m_pReader;
    std::weak_ptr<IParser> m_pParser;
    std::set<int> m_aLines;
};

} // namespace QM::SyntaxParser
