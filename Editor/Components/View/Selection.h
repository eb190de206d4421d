#pragma once
// One selection of an edit view in view positions, and the text processor
// that owns the view's two selections and its visible area. The selection
// keeps itself on the same document text over every edit and every new
// layout: it saves its document range before and maps it back after.

#include "Editor/Components/View/Visible.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"

#include <boost/signals2/trackable.hpp>

#include <memory>

namespace QM::Editor
{

class IViewEdit;

class CSelection : public ISelection, public boost::signals2::trackable
{
public:
    CSelection() = default;
    ~CSelection() override;
    CSelection(const CSelection&) = delete;
    CSelection& operator=(const CSelection&) = delete;

    // Raises CAccessViolation for a dead view.
    void Init(IViewEdit* pView);

    SViewRange GetSel() override;
    void SetSel(const SViewRange& range, bool bNotify) override;

    void OnBeforeTextChange();
    void OnAfterTextChange(IDocBuffer::IChangeContext* pContext);
    void OnAfterViewChange() { OnAfterTextChange(nullptr); }
    bool IsChanging() const { return m_pDocSel != nullptr; }

private:
    SViewRange& Current();
    std::wstring Describe() const;

    IViewEdit* m_pView = nullptr;
    std::unique_ptr<SViewRange> m_pSel;
    std::unique_ptr<SDocRange> m_pDocSel;
    bool m_bCreated = false;
};

class CTextProcessor : public ITextProcessor
{
public:
    CTextProcessor() = default;
    ~CTextProcessor() override;
    CTextProcessor(const CTextProcessor&) = delete;
    CTextProcessor& operator=(const CTextProcessor&) = delete;

    void Init(IViewEdit* pView);

    ISelection* GetSelection() override { return &m_selection; }
    ISelection* GetLinkSelection() override { return &m_linkSelection; }
    IVisible* GetVisible() override { return &m_visible; }
    CVisible& Visible() { return m_visible; }

    int m_nValid = QM::Base::kValidAlive;

private:
    IViewEdit* m_pView = nullptr;
    CSelection m_selection;
    CSelection m_linkSelection;
    CVisible m_visible;
};

} // namespace QM::Editor
