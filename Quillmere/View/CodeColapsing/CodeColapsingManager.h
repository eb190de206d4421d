#pragma once
// The code-folding manager of one text view. Blocks are found once the parser reports them;
// until the folding handlers exist this manager knows no blocks: nothing folds, the view
// buffer lays lines out by itself, and the ranges a reopened file wants collapsed are kept for
// the moment blocks are known.

#include "Interface/SDK/ICodeColapsingManager.h"

namespace QM::SDK
{
class IApplication;
class IStandartDocument;
} // namespace QM::SDK

class CCodeColapsingManager : public QM::SDK::ICodeColapsingManager
{
public:
    CCodeColapsingManager() = default;
    ~CCodeColapsingManager() override = default;

    // The view's window is made: the application and the document the view shows.
    void Init(QM::SDK::IApplication* pApp, QM::SDK::IStandartDocument* pDocument);

    std::wstring GetPlaceholderText(const QM::Editor::CTextIterator& pos) override;
    std::vector<QM::SDK::SFoldRange> GetCollapsedRanges() override { return {}; }
    void SetRangesToRestore(std::vector<QM::SDK::SFoldRange> aRanges) override;
    void Attach(QM::Editor::IViewEdit* pView) override { m_pView = pView; }

    const std::vector<QM::SDK::SFoldRange>& GetRangesToRestore() const { return m_aRestore; }

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    QM::SDK::IStandartDocument* m_pDocument = nullptr;
    QM::Editor::IViewEdit* m_pView = nullptr;
    std::vector<QM::SDK::SFoldRange> m_aRestore;
};
