#pragma once
// The PHP pass: puts one space on each side of the infix operators of PHP code, then writes the
// headers of control structures, classes and functions anew and aligns arrays and runs of
// assignments, as the options say. Strings, heredocs, comments and the text outside the PHP
// islands stay as they are.

#include "Synx/Components/Cf/CommonSemanticCFHandler.h"

#include <memory>
#include <string>
#include <string_view>

namespace QM::SyntaxParser
{

class CCFOptions;
class CDefRegions;
class CPhpFormatSynx;
class CPhpSpecialItemsFormatter;
class IReader;

class CPhpSemanticCFHandler : public CCommonSemanticCFHandler
{
public:
    CPhpSemanticCFHandler(const CCFOptions* pOptions, CDefRegions* pRegions);
    ~CPhpSemanticCFHandler() override;
    CPhpSemanticCFHandler(const CPhpSemanticCFHandler&) = delete;
    CPhpSemanticCFHandler& operator=(const CPhpSemanticCFHandler&) = delete;

    void Format(const std::shared_ptr<ISynxDocument>& pDocument, const QM::Base::CTextPoint& start,
                QM::Base::CTextPoint& end) override;

    // Appends a segment of code (between strings and comments) to sOut with its single and
    // compound infix operators spaced, in one pass; one at the segment's first character has
    // nothing of the segment before it and stays as it is. cAfter: the character after the
    // segment in the text (0 at its end).
    static void AppendSpaced(std::wstring& sOut, std::wstring_view sCode, wchar_t cAfter);

private:
    // The operator spacing over the code ranges the recogniser found in [start, end); false
    // when it changes nothing.
    bool SpaceOperators(IReader& reader, const CPhpFormatSynx& synx, const QM::Base::CTextPoint& start,
                        QM::Base::CTextPoint& end) const;

    const CCFOptions* m_pOptions;
    CDefRegions* m_pRegions;
    std::unique_ptr<CPhpSpecialItemsFormatter> m_pItems;
};

} // namespace QM::SyntaxParser
