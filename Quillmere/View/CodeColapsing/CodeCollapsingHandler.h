#pragma once
// The folding handlers: each turns one language's results in the parser document into
// foldable blocks. The bracket handlers fold brace pairs of their language's bracket tree; the
// tag handler folds the complete elements of the markup tree.

#include "Interface/SDK/CccBlock.h"
#include "Lib/buffer/TextPoint.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QM::Editor
{
class IViewEdit;
}
namespace QM::SDK
{
class IDocument;
}
namespace QM::SyntaxParser
{
class ISynxDocument;
struct SBracketKeeper;
}

// Where a collection of one handler's blocks made a slice at a time stands: the parser document
// and tree it reads, the node to read next, and the keeper's count of stored results and text
// version when the last slice ended.
struct SCollectCursor
{
    std::weak_ptr<QM::SyntaxParser::ISynxDocument> pSynx;
    const void* pTree = nullptr;
    const void* pNext = nullptr;
    std::uint64_t nStores = 0;
    std::uint64_t nVersion = 0;
    bool bStarted = false;
};

class CCodeCollapsingHandler
{
public:
    // What a slice of a collection came to.
    enum class ECollect
    {
        Done,    // the handler's blocks are all given
        More,    // a slice's worth given, more to come
        Changed, // the tree changed since the previous slice: the collection begins again
    };

    CCodeCollapsingHandler(QM::Editor::IViewEdit* pView, QM::SDK::IDocument* pDocument);
    CCodeCollapsingHandler(const CCodeCollapsingHandler&) = delete;
    CCodeCollapsingHandler& operator=(const CCodeCollapsingHandler&) = delete;
    virtual ~CCodeCollapsingHandler();

    // Appends this language's blocks; never touches what is there already.
    virtual void CollectBlocks(std::vector<QM::SDK::CccBlock>& aBlocks, int nUnused) = 0;
    // The same blocks a slice at a time, about nNodes tree nodes read a call, going on from the
    // cursor (a fresh one to begin). Those of a handler whose tree cannot be read where it is
    // kept come whole, in the first call.
    virtual ECollect CollectSome(std::vector<QM::SDK::CccBlock>& aBlocks, SCollectCursor& cursor,
                                 std::size_t nNodes);
    // Whether the edit can change the blocks, so they are collected again after the next parse.
    virtual bool NeedsRecomputeOnInsert(const std::wstring& sText) = 0;
    virtual bool NeedsRecomputeOnDelete(const std::wstring& sText) = 0;
    // The same for the deletion of sText at from..to, asked before it, with the blocks as they
    // stand then: a handler may tell by the places (see CCCHTMLTagMngr's). By the text alone unless
    // a handler says more.
    virtual bool NeedsRecomputeOnDeleteAt(const std::wstring& sText, const QM::Base::CTextPoint& from,
                                          const QM::Base::CTextPoint& to, const std::vector<QM::SDK::CccBlock>& aBlocks);
    virtual std::wstring GetLanguage() = 0;
    virtual void OnTextChanged(const std::wstring& sInserted, std::vector<QM::SDK::CccBlock>& aBlocks);

    int m_nValid = 10;

protected:
    // The parser document of the handler's document; empty when the parser has none.
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> FindSynxDocument();

    QM::Editor::IViewEdit* m_pView;
    QM::SDK::IDocument* m_pDocument;
};

// Brace pairs of the "PHP" bracket tree; the other bracket handlers differ only in language.
class CCCBracketMngr : public CCodeCollapsingHandler
{
public:
    using CCodeCollapsingHandler::CCodeCollapsingHandler;

    void CollectBlocks(std::vector<QM::SDK::CccBlock>& aBlocks, int nUnused) override;
    // Read in the keeper's own tree under its lock, one slice each time the lock is taken.
    ECollect CollectSome(std::vector<QM::SDK::CccBlock>& aBlocks, SCollectCursor& cursor,
                         std::size_t nNodes) override;
    bool NeedsRecomputeOnInsert(const std::wstring& sText) override;
    bool NeedsRecomputeOnDelete(const std::wstring& sText) override;
    std::wstring GetLanguage() override { return L"PHP"; }

private:
    // Whether this handler's language is among the parser document's.
    bool ReadsLanguageOf(QM::SyntaxParser::ISynxDocument& synx);
    // The block of a pair, if it is a closed brace pair within the text.
    bool BlockOf(const QM::SyntaxParser::SBracketKeeper& pair, int nLines, QM::SDK::CccBlock& block);
};

class CCSSCCHandler : public CCCBracketMngr
{
public:
    using CCCBracketMngr::CCCBracketMngr;
    std::wstring GetLanguage() override { return L"CSS"; }
};

class CSCSSCCHandler : public CCCBracketMngr
{
public:
    using CCCBracketMngr::CCCBracketMngr;
    std::wstring GetLanguage() override { return L"SCSS"; }
};

class CLESSCCHandler : public CCCBracketMngr
{
public:
    using CCCBracketMngr::CCCBracketMngr;
    std::wstring GetLanguage() override { return L"LESS"; }
};

class CJSCCHandler : public CCCBracketMngr
{
public:
    using CCCBracketMngr::CCCBracketMngr;
    std::wstring GetLanguage() override { return L"JS"; }
};

// Complete elements (kind 3) of the "XML" or "HTML" semantic tree; a collapsed element shows
// its tag start, "<div\>".
class CCCHTMLTagMngr : public CCodeCollapsingHandler
{
public:
    using CCodeCollapsingHandler::CCodeCollapsingHandler;

    void CollectBlocks(std::vector<QM::SDK::CccBlock>& aBlocks, int nUnused) override;
    bool NeedsRecomputeOnInsert(const std::wstring& sText) override;
    bool NeedsRecomputeOnDelete(const std::wstring& sText) override;
    // A line break taken away changes a tag block beyond its place only when it lies within what
    // the block's placeholder read (the tag's start, a name after blanks): a line joined anywhere
    // else in a large page leaves the blocks to be moved, not collected again.
    bool NeedsRecomputeOnDeleteAt(const std::wstring& sText, const QM::Base::CTextPoint& from,
                                  const QM::Base::CTextPoint& to, const std::vector<QM::SDK::CccBlock>& aBlocks) override;
    std::wstring GetLanguage() override { return L"XML"; }
    void OnTextChanged(const std::wstring& sInserted, std::vector<QM::SDK::CccBlock>& aBlocks) override;

    // What a collapsed element from start to end shows: the text up to the end of its tag name,
    // then "\>".
    std::wstring MakePlaceholder(int nStartX, int nStartY, int nEndX, int nEndY);
};

// A block whose fold range is its block range.
QM::SDK::CccBlock MakeBlock(int nStartX, int nStartY, int nEndX, int nEndY, const std::wstring& sPlaceholder);
