#pragma once
// What the doc comments (/** ... */) of a PHP document say, written into the PHP semantic tree
// of the same document: for the node that follows a comment its return type, a help text
// (declaration, summary, parameter lines, return description) and its parameter texts; the type
// of a variable documented by @var; the @property members of a class; the type of a global that
// a function's @global documents, given to the file's top-level variable. Beside it the ranges the
// doc comments cover, which tell completion and auto-fill whether a position lies in one.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IRegionRunConsumer.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Synx/Components/Semantic/RegionKinds.h"
#include "Synx/Components/Semantic/SemanticText.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{

class CDefRegions;
class IParser;
class IReader;
class ISemanticParserBase;
class ISynRegion;
class ISynxDocument;
struct SPhpRegions;

struct SPhpDocBlock
{
    QM::Base::CTextPoint m_ptEnd;
    std::wstring m_sReturnType;
    std::wstring m_sVarType;
    // "@var Foo $x": the variable the tag names (without "$"), and where the name lies.
    std::wstring m_sVarName;
    QM::Base::CTextPoint m_ptVarName;
    QM::Base::CTextPoint m_ptVarNameEnd;
    // What a function's help shows of the block (description, parameter lines, return text),
    // made when the block ends.
    std::wstring m_sHelp;
    std::vector<std::wstring> m_aParamTexts;
    // What the tags describe: null, the function name or the variable name region.
    const ISynRegion* m_pOwner = nullptr;
};

struct SPhpDocProperty
{
    std::wstring m_sName;
    std::wstring m_sType;
    QM::Base::CTextPoint m_ptStart;
    QM::Base::CTextPoint m_ptEnd;
};

// From just after the opener to the start of the closer, both included.
using TDocRange = std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>;

class CPhpDocSemanticParser : public QM::SDK::IComponent1<ISynxDocument>,
                              public IStateRegionHandler,
                              public IRegionRunConsumer
{
public:
    explicit CPhpDocSemanticParser(CDefRegions* pRegions);
    ~CPhpDocSemanticParser() override;

    // Joins the document's parser and finds the document's PHP semantic parser, which must be
    // stored before this one.
    void InitComponent(ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return L"CPhpDocSemanticParser"; }
    std::wstring GetHandlerName() override { return L"CPhpDocSemanticParser"; }
    // The reader outside passes; a pass reads through its own until it is done.
    void SetReader(std::shared_ptr<IReader> pReader)
    {
        m_spOwnReader = pReader;
        m_spReader = std::move(pReader);
    }

    bool OnParseBegin(const SChangedRange& change, std::shared_ptr<IReader> pReader) override;
    // An edit within one line is taken only in a pass where the PHP parser rebuilt its tree, and
    // the PHP parser is asked as well.
    bool MayAccept(const SChangedRange& change) override
    {
        return change.m_nMode == SChangedRange::Full || change.m_ptFrom.y != change.m_ptTo.y;
    }
    bool OnRegion(const SStateRegion& region) override;
    // The regions of a parse made once, a run at a time, each as OnRegion has it (which never
    // answers true): most of them code, passed over without a call each.
    void OnRegionRun(const SStateRegion* pFirst, std::size_t nCount) override;
    void OnParseEnd() override;
    void OnParseDone() override { m_spReader = m_spOwnReader; }

    // Whether a doc comment covers the position (any thread).
    bool IsInDocComment(int x, int y);
    // A copy of the ranges, sorted by start (any thread).
    std::vector<TDocRange> GetDocRanges();
    // The bytes the lists of a pass's comment blocks, properties and globals hold reserved (none
    // once a pass has written them into the tree).
    std::size_t PassListBytes() const;
    // Moves the ranges with an edit of the text (mode 0 inserted, mode 1 deleted); the document's
    // parser tells it of every edit it lexes.
    void OnTextChanged(const SChangedRange& change);

    using IStateRegionHandler::m_nValid;

private:
    using CTextPoint = QM::Base::CTextPoint;

    // Whether the region may tell something: inside a doc comment every one, else only the
    // opener's and the doc kinds' (tested by a bit of each kind; OnRegion then looks closer).
    bool MayRead(const SStateRegion& r) const;

    // Hears every lexed edit on the user-interface thread and takes no regions.
    class CEditListener : public IStateRegionHandler
    {
    public:
        explicit CEditListener(CPhpDocSemanticParser& owner) : m_owner(owner) {}
        bool OnParseBegin(const SChangedRange& change, std::shared_ptr<IReader>) override
        {
            m_owner.OnTextChanged(change);
            return false;
        }
        void OnParseEnd() override {}
        void OnParseDone() override {}
        bool OnRegion(const SStateRegion&) override { return true; }
        std::wstring GetHandlerName() override { return L"CPhpDocSemanticParser edits"; }

    private:
        CPhpDocSemanticParser& m_owner;
    };

    // Valid until the next call.
    std::wstring_view TextOf(const SStateRegion& r);
    // Fills m_docKinds from the region table.
    void ListDocKinds();
    void TrackComment(const SStateRegion& r);
    void ReadTag(const SStateRegion& r);
    // Writes the blocks read into the nodes of the declarations they document.
    void AttachToTree();
    // What the block being read says for a function's help.
    std::wstring Help() const;
    // Moves the ranges by one edit; the lock is held.
    void Shift(std::vector<TDocRange>& aRanges, const SChangedRange& change) const;

    const SPhpRegions& m_php;
    int m_bSummaryDone = 0;
    SPhpDocBlock m_block;
    // The help parts of the block being read, kept from block to block for their room.
    std::wstring m_sDescription;
    std::wstring m_sParamLines;
    std::wstring m_sReturnText;
    std::vector<SPhpDocBlock> m_aBlocks;
    std::wstring m_sPropertyType;
    std::vector<SPhpDocProperty> m_aProperties;
    // The globals the comments document, each as a variable of the file's top level.
    std::vector<SPhpDocProperty> m_aGlobals;
    std::vector<TDocRange> m_aParsedRanges;
    std::mutex m_lock;
    std::vector<TDocRange> m_aDocRanges;
    // The edits since the running pass began: its ranges follow them when published.
    std::vector<SChangedRange> m_aEditsSincePass;
    bool m_bPassRunning = false;
    int m_bInDoc = 0;
    // The kinds of region that tell something outside a doc comment: its opener and the doc
    // kinds (read only from inside one, yet read wherever they come).
    TRegionKinds<9> m_docKinds;
    std::shared_ptr<ISemanticParserBase> m_spPhpParser;
    // A pass's reader while the pass runs (it holds the whole text as the pass began), the
    // document's between passes.
    std::shared_ptr<IReader> m_spReader;
    std::shared_ptr<IReader> m_spOwnReader;
    CRegionText m_text;
    // The reader's lines while OnRegionRun reads a run of regions (null: none, or a reader that
    // does not keep its text whole), as the PHP parser reads its run's.
    const std::vector<std::wstring_view>* m_pRunLines = nullptr;
    ISynxDocument* m_pDocument = nullptr;
    std::weak_ptr<IParser> m_pParser;
    CEditListener m_listener{*this};
    int m_bInParam = 0;
    int m_bInReturn = 0;
    int m_bRangesOnly = 0;
    // Where the pass reads the comments' tags from (the start of the stretch the PHP parser read
    // again), and whether it reads those of the comment it is in.
    CTextPoint m_ptTagsFrom;
    int m_bReadBlock = 0;

    // The lexer ends a tag's type region at its first word, or makes none when the type begins
    // with "?" or "\": "@return WP_Post[]|int[] The posts." gives "WP_Post" and the content
    // "[]|int[] The posts.". The content right after a tag word or a type region goes on with the
    // type (and a parameter's or property's name after it, when the lexer made no region of it).
    enum EOpenType : std::uint8_t
    {
        kNoOpenType,
        kOpenReturn,
        kOpenVar,
        kOpenParam,
        kOpenProperty,
        // "@global wpdb $wpdb": a global variable a function uses, and its type.
        kOpenGlobal,
        // A lone "@": the lexer leaves a keyword after it ("global") to the content.
        kOpenTagWord,
    };
    // Opens the tag's type at the end of r: bBegun when r is a type region, whose text is sType.
    void OpenType(EOpenType nType, const SStateRegion& r, bool bBegun, std::wstring_view sType = {});
    // The rest of the content's text after what goes on with the open type; the type is closed.
    std::wstring_view ContinueType(const SStateRegion& r, std::wstring_view sText);
    EOpenType m_nOpenType = kNoOpenType;
    bool m_bTypeBegun = false;
    // The brackets ("<", "{", "(", "[") the type has open: "array<int," then " Foo>".
    int m_nTypeDepth = 0;
    CTextPoint m_ptTypeEnd;
};

} // namespace QM::SyntaxParser
