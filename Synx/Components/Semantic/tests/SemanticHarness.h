#pragma once
// What the semantic parser tests share: a text with labelled regions fed to semantic consumers
// through a real parser document and its structures keeper (for region streams no lexer makes),
// passes delivered as the re-parse cache delivers them, and the trees as text.
//
//   CSemanticHarness h;
//   h.Add(pParser);  h.Init();
//   h.SetText(Mark(L"a[open:(]b[close:)]", kinds));
//   h.Pass(SChangedRange(), {pParser.get()});
//
// "[kind:text]" puts text into a region of that kind; "\[" is a plain "[". A line break is "\n".

#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Components/Semantic/SemanticParserBase.h"
#include "Synx/Components/Semantic/TreeDump.h"
#include "Synx/Components/SynxDocument/SynxDocument.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace SemanticHarness
{

using namespace QM::SyntaxParser;
using QM::Base::CTextPoint;

struct SMarked
{
    std::wstring sText;
    std::vector<SStateRegion> aRegions;
};

inline SMarked Mark(const std::wstring& sMarked, const std::map<std::wstring, ISynRegion*>& kinds)
{
    SMarked out;
    CTextPoint pt(0, 0);
    const auto Put = [&](wchar_t ch)
    {
        out.sText += ch;
        if (ch == L'\n')
            pt = CTextPoint(0, pt.y + 1);
        else
            ++pt.x;
    };
    for (std::size_t i = 0; i < sMarked.size(); ++i)
    {
        const wchar_t ch = sMarked[i];
        if (ch == L'\\' && i + 1 < sMarked.size())
        {
            Put(sMarked[++i]);
            continue;
        }
        if (ch != L'[')
        {
            Put(ch);
            continue;
        }
        const std::size_t nColon = sMarked.find(L':', i);
        std::size_t nEnd = nColon + 1;
        while (nEnd < sMarked.size() && sMarked[nEnd] != L']')
            nEnd += sMarked[nEnd] == L'\\' ? 2 : 1;
        SStateRegion region;
        region.m_pRegion = kinds.at(sMarked.substr(i + 1, nColon - i - 1));
        region.m_ptStart = pt;
        for (std::size_t k = nColon + 1; k < nEnd; ++k)
            Put(sMarked[k] == L'\\' ? sMarked[++k] : sMarked[k]);
        region.m_ptEnd = pt;
        out.aRegions.push_back(region);
        i = nEnd;
    }
    return out;
}

// The labels of the markup regions: "<" (lt), a start tag's name (n), ">" (gt) and "/>" (sc);
// attribute name (an), "=" (eq), quotes (q, cq), value (v) and link value (lv); "</" (et), an
// end tag's name (tn) and its ">" (etc); the doctype's three parts (d1-d3) and text (t).
inline std::map<std::wstring, ISynRegion*> MarkupKinds(const CDefRegions& regions)
{
    const SXmlRegions& xml = *regions.m_pXml;
    const SXmlElementSet& element = *xml.m_pElement;
    return {{L"lt", element.m_pOpen},
            {L"n", element.m_pName},
            {L"gt", element.m_pClose},
            {L"sc", element.m_pSelfClose},
            {L"an", element.m_pAttrName},
            {L"eq", element.m_pAttrEq},
            {L"q", element.m_pAttribute->m_pOpenQuote},
            {L"cq", element.m_pAttribute->m_pCloseQuote},
            {L"v", element.m_pAttribute->m_pValue},
            {L"lv", element.m_pAttribute->m_pLinkValue},
            {L"et", xml.m_pTag->m_pOpen},
            {L"tn", xml.m_pTag->m_pName},
            {L"etc", xml.m_pTag->m_pClose},
            {L"d1", xml.m_pDoctype->m_pBegin},
            {L"d2", xml.m_pDoctype->m_pBody},
            {L"d3", xml.m_pDoctype->m_pEnd},
            {L"t", xml.m_pText}};
}

// A parser document without a host or a parser: a reader holding the text, the components
// under test and the document's structures keeper.
class CSemanticHarness
{
public:
    CSemanticHarness() : m_pDocument(std::make_shared<CSynxDocument>()), m_pReader(std::make_shared<CSimpleReader>())
    {
        m_pDocument->AddComponent(m_pReader);
    }
    ~CSemanticHarness() { m_pDocument->Close(); }

    CSynxDocument& Document() { return *m_pDocument; }
    CSynxStructuresKeeper& Keeper() { return static_cast<CSynxStructuresKeeper&>(*m_pDocument->GetStructuresKeeper()); }
    std::shared_ptr<CSimpleReader> Reader() { return m_pReader; }

    void Add(std::shared_ptr<QM::SDK::IComponent1<ISynxDocument>> pComponent)
    {
        m_pDocument->AddComponent(std::move(pComponent));
    }
    void Init() { m_pDocument->InitComponents(); }

    void SetText(const SMarked& marked)
    {
        m_pReader->SetText(marked.sText);
        m_aRegions = marked.aRegions;
    }

    // One pass as the cache delivers it: to each consumer in turn its begin, every region up to
    // its first "stop" and its end; then "done" to those that took part. Answers who did.
    std::vector<bool> Pass(const SChangedRange& change, std::initializer_list<IStateRegionHandler*> aConsumers)
    {
        std::vector<bool> aTook;
        for (IStateRegionHandler* pConsumer : aConsumers)
        {
            const bool bTook = pConsumer->OnParseBegin(change, m_pReader);
            aTook.push_back(bTook);
            if (!bTook)
                continue;
            for (const SStateRegion& region : m_aRegions)
                if (pConsumer->OnRegion(region))
                    break;
            pConsumer->OnParseEnd();
        }
        std::size_t i = 0;
        for (IStateRegionHandler* pConsumer : aConsumers)
            if (aTook[i++])
                pConsumer->OnParseDone();
        return aTook;
    }

    // The text becomes `after` by inserting (or deleting) the text between from and to: the
    // keeper follows the edit as it follows the buffer, then the consumers get the pass.
    std::vector<bool> Edit(const SMarked& after, const SChangedRange& change,
                           std::initializer_list<IStateRegionHandler*> aConsumers)
    {
        if (change.m_nMode == SChangedRange::Inserted)
            Keeper().OnTextInserted(change.m_ptFrom, change.m_ptTo);
        else if (change.m_nMode == SChangedRange::Deleted)
            Keeper().OnTextDeleting(change.m_ptFrom, change.m_ptTo);
        SetText(after);
        Keeper().OnTextChanged(change);
        return Pass(change, aConsumers);
    }

private:
    std::shared_ptr<CSynxDocument> m_pDocument;
    std::shared_ptr<CSimpleReader> m_pReader;
    std::vector<SStateRegion> m_aRegions;
};

// The semantic parser of a language whose own is still to come, as far as the keeper sees it:
// it takes part in every pass and stores a tree with its root alone, which consumes the
// language's pending changes as a language parser's result does.
class CStoringParser : public CSemanticParserBase
{
public:
    explicit CStoringParser(std::wstring sLanguage)
        : CSemanticParserBase(nullptr, nullptr, L""), m_sLanguage(std::move(sLanguage))
    {
    }
    std::wstring GetLanguage() override { return m_sLanguage; }
    std::wstring GetHandlerName() override { return L"CStoringParser"; }
    bool IsSignificantChar(const SChangedRange&) override { return true; }
    bool MayAccept(const SChangedRange&) override { return true; }
    bool NeedsReparse(int, int) override { return true; }
    void Reset(bool) override
    {
        m_bFullPass = 1;
        m_tree.clear();
        m_tree.append_top(SSemanticTreeNode(L"--" + m_sLanguage + L"--", nullptr, 0, 0, 0, 0));
    }
    bool OnRegion(const SStateRegion&) override { return true; }
    void OnParseEnd() override { FinishTree(CTextPoint(INT_MAX, INT_MAX)); }
    void OnParseFinished() override { StoreResults(false); }

private:
    std::wstring m_sLanguage;
};

inline SChangedRange Inserted(CTextPoint from, CTextPoint to, std::wstring sText)
{
    return {from, to, std::move(sText), SChangedRange::Inserted};
}

inline SChangedRange Deleted(CTextPoint from, CTextPoint to, std::wstring sText)
{
    return {from, to, std::move(sText), SChangedRange::Deleted};
}

inline std::wstring Pt(const CTextPoint& pt)
{
    return DumpPoint(pt);
}

inline std::wstring DumpBrackets(const CBracketTree& tree)
{
    return DumpBracketTree(tree);
}

inline std::wstring DumpSemantic(const CSemanticTree& tree)
{
    return DumpSemanticTree(tree);
}

// One call a line below the empty top call: depth, name, start-end, (open-close) and the ranges
// of its arguments.
inline std::wstring BriefCalls(const CFunctionsTree& tree)
{
    std::wstring s;
    for (auto n = tree.begin(); n; n = CFunctionsTree::next(n))
    {
        if (!n->parent)
            continue;
        const SFunctionCall& c = n->data;
        s += std::to_wstring(CFunctionsTree::depth(n)) + L" " + c.m_sName.str() + L" " + Pt(c.m_ptStart) + L"-" +
             Pt(c.m_ptEnd) + L" (" + Pt(c.m_ptOpen) + L"-" + Pt(c.m_ptClose) + L")";
        for (const SArgRange& a : c.m_aArgs)
            s += L" [" + Pt(a.m_ptStart) + L"-" + Pt(a.m_ptEnd) + L"]";
        s += L"\n";
    }
    return s;
}

} // namespace SemanticHarness
