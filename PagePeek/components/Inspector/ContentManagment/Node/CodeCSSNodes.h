#pragma once
// The nodes of the two CSS code contents, each over a position in its source's semantic tree:
// the dynamic family (the CSS pane's text written for the selected element, whose names and
// values also keep their text range in that text) and the static family (a CSS document, or the
// style blocks of the page's own source).

#include "PagePeek/components/Inspector/ContentManagment/Node/CSSNodes.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/ContentNode.h"

#include <memory>
#include <string>

namespace QM::PagePeek
{

// A text range in a code content's text: columns and lines from 0.
struct SCodeRange
{
    int m_nStartColumn = 0;
    int m_nStartLine = 0;
    int m_nEndColumn = 0;
    int m_nEndLine = 0;
    bool operator==(const SCodeRange&) const = default;
};

// The text range a name or value of the dynamic family keeps, 0 until its filler sets it.
class CCodeRangeKeeper
{
public:
    void SetRange(int nStartColumn, int nStartLine, int nEndColumn, int nEndLine)
    {
        m_range = SCodeRange{nStartColumn, nStartLine, nEndColumn, nEndLine};
    }
    const SCodeRange& GetRange() const { return m_range; }

private:
    SCodeRange m_range;
};

// ---- The dynamic family ----------------------------------------------------------------------

class CDynCSSCodeProperty;

class CDynCSSCodePropertyName : public CCodeContentNode, public CCSSPropertyName, public CCodeRangeKeeper
{
public:
    CDynCSSCodePropertyName(CodePosition position, CDynCSSCodeProperty* pOwner);
    std::wstring GetNodeMetaType() override { return L"CDynCSSCodePropertyName"; }
    std::wstring Dump(std::wstring sIndent) override { return CCSSPropertyName::Dump(sIndent); }
};

class CDynCSSCodePropertyValue : public CCodeContentNode, public CCSSPropertyValue, public CCodeRangeKeeper
{
public:
    explicit CDynCSSCodePropertyValue(CodePosition position) : CCodeContentNode(position, 0, L"CDynCSSCodeContent") {}
    std::wstring GetNodeMetaType() override { return L"CDynCSSCodePropertyValue"; }
    std::wstring Dump(std::wstring sIndent) override { return CCSSPropertyValue::Dump(sIndent); }
};

class CDynCSSCodeProperty : public CCodeContentNode,
                            public CCSSProperty<CDynCSSCodePropertyName, CDynCSSCodePropertyValue>
{
public:
    explicit CDynCSSCodeProperty(CodePosition position) : CCodeContentNode(position, 0, L"CDynCSSCodeContent") {}
    std::wstring GetNodeMetaType() override { return L"CDynCSSCodeProperty"; }
    std::wstring Dump(std::wstring sIndent) override { return CCSSProperty::Dump(sIndent); }
};

class CDynCSSCodeRule : public CCodeContentNode, public CCSSRule<CDynCSSCodeProperty>
{
public:
    explicit CDynCSSCodeRule(CodePosition position) : CCodeContentNode(position, 0, L"CDynCSSCodeContent") {}
    std::wstring GetNodeMetaType() override { return L"CDynCSSCodeRule"; }
    std::wstring Dump(std::wstring sIndent) override { return CCSSRule::Dump(sIndent); }
};

class CDynCSSCodeRules : public CContentNodeImpl, public CCSSRules<CDynCSSCodeRule>
{
public:
    static constexpr const char* kSource = "components\\Inspector\\ContentManagment\\Node\\CodeCSSNodes";

    explicit CDynCSSCodeRules(int nRoot = 0) : CContentNodeImpl(nRoot, L"CDynCSSCodeContent") {}
    std::wstring GetNodeMetaType() override { return L"CDynCSSCodeRules"; }
    // The rules list is never bound: asking is a failed check ("FALSE").
    ContentBindKey GetBindKey() override;
    std::wstring Dump(std::wstring sIndent) override { return CCSSRules::Dump(sIndent); }
};

class CDynCSSCodeContentNode : public CCodeContentNode, public CCSSContentNode<CDynCSSCodeRules>
{
public:
    explicit CDynCSSCodeContentNode(int nRoot) : CCodeContentNode(nullptr, nRoot, L"CDynCSSCodeContent") {}
    std::wstring GetNodeMetaType() override { return L"CDynCSSCodeContentNode"; }
    // The node itself: its text is written for it, there is no source node to name it.
    ContentBindKey GetBindKey() override { return reinterpret_cast<ContentBindKey>(this); }
    std::wstring Dump(std::wstring sIndent) override { return CCSSContentNode::Dump(sIndent); }
};

// ---- The static family -----------------------------------------------------------------------

class CStaticCSSCodeProperty;

class CStaticCSSCodePropertyName : public CCodeContentNode, public CCSSPropertyName
{
public:
    CStaticCSSCodePropertyName(CodePosition position, CStaticCSSCodeProperty* pOwner);
    std::wstring GetNodeMetaType() override { return L"CStaticCSSCodePropertyName"; }
    std::wstring Dump(std::wstring sIndent) override { return CCSSPropertyName::Dump(sIndent); }
};

class CStaticCSSCodePropertyValue : public CCodeContentNode, public CCSSPropertyValue
{
public:
    explicit CStaticCSSCodePropertyValue(CodePosition position)
        : CCodeContentNode(position, 0, L"CStaticCSSCodeContent")
    {
    }
    std::wstring GetNodeMetaType() override { return L"CStaticCSSCodePropertyValue"; }
    std::wstring Dump(std::wstring sIndent) override { return CCSSPropertyValue::Dump(sIndent); }
};

class CStaticCSSCodeProperty : public CCodeContentNode,
                               public CCSSProperty<CStaticCSSCodePropertyName, CStaticCSSCodePropertyValue>
{
public:
    explicit CStaticCSSCodeProperty(CodePosition position) : CCodeContentNode(position, 0, L"CStaticCSSCodeContent")
    {
    }
    std::wstring GetNodeMetaType() override { return L"CStaticCSSCodeProperty"; }
    std::wstring Dump(std::wstring sIndent) override { return CCSSProperty::Dump(sIndent); }
};

class CStaticCSSCodeRule : public CCodeContentNode, public CCSSRule<CStaticCSSCodeProperty>
{
public:
    explicit CStaticCSSCodeRule(CodePosition position) : CCodeContentNode(position, 0, L"CStaticCSSCodeContent") {}
    std::wstring GetNodeMetaType() override { return L"CStaticCSSCodeRule"; }
    std::wstring Dump(std::wstring sIndent) override { return CCSSRule::Dump(sIndent); }
};

class CStaticCSSCodeRules : public CContentNodeImpl, public CCSSRules<CStaticCSSCodeRule>
{
public:
    explicit CStaticCSSCodeRules(int nRoot = 0) : CContentNodeImpl(nRoot, L"CStaticCSSCodeContent") {}
    std::wstring GetNodeMetaType() override { return L"CStaticCSSCodeRules"; }
    ContentBindKey GetBindKey() override { return 0; }
    std::wstring Dump(std::wstring sIndent) override { return CCSSRules::Dump(sIndent); }
};

class CStaticCSSCodeNode : public CCodeContentNode, public CCSSContentNode<CStaticCSSCodeRules>
{
public:
    explicit CStaticCSSCodeNode(int nRoot) : CCodeContentNode(nullptr, nRoot, L"CStaticCSSCodeContent") {}
    std::wstring GetNodeMetaType() override { return L"CStaticCSSCodeNode"; }
    std::wstring Dump(std::wstring sIndent) override { return CCSSContentNode::Dump(sIndent); }
};

} // namespace QM::PagePeek
