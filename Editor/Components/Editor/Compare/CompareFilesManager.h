#pragma once
// File comparison of two open documents: the active document of each tab
// group. Lines outside the longest common subsequence are marked, and
// filler lines go into the two documents' views (never into the documents)
// so that common lines stand side by side. The result stays until it is
// cleared, compared anew, one of the documents closes or word wrap changes;
// edits do not update it.

#include "Interface/Editor/ICompareFilesManager.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IView;
class IStandartView;
} // namespace QM::SDK

namespace QM::Editor
{

class ISettings;
struct SLineDiff;

class CCompareFilesManager : public ICompareFilesManager
{
public:
    // Shows a message to the user (OK button); the text is translated already.
    using TShowMessage = std::function<void(const std::wstring& sText)>;
    // Navigation kinds.
    enum EGo
    {
        kNext = 0,
        kPrevious = 1,
        kFirst = 2,
        kLast = 3
    };

    CCompareFilesManager();
    ~CCompareFilesManager() override;
    CCompareFilesManager(const CCompareFilesManager&) = delete;
    CCompareFilesManager& operator=(const CCompareFilesManager&) = delete;

    // Follows the views the application makes and the word-wrap setting.
    void Init(QM::SDK::IApplication* pApp, ISettings* pSettings, TShowMessage fnShowMessage);

    // ICompareFilesManager
    int GetLineState(QM::SDK::IDocument* pDocument, const CViewLineIterator& line) override;
    std::map<int, int> GetDifferentLines(QM::SDK::IDocument* pDocument) override;
    std::pair<QM::SDK::IStandartDocument*, QM::SDK::IStandartDocument*> GetDocuments() override;

    // Compares the active documents of the two tab groups.
    void Compare();
    // Compares two documents; false (after telling the user why) when there
    // is no result.
    bool CompareDocuments(QM::SDK::IStandartDocument* pA, QM::SDK::IStandartDocument* pB);
    // Removes the result and its filler lines, and gives word wrap back when
    // the comparison switched it off.
    void Clear();
    bool IsCompared() const { return m_bCompared; }
    bool CanGo(int nKind);
    void Go(int nKind);

    void OnViewCreated(QM::SDK::IView* pView);

private:
    struct SFollowedView;

    void ClearResult();
    void RestoreWordWrap();
    void OnWordWrapChanged();
    void OnDocumentGone(QM::SDK::IDocument* pDocument);
    std::vector<QM::SDK::IStandartView*> ViewsOf(QM::SDK::IStandartDocument* pDoc) const;
    void ShowResult(const SLineDiff& diff);
    // The target line of a navigation from the active document's caret; -1 for none.
    int FindTarget(int nKind, QM::SDK::IStandartView*& pView);

    QM::SDK::IApplication* m_pApp = nullptr;
    ISettings* m_pSettings = nullptr;
    TShowMessage m_fnShowMessage;
    QM::SDK::IStandartDocument* m_pDocumentA = nullptr;
    std::map<int, int> m_differentA;
    QM::SDK::IStandartDocument* m_pDocumentB = nullptr;
    std::map<int, int> m_differentB;
    bool m_bCompared = false;
    // Word wrap was on before the comparison switched it off.
    bool m_bRestoreWrap = false;
    bool m_bSettingWrap = false;
    std::list<std::unique_ptr<SFollowedView>> m_aViews;
    boost::signals2::scoped_connection m_viewCreated;
    boost::signals2::scoped_connection m_wordWrap;
    boost::signals2::scoped_connection m_goneA;
    boost::signals2::scoped_connection m_goneB;
};

} // namespace QM::Editor
