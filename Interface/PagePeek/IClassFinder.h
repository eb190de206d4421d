#pragma once
// Finds where a CSS class is defined in the style sheets a document uses.

#include "Lib/buffer/TextPoint.h"

#include <string>

namespace QM::SDK
{
class IDocument;
}

namespace QM::PagePeek
{

class IClassFinder
{
public:
    // Collects the definitions of the class in the style sheets known for the document (matched
    // by its path).
    virtual void Find(QM::SDK::IDocument* pDocument, const std::wstring& sClass) = 0;
    virtual int GetCount() = 0;
    // The file of definition i (empty out of range); pPosition, when given, gets its line in y.
    virtual std::wstring GetResult(int nIndex, QM::Base::CTextPoint* pPosition) = 0;

protected:
    virtual ~IClassFinder() = default;
};

} // namespace QM::PagePeek
