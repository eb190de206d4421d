#pragma once
// What the Vellum plug-in's three consumers of a template document's regions share: the region
// kinds they tell apart (the parser library's default set, compared by identity), the document's
// reader for the regions' text, the document's path as the key of their stores, and their place
// among the background consumers of the document's parser.
//
// A consumer joins the background passes after the PHP semantic parser that is already there.
// Every pass hands over the whole document's regions on the parse worker (or, with background
// delivery off, on the calling thread), one pass at a time; a consumer builds its result afresh in
// each and publishes it only when the pass is complete (OnParseDone), so a pass cut short leaves
// the last complete result in place.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/pluginkit/RegionDispatcher.h"
#include "Lib/pluginkit/DocumentPathFollower.h"
#include "Lib/SynxBase/RegionText.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateRecords.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{
class CDefRegions;
class IParser;
class IReader;
class ISynRegion;
class ISynxDocument;
struct SStateRegion;
} // namespace QM::SyntaxParser

namespace Vellum
{

// The kinds of the default region set the consumers compare with.
struct SVellumRegions
{
    explicit SVellumRegions(const QM::SyntaxParser::CDefRegions* pRegions);
    // The kinds of the set, made once on each thread for the few sets a program meets: a
    // project's run makes three consumers for each of thousands of files over one set. A set made
    // where a freed one lay, listing other regions, gets its own.
    static std::shared_ptr<const SVellumRegions> Of(const QM::SyntaxParser::CDefRegions* pRegions);

    using R = const QM::SyntaxParser::ISynRegion*;
    // An opening tag: "<", ">", "/>", its name, an attribute's name and "=".
    R pTagOpen = nullptr, pTagClose = nullptr, pTagSelfClose = nullptr, pTagName = nullptr, pAttrName = nullptr,
      pAttrEq = nullptr;
    // An attribute value: the quotes and the two value kinds.
    R pOpenQuote = nullptr, pCloseQuote = nullptr, pValue = nullptr, pLinkValue = nullptr;
    // The quotes of a style attribute, whose value is lexed as style sheet text.
    R pStyleQuoteOpen = nullptr, pStyleQuoteClose = nullptr;
    // The first and second regions of the closing tag, the script block and the style block.
    R pEndTagOpen = nullptr, pEndTagClose = nullptr, pScriptOpen = nullptr, pScriptClose = nullptr,
      pStyleOpen = nullptr, pStyleClose = nullptr;
    // PHP.
    R pPhpBegin = nullptr, pPhpEnd = nullptr, pVarDollar = nullptr, pVarName = nullptr, pGlobalVarName = nullptr,
      pCall = nullptr, pBase = nullptr, pKeyword = nullptr, pOpenBracket = nullptr, pCloseBracket = nullptr,
      pStringBegin = nullptr, pString = nullptr, pStringEnd = nullptr, pComma = nullptr, pArrow = nullptr,
      pSemicolon = nullptr, pAssign = nullptr, pInclude = nullptr, pWord = nullptr;
    // The PHP comment kinds, which no consumer reads.
    std::vector<R> aPhpComments;
    // Every region of the set, as it lists them: the consumers answer about kinds by their type
    // and this set alone.
    std::span<QM::SyntaxParser::ISynRegion* const> aAll;


    bool IsVarName(R pRegion) const { return pRegion && (pRegion == pVarName || pRegion == pGlobalVarName); }

    // What the block parser does with a region kind in its states of many regions, told by one
    // look-up: a parse hands over millions of regions, nearly all of which only move a block's
    // end or are passed over.
    enum ERole : std::uint8_t
    {
        Passed, // none of those below
        MarkupTag, // a tag's name
        // The first region of an opening tag, a closing tag, a script or a style block, and the
        // last one of each; an attribute value's quotes.
        MarkupOpen,
        MarkupClose,
        Quote,
        PhpDelimiter,
        CallOrInclude,
        Keyword,
        AttributePart, // an attribute's name or value
        Separator, // a comma or a bracket
        Semicolon,
        String,
        RoleCount,
    };
    ERole Role(R pRegion) const
    {
        for (std::size_t i = Slot(pRegion);; i = (i + 1) & kMask)
        {
            if (m_aRoleRegions[i] == pRegion)
                return m_aRoles[i];
            if (!m_aRoleRegions[i])
                return Passed;
        }
    }
    // A region of the PHP group other than a comment.
    bool IsPhpCode(R pRegion) const;

private:
    static constexpr std::size_t kSlots = 128;
    static constexpr std::size_t kMask = kSlots - 1;
    static std::size_t Slot(R pRegion)
    {
        const auto n = reinterpret_cast<std::uintptr_t>(pRegion);
        return ((n >> 4) ^ (n >> 11)) & kMask;
    }
    void AddRole(R pRegion, ERole eRole);
    std::array<R, kSlots> m_aRoleRegions{};
    std::array<ERole, kSlots> m_aRoles{};
};

// The kinds a consumer is made over: a region set's (looked up), or those already looked up for
// the document's other consumers (a project's run makes three for each of its files).
struct SVellumKindsOf
{
    SVellumKindsOf(const QM::SyntaxParser::CDefRegions* pRegions) : pKinds(SVellumRegions::Of(pRegions)) {}
    SVellumKindsOf(std::shared_ptr<const SVellumRegions> pOf) : pKinds(std::move(pOf)) {}
    std::shared_ptr<const SVellumRegions> pKinds;
};

class CVellumTemplateConsumer : public QM::SyntaxParser::IStateRegionHandler,
                                public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>
{
public:
    ~CVellumTemplateConsumer() override;
    CVellumTemplateConsumer(const CVellumTemplateConsumer&) = delete;
    CVellumTemplateConsumer& operator=(const CVellumTemplateConsumer&) = delete;

    // Joins the parser's background passes (after the consumers already there) and keeps the
    // reader.
    void Join(std::shared_ptr<QM::PluginKit::CRegionDispatcher> pDispatcher, std::shared_ptr<QM::SyntaxParser::IReader> pReader);
    void Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    // Keeps the document and its path, followed when the host is saved under another name.
    void InitComponent(QM::SyntaxParser::ISynxDocument* pDocument) override;
    std::wstring GetHandlerName() override { return GetComponentName(); }
    void OnParseEnd() override {}

    // The path the consumer's results are kept under.
    std::wstring Path() const;
    // fn(path) without a copy of it (each pass's end and the consumer's end, for each of a
    // project's thousands of files); fn takes no lock that a change of the path waits for.
    template <class F> decltype(auto) WithPath(F&& fn) const { return m_path.With(std::forward<F>(fn)); }

protected:
    explicit CVellumTemplateConsumer(SVellumKindsOf kinds);

    // Leaves the parser and the document's path; a derived destructor calls it before it drops
    // its entry, so that no pass runs into a half-destroyed consumer.
    void Detach();
    // The path changed from sOld: the entry kept under it is the consumer's to drop.
    virtual void OnPathChanged(const std::wstring& sOld) {}
    // Keeps the pass's reader.
    void BeginPass(std::shared_ptr<QM::SyntaxParser::IReader> pReader);
    // About the characters of the pass's text where the reader keeps it whole (0 otherwise): a
    // hint for the room its results take, not a count.
    std::size_t WholeTextSize() const;
    // The pass's text in its lines where the reader keeps it whole (null otherwise).
    const std::vector<std::wstring_view>* Lines() const { return m_pLines; }

    std::wstring Text(const QM::SyntaxParser::SStateRegion& region) const;
    std::wstring Text(const TPoint& from, const TPoint& to) const;
    // The same where the reader keeps it: valid until the next read of the consumer's text (in
    // line: the block parser reads most regions of a template).
    [[gnu::always_inline]] std::wstring_view View(const TPoint& from, const TPoint& to) const
    {
        // Most regions and arguments stand on one line: read there with the fewest tests (as the
        // lines' read below reads them, columns past the line's end at its end).
        if (m_pLines && from.y == to.y && from.x >= 0 && from.x < to.x && from.y >= 0 &&
            static_cast<std::size_t>(from.y) < m_pLines->size()) [[likely]]
        {
            const std::wstring_view line = (*m_pLines)[static_cast<std::size_t>(from.y)];
            const std::size_t nTo = std::min(static_cast<std::size_t>(to.x), line.size());
            const std::size_t nFrom = static_cast<std::size_t>(from.x);
            return nFrom < nTo ? std::wstring_view(line.data() + nFrom, nTo - nFrom) : std::wstring_view();
        }
        if (!m_pReader || !(from < to))
            return {};
        if (std::wstring_view s; m_pLines && QM::SyntaxParser::CRegionText::InLines(*m_pLines, from, to, s))
            return s;
        return m_text.Of(m_pReader, from, to);
    }
    [[gnu::always_inline]] std::wstring_view View(const QM::SyntaxParser::SStateRegion& region) const
    {
        return View(region.m_ptStart, region.m_ptEnd);
    }
    std::wstring Trimmed(const QM::SyntaxParser::SStateRegion& region) const;
    std::wstring_view TrimmedView(const QM::SyntaxParser::SStateRegion& region) const;
    // The region's last character (a bracket region holds the blanks before its bracket); 0 for
    // an empty region. (In line: the block parser asks it of every bracket in a call.)
    [[gnu::always_inline]] wchar_t LastChar(const QM::SyntaxParser::SStateRegion& region) const
    {
        if (wchar_t ch = 0; LastCharInPlace(region, ch))
            return ch;
        return m_text.CharBefore(m_pReader, region.m_ptEnd);
    }
    // The same where it is told without asking the reader (false: the reader must be asked), in
    // line without a call.
    [[gnu::always_inline]] bool LastCharInPlace(const QM::SyntaxParser::SStateRegion& region, wchar_t& ch) const
    {
        ch = 0;
        if (!(region.m_ptStart < region.m_ptEnd))
            return true;
        // A region that ends at a line's start ends with the line's break.
        ch = L'\n';
        if (region.m_ptEnd.x < 1)
            return true;
        // Read in place, without a view of it.
        return m_pLines && QM::SyntaxParser::CRegionText::CharInLines(*m_pLines, region.m_ptEnd, ch);
    }
    // The trimmed text equals sLower in any letter case; read only when the region is wide enough.
    bool TrimmedIsNoCase(const QM::SyntaxParser::SStateRegion& region, std::wstring_view sLower) const;

private:
    const std::shared_ptr<const SVellumRegions> m_pKinds;

protected:
    const SVellumRegions& m_kinds;
    QM::SyntaxParser::ISynxDocument* m_pDocument = nullptr;

private:
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    // The regions' texts, read where the reader keeps them: a parse reads millions.
    mutable QM::SyntaxParser::CRegionText m_text;
    // The lines of the pass's reader when it keeps its text whole (null: read through m_text),
    // taken at the pass's start: the block parser reads the text of most regions it hears.
    const std::vector<std::wstring_view>* m_pLines = nullptr;
    QM::PluginKit::CRegionDispatcherLink m_parser;
    QM::PluginKit::CDocumentPathFollower m_path;
};

// The text is white space and PHP comments only ("/* */", "//" and "#" to the line's end or to a
// "?>", which ends such a comment; "#[" opens an attribute, not a comment).
bool OnlyPhpComments(std::wstring_view sText);

// The two word delimiters of completion and of the template statements: the editor's set and the
// character 1.
bool IsTemplateDelimiter(wchar_t ch);

} // namespace Vellum
