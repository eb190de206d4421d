#pragma once
// The trees of LESS and SCSS: nested rule blocks named by the last word before their "{", and in
// them the names completion offers in this and other files (variables, classes, LESS IDs; SCSS
// functions with their parameters and body, mixins). No block holds two name nodes of one kind
// and name.
//
// A partial pass starts from the stored tree at the top-level node around the change and reads
// on to the end of the text; what it did not find again in that stretch goes, so that it leaves
// the tree a full pass would.

#include "Synx/Components/Semantic/SemanticParserBase.h"

#include <string>

namespace QM::SyntaxParser
{

class CStyleDialectSemanticParser : public CSemanticParserBase
{
public:
    // Keeps the document and joins its parser's passes, unless SetParser gave it one.
    void InitComponent(ISynxDocument* pDocument) override;
    bool IsSignificantChar(const SChangedRange& change) override;
    bool NeedsReparse(int x, int y) override { return IsInStoredArea(x, y); }
    void Reset(bool bFull) override;
    bool OnRegion(const SStateRegion& region) override;
    void OnParseEnd() override;
    void OnParseFinished() override;

    bool WasFullPass() const { return m_bWasFull; }

protected:
    using iterator = CSemanticTree::iterator;
    using CTextPoint = QM::Base::CTextPoint;

    CStyleDialectSemanticParser(CDefRegions* pRegions, std::wstring sRoot, std::wstring sWordChars);

    virtual void OnState(const SStateRegion& region) = 0;

    std::wstring TextOf(const CTextPoint& from, const CTextPoint& to) const;
    std::wstring TrimmedText(const SStateRegion& region) const;
    // The child of parent for the record; a stored child at the record's place that sorts
    // elsewhere now (it was renamed) is made again in its place among the siblings.
    iterator Add(iterator parent, const SSemanticTreeNode& record);
    // A block for the "{" under the current node, which it becomes.
    void OpenBlock(const SStateRegion& brace);
    // The current node ends before the region's last character; its parent becomes current.
    void CloseCurrent(const SStateRegion& region);
    // A name node of the region under the current node, unless the node holds one of that
    // region and name already.
    void AddName(const SStateRegion& region);
    bool AtRoot() const { return m_itCurrent == m_itRoot; }
    // The state outside every block or inside one, by the current node.
    int OuterState() const { return AtRoot() ? 0 : 1; }

    int m_nState = 0;
    iterator m_itRoot = nullptr;
    iterator m_itCurrent = nullptr;

private:
    std::wstring BlockName(const SStateRegion& brace) const;
    void StartTree();

    std::wstring m_sRoot;
    bool m_bWasFull = true;
};

class CLESSSemanticParser : public CStyleDialectSemanticParser
{
public:
    explicit CLESSSemanticParser(CDefRegions* pRegions);

    std::wstring GetLanguage() override { return L"LESS"; }
    std::wstring GetHandlerName() override { return L"CLESSSemanticParser"; }

protected:
    void OnState(const SStateRegion& region) override;
};

class CSCSSSemanticParser : public CStyleDialectSemanticParser
{
public:
    explicit CSCSSSemanticParser(CDefRegions* pRegions);

    std::wstring GetLanguage() override { return L"SCSS"; }
    // The name the CSS parser answers too.
    std::wstring GetHandlerName() override { return L"CCSSSemanticParser"; }
    void Reset(bool bFull) override;

protected:
    void OnState(const SStateRegion& region) override;

private:
    int m_nDepth = 0;
};

} // namespace QM::SyntaxParser
