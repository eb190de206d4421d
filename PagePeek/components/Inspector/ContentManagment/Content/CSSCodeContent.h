#pragma once
// The two CSS code contents: the CSS pane's text, which the inspector writes for the selected
// element (dynamic), and a CSS document or the page's own style blocks (static). A static
// content also presents its rules as a style sheet, so that the fillers of the CSS that applies
// to an element match a document's rules as they match the page's own sheets, and lists the
// style sheets its code imports.

#include "PagePeek/components/Inspector/ContentManagment/Content/CodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/CodeCSSNodes.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlStyleWrap.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::PagePeek
{

class CCodeStyleSheetRuleWrap;

class CDynCSSCodeContent : public CCodeContentOver<CCSSCodeContent, CDynCSSCodeContentNode>
{
public:
    // Its maker passes null and sets the pane's buffer later.
    explicit CDynCSSCodeContent(QM::Editor::IDocBuffer* pDocBuffer) : CCodeContentOver(pDocBuffer) {}

    void CreateRootNode() override;
    std::wstring GetContentMetaType() override { return L"CDynCSSCodeContent"; }
    // The node class's own; the position is not kept.
    std::shared_ptr<CContentNodeImpl> CreateNode(CodePosition position) override;
    std::wstring GetHRef() override { return L"DynamicHRef"; }

    // 1 while the pane's filler writes the text, so that the pane's highlighter stays still.
    int GetChangingFlag() const { return m_nChanging; }
    void SetChangingFlag(int nChanging) { m_nChanging = nChanging; }
    // Words for the changers of the pane's text to hold it and to skip one change; 0 until they
    // set them.
    int GetLockFlag() const { return m_nLock; }
    void SetLockFlag(int nLock) { m_nLock = nLock; }
    int GetSkipOnceFlag() const { return m_nSkipOnce; }
    void SetSkipOnceFlag(int nSkipOnce) { m_nSkipOnce = nSkipOnce; }
    // 1 while the pane has the keyboard focus: the changers write back only what the user typed.
    int GetEditFlag() const { return m_nEdit; }
    void SetEditFlag(int nEdit) { m_nEdit = nEdit; }
    // Remembers the pane's text when an edit of it is written to the style sheet: while the pane
    // still shows that text, everything typed has reached the sheet. Cleared whenever the pane is
    // filled with an element's rules.
    void KeepWrittenText();
    void ForgetWrittenText() { m_sWritten.clear(); }
    // False without a text buffer, and until the first write after the pane was filled.
    bool HoldsWrittenText() const;

private:
    std::wstring m_sWritten;
    int m_nChanging = 0;
    int m_nEdit = 0;
    int m_nLock = 0;
    int m_nSkipOnce = 0;
};

// A CSS document's rules as a style sheet of the page. Its CSS text cannot be set: the document
// is changed through the editor. Its rules are kept twice: as the code rules they are (for the
// changers that write into the file) and as the sheet's rules that GetRules answers.
class CCodeStyleSheetWrap : public CHtmlStyleSheetWrap
{
public:
    // Last in both lists.
    void AddRule(const std::shared_ptr<CCodeStyleSheetRuleWrap>& pRule);
    // Both lists empty.
    void ClearRules()
    {
        m_aCodeRules.clear();
        m_aRules.clear();
    }
    const std::vector<std::shared_ptr<CCodeStyleSheetRuleWrap>>& GetCodeRules() const { return m_aCodeRules; }

    void SetCssText(const std::wstring&) override {}
    std::wstring GetHref() override { return m_sHref; }
    std::vector<std::shared_ptr<CHtmlStyleSheetRuleWrap>> GetRules() override { return m_aRules; }
    bool SetHref(const std::wstring& sHref) override
    {
        m_sHref = sHref;
        return true;
    }

private:
    std::wstring m_sHref;
    std::vector<std::shared_ptr<CCodeStyleSheetRuleWrap>> m_aCodeRules;
    std::vector<std::shared_ptr<CHtmlStyleSheetRuleWrap>> m_aRules;
};

class CStaticCSSCodeContent : public CCodeContentOver<CCSSCodeContent, CStaticCSSCodeNode>
{
public:
    CStaticCSSCodeContent() : m_pStyleSheet(std::make_shared<CCodeStyleSheetWrap>()) {}

    void CreateRootNode() override;
    std::wstring GetContentMetaType() override { return L"CStaticCSSCodeContent"; }
    // The node class's own; the position is not kept.
    std::shared_ptr<CContentNodeImpl> CreateNode(CodePosition position) override;
    // Also keeps a copy of its own and lists the imported style sheets anew from it.
    void SetCodeTree(SemanticTree* pCodeTree) override;
    // Empty until SetHRef.
    std::wstring GetHRef() override { return m_sHRef; }

    // The content's and its style sheet's.
    void SetHRef(const std::wstring& sHRef);
    std::shared_ptr<CCodeStyleSheetWrap> GetStyleSheet() const { return m_pStyleSheet; }
    std::shared_ptr<CCodeStyleSheetWrap> GetCodeStyleSheet() const { return m_pStyleSheet; }
    // The references of the code's imports in document order: the index-th (from 0), empty past
    // the last.
    std::wstring GetReferenceName(int nIndex) const;
    int GetReferenceCount() const { return static_cast<int>(m_aReferences.size()); }
    // The import of the n-th top-level statement (from 0) that has one, counting only those:
    // each statement's first reference in document order. Empty past the last, and before the
    // first tree.
    std::wstring GetImportHRef(int n) const;
    // A page's own style blocks as one document: the names of its sheets without an address, the
    // index-th (from 0) empty past the last.
    void SetEmbeddedSheetNames(std::vector<std::wstring> aNames) { m_aEmbeddedNames = std::move(aNames); }
    bool HasEmbeddedSheets() const { return !m_aEmbeddedNames.empty(); }
    std::wstring GetEmbeddedSheetName(int nIndex) const
    {
        return nIndex >= 0 && std::size_t(nIndex) < m_aEmbeddedNames.size() ? m_aEmbeddedNames[std::size_t(nIndex)]
                                                                              : std::wstring();
    }
    // The content's own copy of the last tree it was given; null before.
    SemanticTree* GetOwnCodeTree() const { return m_pOwnTree; }

private:
    std::wstring m_sHRef;
    std::shared_ptr<CCodeStyleSheetWrap> m_pStyleSheet;
    std::vector<std::wstring> m_aReferences;
    std::vector<std::wstring> m_aEmbeddedNames;
    SemanticTree* m_pOwnTree = nullptr;
    SemanticTree m_ownTree;
};

} // namespace QM::PagePeek
