#pragma once
// The language-independent clean-up that ends every format: tabs to spaces and trailing blanks,
// as the options ask, never inside a string or a pre element.

#include "Synx/Components/Cf/CommonSemanticCFHandler.h"

namespace QM::SyntaxParser
{

class CCFOptions;
class CDefRegions;

class CCommonCFHandler : public CCommonSemanticCFHandler
{
public:
    CCommonCFHandler(const CCFOptions* pOptions, CDefRegions* pRegions) : m_pOptions(pOptions), m_pRegions(pRegions) {}

    void Format(const std::shared_ptr<ISynxDocument>& pDocument, const QM::Base::CTextPoint& start,
                QM::Base::CTextPoint& end) override;

    // The protected areas of the reader's current text, found by the pass before: the next
    // Format uses them instead of lexing the text again.
    void SetKnownAreas(const CProtectedAreas& areas)
    {
        m_known = areas;
        m_bKnown = true;
    }

    // The clean-up of a text that starts at `at` in its document; the areas say what to keep.
    static std::wstring Clean(std::wstring_view sBody, const QM::Base::CTextPoint& at, const CProtectedAreas& areas,
                              bool bTabsToSpaces, int nTabSize, bool bTrimTrailing);

private:
    const CCFOptions* m_pOptions;
    CDefRegions* m_pRegions;
    CProtectedAreas m_known;
    bool m_bKnown = false;
};

} // namespace QM::SyntaxParser
