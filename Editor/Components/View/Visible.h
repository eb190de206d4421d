#pragma once
// The visible area of an edit view (see IVisible) and the corrector that
// keeps the same text at the top-left corner when the view buffer is laid out
// again around a fold or a settings change.

#include "Interface/Editor/IVisible.h"

#include <boost/signals2/trackable.hpp>

#include <memory>

namespace QM::Editor
{

class IViewEdit;

class CVisualOffsetCorrector : public boost::signals2::trackable
{
public:
    CVisualOffsetCorrector() = default;
    CVisualOffsetCorrector(const CVisualOffsetCorrector&) = delete;
    CVisualOffsetCorrector& operator=(const CVisualOffsetCorrector&) = delete;
    ~CVisualOffsetCorrector();

    void Init(IViewEdit* pView, IVisible* pVisible);
    void OnBeforeChange();
    void OnAfterChange();
    bool HasSavedPos() const { return m_pVisualPos != nullptr; }

    int m_nValid = QM::Base::kValidAlive;

private:
    IViewEdit* m_pView = nullptr;
    IVisible* m_pVisible = nullptr;
    // The document position of the first visible character, kept only
    // between a before- and its after-change signal.
    std::unique_ptr<CTextIterator> m_pVisualPos;
};

class CVisible : public IVisible
{
public:
    CVisible() = default;
    ~CVisible() override = default;
    CVisible(const CVisible&) = delete;
    CVisible& operator=(const CVisible&) = delete;

    // Raises CAccessViolation for a dead view.
    void Init(IViewEdit* pView);

    void SetDesiredX(const CViewTextIterator& it) override;
    void SetDesiredXValue(int x) override { m_nDesiredX = x; }
    void UpdateDesiredX() override;
    void MoveToDesiredX(CViewTextIterator& it) override;
    Win::POINT GetOffset() override { return Win::POINT{m_nOffsetX, m_nOffsetY}; }
    void SetOffset(int x, int y) override;
    Win::RECT GetTextRect() override;
    void ScrollTo(const CViewTextIterator& it, int nMode) override;
    void EnsureVisible(const CViewTextIterator& it, int nMode) override;
    void EnsureSelectionVisible(int nMode) override;
    Win::POINT TextToClient(int x, int y) override;
    Win::RECT TextRectToClient(const Win::RECT& rc) override;
    Win::POINT ClientToText(int x, int y) override;
    Win::RECT ClientRectToText(const Win::RECT& rc) override;
    Win::POINT GetCaretClientPos() override;
    CViewTextIterator GetFirstVisiblePos() override;
    CViewTextIterator GetLastVisiblePos() override;
    CViewLineIterator GetFirstVisibleLine() override;
    CViewLineIterator GetLastVisibleLine() override;
    Win::POINT GetMaxOffset() override;

    int GetDesiredX() const { return m_nDesiredX; }
    CVisualOffsetCorrector& GetCorrector() { return m_corrector; }

private:
    Win::RECT TextArea();
    Win::SIZE CharSize();
    CViewTextIterator Caret();
    void Place(const CViewTextIterator& it, int nMode, bool bAlways);

    int m_nDesiredX = 0;
    IViewEdit* m_pView = nullptr;
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
    CVisualOffsetCorrector m_corrector;
};

} // namespace QM::Editor
