#pragma once
// The project's code model as the editor's views read it.

#include <string>
#include <vector>

namespace QM::SyntaxParser
{

// A range of text, (x1, y1) up to (x2, y2), document columns and lines.
struct SErrorRange
{
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};

class ICodeStructure
{
public:
    // Appends to aErrors the error ranges of the file sPath that fall in the
    // range (x1, y1) - (x2, y2).
    virtual void GetErrorRanges(const std::wstring& sPath, int x1, int y1, int x2, int y2,
                                std::vector<SErrorRange>& aErrors) = 0;

protected:
    virtual ~ICodeStructure() = default;
};

} // namespace QM::SyntaxParser
