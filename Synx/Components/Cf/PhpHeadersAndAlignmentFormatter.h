#pragma once
// The second half of the PHP pass: re-emits the constructs the recogniser found. The headers of
// control structures, classes and functions are written anew by the brace and line-break
// options, and the keys of arrays and the left sides of runs of assignments are padded so that
// their "=>" and "=" line up. Only white space between tokens changes.

#include "Synx/Components/Cf/PhpFormatSynx.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{

class CCFOptions;

class CPhpSpecialItemsFormatter
{
public:
    using TRanges = std::vector<std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>>;

    explicit CPhpSpecialItemsFormatter(const CCFOptions* pOptions) : m_pOptions(pOptions) {}
    virtual ~CPhpSpecialItemsFormatter() = default;
    CPhpSpecialItemsFormatter(const CPhpSpecialItemsFormatter&) = delete;
    CPhpSpecialItemsFormatter& operator=(const CPhpSpecialItemsFormatter&) = delete;

    // Appends to sOut the text [from, to) of sText with the constructs of the tree that lie in
    // it re-emitted; the rest is copied. aComments: the comments of the text (a construct that
    // holds one is copied as it stands); aVerbatim: its strings and heredocs, whose line breaks
    // are never re-indented. Both sorted, in the coordinates of sText.
    void AppendWalked(std::wstring& sOut, std::wstring_view sText, const CPhpConstructTree& tree,
                      const TRanges& aComments, const TRanges& aVerbatim, const QM::Base::CTextPoint& from,
                      const QM::Base::CTextPoint& to) const;

private:
    const CCFOptions* m_pOptions;
};

} // namespace QM::SyntaxParser
