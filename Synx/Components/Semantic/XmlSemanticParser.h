#pragma once
// The element tree of XML documents and, in HTML mode, of pages: elements open, empty, closed
// or void, unmatched end tags, start tags with (XML mode) their names, attributes and values,
// and document type declarations, under the root "--XML--". Folding, the pair highlight and the
// tag validator read the copy the keeper holds.

#include "Synx/Components/Semantic/SemanticParserBase.h"

#include <boost/signals2/trackable.hpp>

#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace QM::SyntaxParser
{

class CXmlSemanticParser : public CSemanticParserBase, public boost::signals2::trackable
{
public:
    // bHtml: a page (void elements close by themselves, attributes are not kept); else XML.
    CXmlSemanticParser(CDefRegions* pRegions, bool bHtml);
    ~CXmlSemanticParser() override;

    std::wstring GetLanguage() override { return L"XML"; }
    void SetXmlMode(bool bXml) override { m_bXmlMode = bXml; }
    std::wstring GetHandlerName() override { return L"CXmlSemanticParser"; }
    // A blank, ">" or "=" changes tags; other single characters only move what is there, unless
    // their re-lex changed the markup (see ChangesMarkup).
    bool IsSignificantChar(const SChangedRange& change) override;
    bool MayAccept(const SChangedRange& change) override;
    bool NeedsReparse(int x, int y) override { return IsInStoredArea(x, y); }
    void Reset(bool bFull) override;
    bool OnRegion(const SStateRegion& region) override;
    void OnParseEnd() override;
    // Stores the whole tree (every pass is whole): the keeper takes the nodes built, the parser
    // keeps a copy of them.
    void OnParseFinished() override;

    bool IsXmlMode() const { return m_bXmlMode; }
    // Every region goes through each step in turn and moves the open elements' ends at once: the
    // steps read plainly, which the shortcut for regions without a step of their own is held to.
    void SetPlainSteps(bool bPlain) { m_bPlainSteps = bPlain; }

protected:
    // The edit's re-lex made or replaced a link's value: its record (the bar's entry, the style
    // sheet the page links) is named by the text.
    bool ChangesLink(const SChangedRange& change) const;
    // The edit's re-lex made or took away a region the tree is read from (a tag's bracket or
    // name, the declaration's text; in XML mode an attribute's parts too): a letter typed into a
    // tag's name makes another element, a quote typed into a tag moves where it ends, and no
    // shifting of the tree shows either. Text between tags only moves what is there.
    bool ChangesMarkup(const SChangedRange& change) const;

private:
    using iterator = CSemanticTree::iterator;

    iterator Top() const;
    bool AtRoot() const { return m_Stack.size() < 2; }
    void Pop() { m_Stack.pop_back(); }
    // Pops while two entries remain and the top is not of that kind.
    void PopUntil(int nKind);
    // Gives the node the record's kind (remembering the old record), takes its value, pushes it.
    void Push(iterator node, const SSemanticTreeNode& record);
    iterator Add(const SSemanticTreeNode& record) { return m_tree.FindOrAddChild(Top(), record); }
    // Every entry above the root that ends before pt (void elements aside) ends at pt.
    void ExtendEnds(const QM::Base::CTextPoint& pt);
    void SetAllEnds(const QM::Base::CTextPoint& pt);
    // Whether a step of OnRegion is for regions of this kind; any other region (text, a page's
    // PHP and scripts) only moves the ends of the open elements to its own (SetAllEnds), which
    // is noted and done once something else is done with the elements: a page's PHP block moves
    // them along every one of its regions, and only where the last one ends counts.
    bool HasStep(const ISynRegion* pRegion) const;
    void SettleEnds();
    void SetKind(iterator node, int nKind);
    std::wstring TextOf(const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to);

    // The parser's last tree while a pass builds the next one, whose copy goes into its nodes
    // (see Reset); empty between passes.
    CSemanticTree m_lastTree;
    std::vector<iterator> m_Stack;
    // The kinds that nodes had before the pass gave them others, for a pass stopped early.
    std::vector<std::pair<iterator, int>> m_aSaved;
    // Where the open elements end once SettleEnds moves them.
    QM::Base::CTextPoint m_ptEndsTo;
    bool m_bEndsMoved = false;
    bool m_bPlainSteps = false;
    std::set<std::wstring> m_setVoidElements;
    // The thread the parser was made on (the document's), and whether the tree was built there
    // or on a worker (see Reset).
    const std::thread::id m_home = std::this_thread::get_id();
    bool m_bBuiltAtHome = true;
    bool m_bXmlMode;
    QM::Base::CTextPoint m_ptTagStart;
    QM::Base::CTextPoint m_ptLastEnd;
    QM::Base::CTextPoint m_ptLastProcessed;
    QM::Base::CTextPoint m_ptLastTagEnd;
    QM::Base::CTextPoint m_ptStyleStart;
};

} // namespace QM::SyntaxParser
