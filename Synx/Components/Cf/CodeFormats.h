#pragma once
// The format handlers the document factories register with each parser document's own code
// formatter: brace re-indentation for PHP, CSS and JavaScript documents, one tag a line with
// nesting for XML, one tag a line for HTML. They work on plain text, without the lexer.

#include "Interface/SyntaxParser/ICodeArea.h"
#include "Interface/SyntaxParser/ICodeFormater.h"

#include <memory>
#include <string>

namespace QM::SyntaxParser
{

class ISynxDocument;

// The line breaks a PHP, CSS or JavaScript reflow makes in code (outside strings and comments):
// the blanks and tabs after each line break go; with bReflow all white space after a line break
// goes (blank lines too), ")" and "{" with the white space around the brace become ")\n{\n", ";"
// and "}" likewise ";\n}\n", and "\nfunction" gets a blank line before it.
std::wstring BreakReflowedCode(std::wstring s, bool bReflow);

class CPHPCodeFormat : public ICodeFormaterHandler
{
public:
    explicit CPHPCodeFormat(ISynxDocument* pDocument) : m_pDocument(pDocument) {}

    void Format(std::wstring& sText, int nFlag) override;
    void FormatRange(int x1, int y1, int x2, int y2, std::wstring& sText, int nBaseTabs, int nFlag) override;
    int IsApplicable(int, int, int, int) override { return 1; }
    void Prepare(int, int, int, int, const std::wstring&) override {}
    // Re-indents by brace depth from nDepth; in reflow mode also breaks around braces.
    virtual void Reflow(std::wstring& sText, int nDepth);

    int GetReflowMode() const { return m_nReflowMode; }

private:
    ISynxDocument* m_pDocument;
    int m_nReflowMode = 0;
};

class CXMLCodeFormat : public ICodeFormaterHandler
{
public:
    explicit CXMLCodeFormat(ISynxDocument* pDocument, std::wstring sLanguage = L"XML")
        : m_sLanguage(std::move(sLanguage)), m_pDocument(pDocument)
    {
    }

    void Format(std::wstring& sText, int nFlag) override;
    void FormatRange(int x1, int y1, int x2, int y2, std::wstring& sText, int nBaseTabs, int nFlag) override;
    // 1 when every line from y1 to y2 lies in the code area of the handler's language.
    int IsApplicable(int x1, int y1, int x2, int y2) override;
    void Prepare(int x1, int y1, int x2, int y2, const std::wstring& sText) override;
    // Every tag on a line of its own; only real tag ends and starts split.
    virtual void SplitLines(std::wstring& sText);
    virtual void Indent(std::wstring& sText, int nDepth);

protected:
    // Whether a split follows the tag's end / precedes its start.
    virtual bool SplitsAfter(const std::wstring& sTag) const;
    virtual bool SplitsBefore(const std::wstring& sTag) const;
    virtual bool IsHtml() const { return false; }

    std::wstring m_sLanguage;
    ISynxDocument* m_pDocument;
    std::unique_ptr<ICodeArea> m_pCodeArea;
};

class CHTMLCodeFormat : public CXMLCodeFormat
{
public:
    explicit CHTMLCodeFormat(ISynxDocument* pDocument) : CXMLCodeFormat(pDocument, L"HTML") {}

    // HTML text is only split into lines.
    void Indent(std::wstring&, int) override {}

protected:
    // "-->" and "?>" are left alone, and so is "<?".
    bool SplitsAfter(const std::wstring& sTag) const override;
    bool SplitsBefore(const std::wstring& sTag) const override;
    bool IsHtml() const override { return true; }
};

} // namespace QM::SyntaxParser
