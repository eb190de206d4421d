#pragma once
// The caret positions the user jumped between, in every view, for "Back" and "Forward".

#include <string>
#include <vector>

namespace QM::Editor
{

// Where the history reads and puts the caret: the active view's document and selection.
class ICursorHistoryPlace
{
public:
    // The active standard view's document name (path, or title without one); empty when the
    // active view is no standard view or has no document.
    virtual std::wstring ActiveDocumentName() = 0;
    // The active edit view's selection start (anchor) as (column, view line); false without one.
    virtual bool GetSelectionStart(int& nColumn, int& nLine) = 0;
    // Makes the open document of that name active; false when none is open.
    virtual bool ActivateDocument(const std::wstring& sName) = 0;
    // An empty selection at (column, view line) in the active edit view, with notification.
    virtual bool PutCaret(int nColumn, int nLine) = 0;
    // Brings the active edit view's selection to the middle of the view.
    virtual void CentreSelection() = 0;

protected:
    virtual ~ICursorHistoryPlace() = default;
};

class CCursorHistory
{
public:
    struct SEntry
    {
        int nColumn = 0;
        int nLine = 0;
        std::wstring sDocument;
    };
    static constexpr std::size_t kMaxEntries = 100;
    // A move of fewer lines than this within one document is not worth an entry.
    static constexpr int kMinLineDistance = 10;

    // Not owned; null until the editor binds it.
    void Bind(ICursorHistoryPlace* pPlace);

    // After a selection changed in a standard view.
    void OnSelectionChanged();
    void Back();
    void Forward();

    bool CanGoBack() const { return m_nIndex != 0; }
    bool CanGoForward() const { return m_nIndex < int(m_aEntries.size()) - 1; }
    int GetIndex() const { return m_nIndex; }
    const std::vector<SEntry>& GetEntries() const { return m_aEntries; }

private:
    bool MoveTo(const SEntry& entry);
    void Step(int nDirection);

    int m_nIndex = 0;
    int m_bNavigating = 0;
    std::vector<SEntry> m_aEntries;
    ICursorHistoryPlace* m_pPlace = nullptr;
};

} // namespace QM::Editor
