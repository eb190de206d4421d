#pragma once
// The bracket pass: re-indents a text by the nesting of the bracket and tag pairs of every
// language of its document, and puts the line breaks the options ask for around brackets.

#include "Synx/Components/Cf/BracketHandlers.h"
#include "Synx/Components/Cf/CommonSemanticCFHandler.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class CCFOptions;
class CDefRegions;

class CBracketSemanticCFHandler : public CCommonSemanticCFHandler
{
public:
    // Nesting deeper than this leaves the text as it is: no real source nests so deep, and
    // each level costs a frame and an indent on every line.
    static constexpr int kMaxDepth = 400;

    // pRegions: the parser component's region definitions (the heredoc lines and the string
    // areas are read through them); may be null.
    CBracketSemanticCFHandler(const CCFOptions* pOptions, CDefRegions* pRegions);

    // Re-indents with the indent unit of the options and no base indentation.
    void Format(const std::shared_ptr<ISynxDocument>& pDocument, const QM::Base::CTextPoint& start,
                QM::Base::CTextPoint& end) override;
    // The same with the outermost level at nBaseIndent columns (tabs as far as they go when
    // the options ask for tabs).
    void FormatWholeText(const std::shared_ptr<ISynxDocument>& pDocument, const QM::Base::CTextPoint& start,
                         QM::Base::CTextPoint& end, int nBaseIndent);

    // The new whole text of the reader with [start, end) formatted; end moves to the end of it.
    std::wstring FormatBlocks(const std::shared_ptr<ISynxDocument>& pDocument, IReader& reader,
                              const QM::Base::CTextPoint& start, QM::Base::CTextPoint& end);

    CCommonBracketHandler* GetHandler(int nLanguage) const;
    // The protected areas of the text the last request made (in its coordinates).
    const CProtectedAreas& GetOutputAreas() const { return m_outputAreas; }
    const std::wstring& GetIndentUnit() const { return m_sIndentUnit; }
    const std::wstring& GetBaseIndent() const { return m_sBaseIndent; }
    // Whether the requests that follow leave the text outside PHP code as it stands (a PHP
    // page's format) or re-indent it with the rest.
    void KeepOutsidePhp(bool bKeep) { m_bKeepOutsidePhp = bKeep; }

private:
    struct SNode
    {
        SFormatPair m_pair;
        int m_nParent = -1;
        std::vector<int> m_aChildren;
    };

    // Node 0 is the root; false when the nesting is deeper than kMaxDepth.
    bool BuildTree(const std::shared_ptr<ISynxDocument>& pDocument, IReader& reader, std::vector<SNode>& aNodes);
    void FormatBlock(const std::vector<SNode>& aNodes, int nNode, const std::wstring& sIndent,
                     const QM::Base::CTextPoint& S, const QM::Base::CTextPoint& E, bool bTrimFirst,
                     IReader& reader, std::wstring& sOut);
    // Whether the bracket at pt belongs to the text before it: the "{" of a template literal's
    // "${", or a bracket right after a string. A line break before it would change the string.
    bool IsGlued(IReader& reader, const QM::Base::CTextPoint& pt) const;
    // Whether the pair is the "{" of a PHP or JavaScript switch.
    // Whether inner opens on the line where outer opens and closes on the line where it closes
    // (PHP's round and square brackets).
    static bool OpensAndClosesWith(const SFormatPair& outer, const SFormatPair& inner, IReader& reader);
    bool IsSwitchBody(const SFormatPair& pair, IReader& reader) const;
    void Run(const std::shared_ptr<ISynxDocument>& pDocument, const QM::Base::CTextPoint& start,
             QM::Base::CTextPoint& end, bool bCollectRawLines);

    std::map<int, std::unique_ptr<CCommonBracketHandler>> m_handlers;
    const CCFOptions* m_pOptions;
    CDefRegions* m_pRegions;
    std::wstring m_sIndentUnit = L"\t";
    std::wstring m_sBaseIndent;
    std::vector<std::pair<std::size_t, std::size_t>> m_aOutputOffsets;
    bool m_bKeepOutsidePhp = false;
    CProtectedAreas m_outputAreas;
};

} // namespace QM::SyntaxParser
