#pragma once
// What the three Strata region consumers share: the document's reader and parser, the path of the
// file they read, the PHP region kinds they compare against and the way they join and leave the
// parser's background passes. Each takes full passes only, on the thread that runs the pass (the
// parser's worker, or a project parse's), and reaches shared data only through its store.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/pluginkit/BackgroundConsumerLink.h"
#include "Lib/pluginkit/DocumentPathFollower.h"

#include <memory>
#include <string>
#include <string_view>

namespace QM::SyntaxParser
{
class CDefRegions;
class IParser;
class IReader;
class ISynRegion;
class ISynxDocument;
} // namespace QM::SyntaxParser

namespace Strata
{

// The PHP regions the parsers move on, looked up once in the parser component's default regions.
// A variable and a function name may come from the variable and function sets or from the global
// set, which carries regions of the same names.
struct SStrataRegionKinds
{
    explicit SStrataRegionKinds(const QM::SyntaxParser::CDefRegions* pRegions);
    bool IsVarName(const QM::SyntaxParser::ISynRegion* p) const { return p && (p == pVarName || p == pGlobalVarName); }
    // The name after "->": a word, or a keyword the lexer marks as one wherever it stands
    // ($this->namespace, $this->list).
    bool IsPropertyWord(const QM::SyntaxParser::ISynRegion* p) const { return p && (p == pWord || p == pKeyword); }
    bool IsFunctionName(const QM::SyntaxParser::ISynRegion* p) const
    {
        return p && (p == pFunctionName || p == pGlobalFunctionName);
    }

    const QM::SyntaxParser::ISynRegion* pClassName = nullptr;
    const QM::SyntaxParser::ISynRegion* pFunctionName = nullptr;
    const QM::SyntaxParser::ISynRegion* pGlobalFunctionName = nullptr;
    const QM::SyntaxParser::ISynRegion* pCall = nullptr;
    const QM::SyntaxParser::ISynRegion* pVarName = nullptr;
    const QM::SyntaxParser::ISynRegion* pGlobalVarName = nullptr;
    const QM::SyntaxParser::ISynRegion* pArrow = nullptr;
    const QM::SyntaxParser::ISynRegion* pWord = nullptr;
    const QM::SyntaxParser::ISynRegion* pKeyword = nullptr;
    const QM::SyntaxParser::ISynRegion* pString = nullptr;
    const QM::SyntaxParser::ISynRegion* pStringBegin = nullptr;
    const QM::SyntaxParser::ISynRegion* pStream = nullptr;
    const QM::SyntaxParser::ISynRegion* pAssign = nullptr;
    const QM::SyntaxParser::ISynRegion* pSemicolon = nullptr;
    const QM::SyntaxParser::ISynRegion* pOpenBracket = nullptr;
    const QM::SyntaxParser::ISynRegion* pCloseBracket = nullptr;
    const QM::SyntaxParser::ISynRegion* pComma = nullptr;
    const QM::SyntaxParser::ISynRegion* pNew = nullptr;
    const QM::SyntaxParser::ISynRegion* pDot = nullptr;
    const QM::SyntaxParser::ISynRegion* pEqual = nullptr;
    const QM::SyntaxParser::ISynRegion* pIdentical = nullptr;
    const QM::SyntaxParser::ISynRegion* pEqualMore = nullptr;
};

class CStrataRegionParser : public QM::SyntaxParser::IStateRegionHandler,
                            public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>
{
public:
    explicit CStrataRegionParser(const QM::SyntaxParser::CDefRegions* pRegions);
    ~CStrataRegionParser() override;
    CStrataRegionParser(const CStrataRegionParser&) = delete;
    CStrataRegionParser& operator=(const CStrataRegionParser&) = delete;

    // Joins the document's parser (its background list, after the consumers already there),
    // keeps its reader and follows its path. The wiring calls it when it adds the parser, so
    // that the document's first full parse reaches it; InitComponent does it for a document
    // that gets the parser some other way.
    void AttachTo(QM::SyntaxParser::ISynxDocument& document);

    void InitComponent(QM::SyntaxParser::ISynxDocument* pDocument) override;
    void Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    bool MayAccept(const QM::SyntaxParser::SChangedRange& range) override;
    void OnParseDone() override {}

    // The path of the file, as the document names it (any thread).
    std::wstring GetFilePath() const;

protected:
    // Keeps the reader the pass brings (every pass covers the whole document: see MayAccept).
    bool BeginFull(const QM::SyntaxParser::SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader);
    std::wstring RawText(const QM::SyntaxParser::SStateRegion& region) const;
    std::wstring Text(const QM::SyntaxParser::SStateRegion& region) const;
    // The region's last character (the one before its end); 0 for an empty region.
    wchar_t LastChar(const QM::SyntaxParser::SStateRegion& region) const;
    // The trimmed text is sWord; a region on one line too short to hold it is not read at all (a
    // pass meets many names, few of them the one looked for).
    bool TextIs(const QM::SyntaxParser::SStateRegion& region, std::wstring_view sWord) const;

    const SStrataRegionKinds m_kinds;

private:
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    bool m_bAttached = false;
    QM::PluginKit::CBackgroundConsumerLink m_link;
    QM::PluginKit::CDocumentPathFollower m_path;
};

} // namespace Strata
