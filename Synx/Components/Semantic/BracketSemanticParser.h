#pragma once
// The bracket parsers: consumers of a parser document's passes that find the nested pairs of
// one language (round, square and curly brackets of scripts and style sheets, start and end
// tags of markup, or any two kinds of region a plug-in's lexer makes) and hand them, as a
// bracket tree, to the document's structures keeper. Folding, pair highlighting and the
// bracket validators read the keeper's copy.
//
// A pass rebuilds the tree from empty. After a small edit it rebuilds only the innermost
// complete pair that holds every change since the last store; the pair must come out of that
// as one complete pair again with nothing inside reaching past it, else the pass redoes the
// whole text from the regions it recorded on the way, so that the stored tree is always the
// one a full pass would give.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Synx/Components/Semantic/VoidElements.h"

#include <array>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace QM::SyntaxParser
{

class CDefRegions;
class CSimpleReader;
class IParser;
class IReader;
class ISynRegion;
class ISynxDocument;

class CBracketSemanticParser : public QM::SDK::IComponent1<ISynxDocument>, public IStateRegionHandler
{
public:
    using CTextPoint = QM::Base::CTextPoint;

    // sLanguage: the keeper entry the pairs are stored in (the language of the document's
    // semantic parser of the same text).
    CBracketSemanticParser(CDefRegions* pDefRegions, std::wstring sLanguage);
    // Leaves the parser's consumer list: the parser may outlive this one.
    ~CBracketSemanticParser() override;
    CBracketSemanticParser(const CBracketSemanticParser&) = delete;
    CBracketSemanticParser& operator=(const CBracketSemanticParser&) = delete;

    // Takes the keeper, the reader and a place among the parser's background consumers. A
    // language that no semantic parser registered yet gets its entry here, so that its pairs
    // are kept all the same.
    void InitComponent(ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return L"CBracketSemanticParser"; }
    virtual void HandleRegion(const SStateRegion& region) = 0;
    // The tree back to its root alone, nothing open.
    virtual void Reset();

    // Declines a one-character edit on one line that cannot change a pair; otherwise fixes
    // the part of the text the pass rebuilds.
    bool OnParseBegin(const SChangedRange& change, std::shared_ptr<IReader> pReader) override;
    // False for the edits OnParseBegin declines (asked before a pass is made).
    bool MayAccept(const SChangedRange& change) override;
    // Checks a partial pass and redoes it whole when it did not hold up.
    void OnParseEnd() override;
    // Stores the tree in the keeper, only after a pass this parser took part in, and lets its
    // own go.
    void OnParseDone() override;
    bool OnRegion(const SStateRegion& region) override;
    // OnRegion passes over every other kind at once.
    bool ReadsRegion(const ISynRegion* pRegion) override { return IsPairRegion(pRegion); }
    std::wstring GetHandlerName() override { return L"CBracketSemanticParser"; }
    // A partial pass wants the whole stream as well: it records the pair regions outside its
    // part in case it must be redone whole.
    CTextPoint GetNeededStart() override { return CTextPoint(0, 0); }
    CTextPoint GetNeededEnd() override { return CTextPoint(INT_MAX, INT_MAX); }

    const std::wstring& GetLanguage() const { return m_sLanguage; }
    // Whether the last accepted pass rebuilt the whole text.
    bool WasFullPass() const { return m_bFullPass != 0; }

    using IStateRegionHandler::m_nValid;

protected:
    // Whether HandleRegion acts on regions of that kind.
    virtual bool IsPairRegion(const ISynRegion* pRegion) const = 0;
    // Whether a one-character change of that character can change the pairs.
    virtual bool IsSignificantChar(wchar_t ch) const;
    // The character a pair opened or closed by the region is told apart by.
    virtual wchar_t BracketChar(const SStateRegion& region);
    // Where the bracket that ends with the region begins.
    virtual CTextPoint BracketStart(const SStateRegion& region) const;
    // Whether a record stands for a closer that found no opener.
    virtual bool IsOrphan(const SBracketKeeper& pair) const;
    // Whether the tree is made by OpenBracket and CloseBracket alone, which index each pair's
    // lines as it is done with (see CCacheTree::IndexBuilt): the keeper then takes a whole pass's
    // index as it is.
    virtual bool IndexesAsItPairs() const { return true; }

    void OpenBracket(const SStateRegion& region);
    void CloseBracket(const SStateRegion& region);
    std::wstring TextOf(const SStateRegion& region);
    // The text from..to of the reader in use: a view of it where it stands, or of sRoom, which
    // takes a copy when the reader keeps its text otherwise. Valid while the text is.
    std::wstring_view ViewText(const CTextPoint& from, const CTextPoint& to, std::wstring& sRoom) const;
    // Every change of m_pReader goes through here.
    void UseReader(std::shared_ptr<IReader> pReader);

    ISynxStructuresKeeper* m_pKeeper = nullptr;
    // A pass's reader while the pass runs (it holds the whole text as the pass began), the
    // document's between passes.
    std::shared_ptr<IReader> m_pReader;
    // m_pReader, when it is a plain reader of lines (a pass's copy of the text is).
    const CSimpleReader* m_pPlainReader = nullptr;
    std::shared_ptr<IReader> m_pOwnReader;
    CBracketTree m_Tree;
    std::vector<wchar_t> m_aBracketStack;
    int m_bFullPass = 0;
    CTextPoint m_ptNeededStart;
    CTextPoint m_ptNeededEnd;
    std::wstring m_sLanguage;
    CDefRegions* m_pDefRegions;

private:
    // Whether the partial tree is the one pair it replaces, complete, with nothing in it that
    // looked for its partner outside.
    bool PartialHoldsUp() const;

    // Whether the change is a one-character edit on one line that cannot change a pair: its
    // re-lex made and replaced no pair region (or, when that is not known, the character is none
    // that makes pairs).
    bool LeavesPairs(const SChangedRange& change) const;
    // Whether the stored pairs, as the keeper moved them, hold for the text with the change: they
    // held for the text just before it (and the change leaves pairs as they are). Notes it.
    bool FollowsStoredPairs(const SChangedRange& change);

    std::weak_ptr<IParser> m_pParser;
    bool m_bAccepted = false;
    // The keeper's text version up to which the stored pairs are known to hold: that of the
    // last stored pass, then of each edit after it that left the pairs as they were. Asked on
    // the user-interface thread and on the worker; kLatestTextVersion before the first store.
    std::atomic<TTextVersion> m_nPairsThrough{kLatestTextVersion};
    // The text version the pass started from (see ISynxStructuresKeeper).
    TTextVersion m_nVersion = kLatestTextVersion;
    // The stored pair a partial pass rebuilds.
    SBracketKeeper m_expected;
    // The pair regions of a partial pass, for redoing it whole.
    std::vector<SStateRegion> m_aRecorded;
};

// Round, square and curly brackets of PHP code.
class CPhpBracketSemanticParser : public CBracketSemanticParser
{
public:
    using CBracketSemanticParser::CBracketSemanticParser;
    void HandleRegion(const SStateRegion& region) override;

protected:
    bool IsPairRegion(const ISynRegion* pRegion) const override;
};

// Round, square and curly brackets of JavaScript, in its base and in function heads.
class CJSBracketSemanticParser : public CBracketSemanticParser
{
public:
    using CBracketSemanticParser::CBracketSemanticParser;
    void HandleRegion(const SStateRegion& region) override;

protected:
    bool IsPairRegion(const ISynRegion* pRegion) const override;
};

// Brackets of CSS, LESS and SCSS: rule bodies and the brackets of values.
class CCSSBracketSemanticParser : public CBracketSemanticParser
{
public:
    using CBracketSemanticParser::CBracketSemanticParser;
    void HandleRegion(const SStateRegion& region) override;

protected:
    bool IsPairRegion(const ISynRegion* pRegion) const override;
};

// Start and end tags of XML and HTML. In HTML the void elements ("br", "img", ...) are dissolved
// when an enclosing end tag passes over them.
class CXmlBracketSemanticParser : public CBracketSemanticParser
{
public:
    CXmlBracketSemanticParser(CDefRegions* pDefRegions, std::wstring sLanguage, bool bHtml);
    ~CXmlBracketSemanticParser() override;

    void HandleRegion(const SStateRegion& region) override;
    void Reset() override;

protected:
    bool IsPairRegion(const ISynRegion* pRegion) const override;
    // Any letter may be part of a tag name: every edit is looked at.
    bool IsSignificantChar(wchar_t) const override { return true; }
    bool IsOrphan(const SBracketKeeper& pair) const override;
    // Tags move and go while their end tags are looked for: the keeper indexes the tree.
    bool IndexesAsItPairs() const override { return false; }

private:
    struct STag
    {
        CBracketTree::iterator node;
        std::wstring sName;
    };
    // The region's text in lower case without surrounding blanks.
    std::wstring NameOf(const SStateRegion& region);
    // Moves the node's children to the end of its parent's and erases the node.
    void Dissolve(CBracketTree::iterator node);

    std::vector<STag> m_aTagStack;
    CBracketTree::iterator m_itLastClosed = nullptr;
    CTextPoint m_ptTagStart;
    std::set<std::wstring> m_setVoidElements;
};

// Pairs of two lists of region kinds, for a language added at run time (a plug-in's lexer):
// any region of the opening kinds opens a pair that the next region of the closing kinds
// closes. The regions may be longer than one character ("{%", "endblock"), so a pair spans
// the regions themselves. A region that holds one bracket character after its leading blanks
// ("(", "]", "}") is that bracket alone and pairs as script brackets do, by their characters: a
// closer takes the innermost opener of its own kind, passing over others, which stay unpaired,
// and never past an open "{".
class CommonSemanticBracketParser : public CBracketSemanticParser
{
public:
    CommonSemanticBracketParser(std::vector<ISynRegion*> aOpenRegions, std::vector<ISynRegion*> aCloseRegions,
                                std::wstring sLanguage, std::wstring sName);
    ~CommonSemanticBracketParser() override;

    std::wstring GetComponentName() override { return m_sName; }
    void HandleRegion(const SStateRegion& region) override;
    void Reset() override;
    bool OnParseBegin(const SChangedRange& change, std::shared_ptr<IReader> pReader) override;
    // Handles the regions a whole pass put off, then ends the pass as every bracket parser does.
    void OnParseEnd() override;
    bool OnRegion(const SStateRegion& region) override;

protected:
    bool IsPairRegion(const ISynRegion* pRegion) const override;
    // The lexer's kinds, not characters, make the pairs: every edit is looked at.
    bool IsSignificantChar(wchar_t) const override { return true; }
    wchar_t BracketChar(const SStateRegion& region) override;
    CTextPoint BracketStart(const SStateRegion& region) const override;

private:
    // The bracket character the region holds alone (after blanks); 0 when it holds other text.
    // Read once for the region being handled.
    wchar_t SingleBracket(const SStateRegion& region) const;
    wchar_t ReadSingleBracket(const SStateRegion& region) const;
    // HandleRegion for a region whose single bracket character (or 0) is known, and whether its
    // kind opens or closes a pair (or both).
    void Handle(const SStateRegion& region, wchar_t chSingle, bool bOpens, bool bCloses);
    // The text of a region of one line where it stands in the lines of a plain reader; false
    // for any other region or reader.
    bool ViewInLine(const SStateRegion& region, std::wstring_view& sText) const;
    // Puts a region of a whole pass at the end of the queue, handling the first when it is full.
    void Queue(const SStateRegion& region, bool bOpens, bool bCloses);
    void HandleFirstQueued();

    // A whole pass hands its pair regions on through a short queue: a large file's brackets lie
    // far apart in its text, and reading the character of each as it comes waits for memory
    // every time. Each one's character is asked for as it is queued and read when the regions
    // queued before it are handled, so that several are on their way at once (from a plain
    // reader of lines, as the parser's worker reads its copy of the text). The pairs come out the
    // same, made in the same order, and the pass keeps no list of its regions.
    static constexpr std::size_t kQueued = 16;
    struct SQueued
    {
        SStateRegion region;
        // The region's text where it stands, when bInLine (see ViewInLine).
        std::wstring_view sText;
        bool bInLine = false;
        bool bOpens = false;
        bool bCloses = false;
    };
    bool m_bQueueing = false;
    std::array<SQueued, kQueued> m_aQueue{};
    std::size_t m_nQueueFirst = 0;
    std::size_t m_nQueued = 0;

    // The region HandleRegion is at and its bracket character, while it handles it.
    const SStateRegion* m_pHandled = nullptr;
    wchar_t m_chHandled = L'\0';
    std::vector<ISynRegion*> m_aOpenRegions;
    std::vector<ISynRegion*> m_aCloseRegions;
    std::wstring m_sName;
};

} // namespace QM::SyntaxParser
