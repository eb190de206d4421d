#pragma once
// The changed-lines margin of a text view: a thin strip that marks lines whose text differs
// from what they held when the view opened: green when the change has been saved, yellow when
// it has not. The document buffer keeps the hashes of the texts a line is compared with, for the
// lines whose text changed since (Lib/buffer/LineHashes.h).

#include "Interface/Editor/IViewScreen.h"
#include "Lib/buffer/LineHashes.h"

#include <boost/signals2/trackable.hpp>

#include <cstdint>

#include <unordered_map>

namespace QM::Editor
{
class IViewEdit;
}
namespace QM::SDK
{
class IDocument;
class IStandartDocument;
} // namespace QM::SDK

class CLineTracker : public boost::signals2::trackable
{
public:
    CLineTracker() = default;
    CLineTracker(const CLineTracker&) = delete;
    CLineTracker& operator=(const CLineTracker&) = delete;

    // Adds the margin to the edit view and takes every line's text as its text at open.
    void Attach(QM::SDK::IStandartDocument* pDocument, QM::Editor::IViewEdit* pView);
    bool IsLineChanged(int nLine);
    bool IsLineSaved(int nLine);
    // What the margin draws for the line: 0 unchanged, 1 changed and saved, 2 changed and not
    // saved. Remembered until the text changes or is saved: the margin is drawn at every paint,
    // and a line's state costs a pass over its text (a long line of a minified page is long).
    int LineState(int nLine);
    QM::Editor::IViewEdit* GetViewEdit() const { return m_pView; }

    void OnSaved(QM::SDK::IDocument* pDocument);

private:
    void OnTextReset();
    // Takes the lines' texts as their texts at open and at the last save: every line's, or
    // only those of lines that have none yet.
    void TakeTextAtOpen(bool bEvery);
    // The hashes kept for document line nLine, with the hash of its text now into *pnNow; null
    // (nothing hashed) when its text is its text at open and at the last save.
    const QM::Editor::CLineHashes::SHashes* KeptHashes(int nLine, std::uint32_t* pnNow);

    void Forget() { m_states.clear(); }

    QM::SDK::IStandartDocument* m_pDocument = nullptr;
    QM::Editor::IViewEdit* m_pView = nullptr;
    // The states of the lines drawn since the text last changed, by the line's address.
    std::unordered_map<const void*, int> m_states;
};

class CLineTrackerViewItem : public QM::Editor::IViewScreenItem
{
public:
    explicit CLineTrackerViewItem(CLineTracker* pTracker) : m_pTracker(pTracker) {}
    ~CLineTrackerViewItem() override { m_nValid = 100; }

    void Release() override { delete this; }
    int GetWidth() override { return 1; }
    void SetScreen(QM::Editor::IViewScreen* pScreen) override { m_pScreen = pScreen; }
    void SetRect(const Win::RECT&) override {}
    void Draw(Win::CDC* pDC, const Win::RECT& rc) override;
    int OnLButtonDown(int, int, int) override { return 0; }
    void OnContextMenu(int, int) override {}
    int OnLButtonUp(int, int, int) override { return 0; }
    int OnMouseMove(int, int, int) override { return 0; }
    std::wstring GetName() override { return L"CLineTrackerViewItem"; }

private:
    CLineTracker* m_pTracker;
    QM::Editor::IViewScreen* m_pScreen = nullptr;
};
