#pragma once
// The owner-drawn tree control: CscTreeCtrl<T, Adapter> shows a sigtree<T> in
// one or more columns, drawn by its own code, and reports what the user does
// to its adapter (a BaseAdapter<T>). It never owns the tree; destroy the
// control before the tree. Edits and deletions reach the tree as requests
// (Replace, AppendSorted, Erase), so the tree's own signals tell every view.

#include "Lib/TreeCtrl/SigTree.h"
#include "Lib/TreeCtrl/TreeCtrlCore.h"

#include <boost/bind/bind.hpp>

template <class T, class Adapter> class CscTreeCtrl : public CTreeCtrlCore
{
public:
    using tree_type = sigtree<T>;
    using iterator = typename tree_type::iterator;
    using node_type = typename tree_type::node_type;

    // Requests to the tree, connected to its Erase, AppendSorted and Replace.
    boost::signals2::signal<void(iterator)> m_sigErase;
    boost::signals2::signal<void(iterator, const T&)> m_sigAppend;
    boost::signals2::signal<void(iterator, const T&)> m_sigReplace;
    // Before a row expands or collapses: the node, the column (0) and the mode (0 toggles, 1
    // collapses, 2 expands). The node's children may still change here.
    boost::signals2::signal<void(iterator, int, int)> m_sigExpanding;

    CscTreeCtrl() = default;
    ~CscTreeCtrl() override = default;

    bool Create(tree_type* pTree, const std::vector<std::wstring>& aCaptions, unsigned nFlags, Win::DWORD dwStyle,
                const Win::RECT& rc, Win::CWnd* pParent)
    {
        if (!CreateCore(aCaptions, nFlags, dwStyle, rc, pParent))
            return false;
        SetTree(pTree, aCaptions);
        return true;
    }

    void SetTree(tree_type* pTree, const std::vector<std::wstring>& aCaptions)
    {
        SetCaptions(aCaptions);
        if (pTree != m_pTree)
        {
            m_connections.clear();
            m_pTree = pTree;
            if (m_pTree)
            {
                namespace ph = boost::placeholders;
                m_connections.emplace_back(
                    m_pTree->sigErasing.connect(boost::bind(&CscTreeCtrl::OnErasing, this, ph::_1, ph::_2)));
                m_connections.emplace_back(
                    m_pTree->sigInserted.connect(boost::bind(&CscTreeCtrl::OnInserted, this, ph::_1)));
                m_connections.emplace_back(
                    m_pTree->sigChanged.connect(boost::bind(&CscTreeCtrl::OnChanged, this, ph::_1)));
                m_sigErase.disconnect_all_slots();
                m_sigAppend.disconnect_all_slots();
                m_sigReplace.disconnect_all_slots();
                m_sigErase.connect([this](iterator it) { m_pTree->Erase(it); });
                m_sigAppend.connect([this](iterator parent, const T& value) { m_pTree->AppendSorted(parent, value); });
                m_sigReplace.connect([this](iterator it, const T& value) { m_pTree->Replace(it, value); });
            }
        }
        SyncStates();
        Invalidate();
    }

    tree_type* GetTree() const { return m_pTree; }
    Adapter& GetAdapter() { return m_adapter; }

    void Expand(iterator it, int nMode) { ExpandHandle(it.node, nMode); }
    void SelectNode(iterator it) { SelectHandle(it.node); }
    iterator GetSelected() const { return iterator(static_cast<node_type*>(GetSelectedHandle())); }
    bool IsExpanded(iterator it) const { return CTreeCtrlCore::IsExpanded(it.node); }
    bool IsVisible(iterator it) const { return CTreeCtrlCore::IsVisible(it.node); }
    Win::RECT GetCellRect(iterator it, int nColumn) { return CTreeCtrlCore::GetCellRect(it.node, nColumn); }
    Win::RECT GetExpandBox(iterator it) { return CTreeCtrlCore::GetExpandBox(it.node); }
    void SetNodeColor(iterator it, Win::COLORREF cr) { CTreeCtrlCore::SetNodeColor(it.node, cr); }
    Win::COLORREF GetNodeColor(iterator it) const { return CTreeCtrlCore::GetNodeColor(it.node); }
    std::vector<iterator> GetExpandedNodes() const
    {
        std::vector<iterator> aNodes;
        for (HNODE h : GetExpandedHandles())
            aNodes.push_back(It(h));
        return aNodes;
    }
    void StartEdit(iterator it, int nColumn) { CTreeCtrlCore::StartEdit(it.node, nColumn); }

protected:
    static node_type* N(HNODE h) { return static_cast<node_type*>(h); }
    static iterator It(HNODE h) { return iterator(N(h)); }
    const T& Value(HNODE h) const { return N(h)->data; }

    HNODE FirstTop() const override { return m_pTree ? m_pTree->begin().node : nullptr; }
    HNODE NextSibling(HNODE h) const override { return N(h)->next_sibling; }
    HNODE PrevSibling(HNODE h) const override { return N(h)->prev_sibling; }
    HNODE FirstChild(HNODE h) const override { return N(h)->first_child; }
    HNODE Parent(HNODE h) const override { return N(h)->parent; }

    std::vector<std::wstring> Texts(HNODE h) override { return m_adapter.GetColumnTexts(Value(h)); }
    void IsBold(HNODE h, int nColumn, bool* pbBold) override { m_adapter.IsBold(Value(h), nColumn, pbBold); }
    Win::HICON Icon(HNODE h, bool bExpanded) override { return m_adapter.GetIcon(bExpanded, Value(h)); }
    bool Expandable(HNODE h) override { return m_adapter.IsExpandable(Value(h)); }
    void ItemClick(HNODE h, int nColumn) override { m_adapter.OnItemClick(Value(h), nColumn); }
    void LinkClick(HNODE h, int nColumn) override { m_adapter.OnLinkClick(Value(h), nColumn); }
    void DblClick(HNODE h, int nColumn) override { m_adapter.OnDblClick(Value(h), nColumn); }
    bool DblClickExpands(HNODE h) override { return m_adapter.ExpandsOnDblClick(Value(h)); }
    void SelChanged(HNODE h) override { m_adapter.OnSelChanged(Value(h)); }
    void LinkCursor(HNODE h) override { m_adapter.OnSetCursor(2, Value(h)); }
    void ContextMenu(HNODE h, int nColumn, int x, int y) override
    {
        m_adapter.OnContextMenu(Value(h), nColumn, x, y);
    }
    void Copy(HNODE h) override { m_adapter.CopyToClipboard(Value(h), GetWnd().GetSafeHwnd(), true); }
    bool Key(HNODE h, unsigned nKey) override { return m_adapter.OnKey(It(h), nKey); }
    void CommitEdit(HNODE h, const std::wstring& sText, int nColumn) override
    {
        if (m_adapter.OnEndEdit(It(h), sText, nColumn))
            return;
        std::vector<std::wstring> aTexts = m_adapter.GetColumnTexts(Value(h));
        if (std::size_t(nColumn) >= aTexts.size())
            aTexts.resize(std::size_t(nColumn) + 1);
        aTexts[std::size_t(nColumn)] = sText;
        m_sigReplace(It(h), m_adapter.MakeItem(aTexts));
    }
    void CommitNewRow(const std::wstring& sText) override
    {
        std::vector<std::wstring> aTexts = m_adapter.GetColumnTexts(T{});
        if (aTexts.empty())
            aTexts.resize(1);
        aTexts[0] = sText;
        m_sigAppend(iterator(), m_adapter.MakeItem(aTexts));
    }
    void RequestErase(HNODE h) override { m_sigErase(It(h)); }
    void Expanding(HNODE h, int nMode) override { m_sigExpanding(It(h), 0, nMode); }

private:
    void OnErasing(iterator it, int nAll) { NodeErasing(it.node, nAll); }
    void OnInserted(iterator it) { NodeInserted(it.node); }
    void OnChanged(iterator it) { NodeChanged(it.node); }

    Adapter m_adapter;
    tree_type* m_pTree = nullptr;
    std::vector<boost::signals2::scoped_connection> m_connections;
};
