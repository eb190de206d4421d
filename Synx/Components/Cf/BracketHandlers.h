#pragma once
// The per-language decisions of the bracket re-indentation: which bracket pairs are blocks and
// where line breaks go around their brackets.

#include "Interface/SyntaxParser/SynxStructures.h"

#include <memory>
#include <set>
#include <string>

namespace QM::SyntaxParser
{

class CCFOptions;
class IReader;
class ISynxDocument;

// The languages the bracket pass tells apart.
enum EFormatBracketLanguage : int
{
    kBracketCommon = 0,
    kBracketPhp = 1,
    kBracketCss = 2,
    kBracketJs = 3,
    kBracketHtml = 4,
};

// The identifier of a semantic parser's language ("PHP", "CSS", "JS", "HTML", "XML"); common
// for any other.
int BracketLanguageOf(const std::wstring& sLanguage);

// One bracket pair as the pass reads it.
struct SFormatPair
{
    SBracketKeeper m_pair;
    int m_nLanguage = kBracketCommon;
};

class CCommonBracketHandler
{
public:
    explicit CCommonBracketHandler(const CCFOptions* pOptions) : m_pOptions(pOptions) {}
    virtual ~CCommonBracketHandler() = default;
    CCommonBracketHandler(const CCommonBracketHandler&) = delete;
    CCommonBracketHandler& operator=(const CCommonBracketHandler&) = delete;

    virtual bool IsOpenOnNewLine() { return false; }
    virtual bool IsCloseOnNewLine() { return false; }
    virtual bool IsBreakAfterOpen() { return false; }
    virtual bool NeedsBreakBeforeOpen(const SFormatPair& pair, IReader& reader);
    virtual bool NeedsBreakBeforeClose(const SFormatPair& pair, IReader& reader);
    virtual std::wstring FormatOpen(const SFormatPair& pair, IReader& reader, const std::wstring& sIndent);
    virtual std::wstring FormatClose(const SFormatPair& pair, IReader& reader, const std::wstring& sIndent);
    virtual bool IsBlock(const SFormatPair& pair, IReader& reader);
    virtual bool NeedsBreakAfterOpen(const SFormatPair& pair, IReader& reader);
    virtual void Prepare(const std::shared_ptr<ISynxDocument>& /*pDocument*/) {}

    // The reader's text of [from, to) with the white space around it removed.
    static std::wstring TokenText(IReader& reader, const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to);
    // The text from column 0 of pt's line up to pt.
    static std::wstring TextBefore(IReader& reader, const QM::Base::CTextPoint& pt);
    // Whether nothing but blanks and then a line break follow pt on its line.
    static bool RestOfLineIsBlank(IReader& reader, const QM::Base::CTextPoint& pt);
    static bool IsBlanks(const std::wstring& s);
    // Whether a comment and then the line break follow pt on its line: a line break after a
    // "{" before it would move the comment that says what the block is for.
    static bool RestOfLineIsComment(IReader& reader, const QM::Base::CTextPoint& pt);
    // Whether only blanks stand between the start of pt's line and pt.
    static bool OnlyBlanksBefore(IReader& reader, const QM::Base::CTextPoint& pt);

protected:
    const CCFOptions* m_pOptions;
};

class CPhpBracketHandler : public CCommonBracketHandler
{
public:
    using CCommonBracketHandler::CCommonBracketHandler;
    bool IsOpenOnNewLine() override;
    bool IsCloseOnNewLine() override;
    bool IsBreakAfterOpen() override;
    // The braces the PHP formatter places stay as they stand.
    std::wstring FormatOpen(const SFormatPair& pair, IReader& reader, const std::wstring& sIndent) override;
    // Collects the "{" positions of the constructs of the document's "CPhpFormatSynx"; the set
    // starts empty for every document, so that positions of another text pin nothing.
    void Prepare(const std::shared_ptr<ISynxDocument>& pDocument) override;

    const std::set<QM::Base::CTextPoint>& GetMarkedPositions() const { return m_aMarked; }

private:
    std::set<QM::Base::CTextPoint> m_aMarked;
};

class CCssBracketHandler : public CCommonBracketHandler
{
public:
    using CCommonBracketHandler::CCommonBracketHandler;
    bool IsOpenOnNewLine() override;
    bool IsCloseOnNewLine() override;
    bool IsBreakAfterOpen() override;
};

class CJSBracketHandler : public CCommonBracketHandler
{
public:
    using CCommonBracketHandler::CCommonBracketHandler;
    bool IsOpenOnNewLine() override;
    bool IsCloseOnNewLine() override;
    bool IsBreakAfterOpen() override;
    // A "{" after return, throw or yield on its line stays there: a line break after those
    // words ends the statement, and the object would never be returned.
    bool NeedsBreakBeforeOpen(const SFormatPair& pair, IReader& reader) override;
};

class CHtmlBracketHandler : public CCommonBracketHandler
{
public:
    using CCommonBracketHandler::CCommonBracketHandler;
    bool NeedsBreakBeforeOpen(const SFormatPair& pair, IReader& reader) override;
    bool NeedsBreakBeforeClose(const SFormatPair& pair, IReader& reader) override;
    bool NeedsBreakAfterOpen(const SFormatPair& pair, IReader& reader) override;
    // Elements only; pre and textarea keep their content and so are never blocks.
    bool IsBlock(const SFormatPair& pair, IReader& reader) override;
};

} // namespace QM::SyntaxParser
