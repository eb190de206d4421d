#pragma once
// Lexer checks that tests of the parser library and of lexer plug-ins share: a text in a
// parser with its edits told to the parser as the parser document tells them, region dumps
// that name each region by a label of the test's, re-parse by range against full parses under
// random edits, and random input.
//
// CLexDocument makes its parser as a plug-in does, through the parser component's base parser
// constructor, around a host states system (the HTML lexer) with a guest system attached to it
// (a template language) the way a plug-in's document factory attaches one.

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Interface/SyntaxParser/IStatesSystem.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/buffer/TextPoint.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{
class CRegionMaker;
class CSimpleReader;
} // namespace QM::SyntaxParser

namespace QM::Testing::Lex
{

struct SRegionSeen
{
    QM::SyntaxParser::ISynRegion* pRegion;
    QM::Base::CTextPoint ptStart, ptEnd;
    std::uint32_t nContext;
    bool operator==(const SRegionSeen&) const = default;
};

using Labels = std::map<const QM::SyntaxParser::ISynRegion*, std::string>;

// A text in a parser: what the checks below need of it.
class ILexText
{
public:
    virtual ~ILexText() = default;
    virtual void Parse() = 0;
    // Edit the text and tell the parser (a range re-parse).
    virtual void Insert(std::size_t nOffset, const std::wstring& s) = 0;
    virtual void Erase(std::size_t nOffset, std::size_t nCount) = 0;
    virtual const std::wstring& Text() const = 0;
    // What the parser's cache holds.
    virtual std::vector<SRegionSeen> Stored() = 0;
    // The mode of the last parse's change (SChangedRange::EMode): Full when it began at the top.
    virtual int LastMode() = 0;
};

using FMakeText = std::function<std::unique_ptr<ILexText>(const std::wstring&)>;

// (column, line) of a character offset of the text.
QM::Base::CTextPoint PointOf(const std::wstring& sText, std::size_t nOffset);
std::string Narrow(const std::wstring& s);

// Regions one per word: Label"text", with the context after "@" (hex) when it is not 0; a line
// break shows as \n; an unlabelled region by its key.
std::string Format(const Labels& labels, const std::wstring& sText, const std::vector<SRegionSeen>& aSeen,
                   std::size_t nFrom = 0, std::size_t nCount = std::string::npos);

// Random edits of windows of the text (inserted pieces, copied bits of the text, deletions),
// each re-parsed by range, must leave exactly the regions (and, with bContexts, the contexts)
// of a fresh full parse; a difference is reported with both lists formatted. Answers how many
// re-parses began inside the text (not from the top). fnEdit, when given, is told of each edit:
// the text and the regions before it, where it was made, and whether its re-parse began inside
// the text.
using FEditSeen = std::function<void(const std::wstring& sBefore, const std::vector<SRegionSeen>& aBefore,
                                     std::size_t nAt, bool bRestartedInside)>;
int CheckRangeReparse(const FMakeText& fnMake, const Labels& labels, const std::wstring& sText,
                      const std::vector<std::wstring>& aPieces, unsigned nSeed, int nRuns, int nEdits,
                      bool bContexts = true, const FEditSeen& fnEdit = {});

// Random texts made of the pieces (and any character at times) never make the lexer raise;
// fnCheck, when given, looks at each parsed text too.
void CheckRandomInput(const FMakeText& fnMake, const std::vector<std::wstring>& aPieces, unsigned nSeed,
                      int nTexts, const std::function<void(ILexText&)>& fnCheck = {});

// Every region a parse hands it, and the change the parse began with.
class CRegionLog : public QM::SyntaxParser::IStateRegionHandler
{
public:
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange& range,
                      std::shared_ptr<QM::SyntaxParser::IReader>) override;
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const QM::SyntaxParser::SStateRegion& r) override;
    std::wstring GetHandlerName() override { return L"RegionLog"; }

    std::vector<SRegionSeen> m_aSeen;
    int m_nMode = -1;
};

// A host made once the parser's region maker exists: the library's own systems take the maker
// at construction, a parser made by the base parser constructor hands it over afterwards.
using FMakeHost = std::function<QM::SyntaxParser::CStatesSystemBase*(QM::SyntaxParser::CRegionMaker*)>;

// The text in a parser made by the base parser constructor around the host, with the guest
// (when given) attached as a plug-in's document factory attaches it: its region maker set,
// then IParser::AddStatesSystem. The parser owns both systems.
class CLexDocument : public ILexText
{
public:
    CLexDocument(QM::SyntaxParser::IBaseParserConstructor& constructor, FMakeHost fnHost,
                 QM::SyntaxParser::CStatesSystemBase* pGuest, const std::wstring& sText);
    ~CLexDocument() override;

    void Parse() override;
    void Insert(std::size_t nOffset, const std::wstring& s) override;
    void Erase(std::size_t nOffset, std::size_t nCount) override;
    const std::wstring& Text() const override { return m_sText; }
    std::vector<SRegionSeen> Stored() override;
    int LastMode() override;

    QM::SyntaxParser::IParser& Parser() { return *m_created.m_pParser; }
    // The host as made (null before the parser gave it its region maker).
    QM::SyntaxParser::CStatesSystemBase* Host() const;
    QM::SyntaxParser::CStatesSystemBase* Guest() const { return m_pGuest; }

private:
    void SetText(const std::wstring& sText);

    std::shared_ptr<QM::SyntaxParser::CSimpleReader> m_pReader;
    // Before the parser, which goes first.
    CRegionLog m_log;
    QM::SyntaxParser::SCreatedParser m_created;
    class CLateHost;
    CLateHost* m_pHost = nullptr;
    QM::SyntaxParser::CStatesSystemBase* m_pGuest;
    std::wstring m_sText;
};

} // namespace QM::Testing::Lex
