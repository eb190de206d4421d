#pragma once
// The code formatter of one parser document: a chain of per-language format
// handlers that the document factories register, run over the whole text or over
// the lines of a selection.

#include <memory>
#include <string>

namespace QM::SyntaxParser
{

class ICodeFormaterHandler
{
public:
    virtual ~ICodeFormaterHandler() = default;

    virtual void Format(std::wstring& sText, int nFlag) = 0;
    virtual void FormatRange(int x1, int y1, int x2, int y2, std::wstring& sText, int nBaseTabs,
                             int nFlag) = 0;
    // Non-zero when the handler applies to the range.
    virtual int IsApplicable(int x1, int y1, int x2, int y2) = 0;
    virtual void Prepare(int x1, int y1, int x2, int y2, const std::wstring& sText) = 0;
};

class ICodeFormater
{
public:
    virtual ~ICodeFormater() = default;

    // Formats the whole document of the active edit view.
    virtual void Format(int nFlag) = 0;
    // Formats the whole lines of the active edit view's selection.
    virtual void FormatRange(int x1, int y1, int x2, int y2, int nFlag) = 0;
    // Appends a handler; the formatter owns it.
    virtual void AddHandler(std::unique_ptr<ICodeFormaterHandler> pHandler) = 0;
};

} // namespace QM::SyntaxParser
