#pragma once
// The MySQL client's own documents: a class-library document that the host sees as an IDocument
// (ISQLDocument adds the paging of a table's rows), with a component storage that keeps nothing.
// It carries no text and is never modified; its frame is the one the host's template made for
// it, which it keeps to bring the document to the front.

#include "Interface/SDK/Component.h"
#include "Interface/SDK/IDocument.h"
#include "Win/Gui/DocView.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IChildFrame;
} // namespace QM::SDK

namespace DbDesk
{

// A result shown a page at a time: a table document's table, a query window's result.
class ISQLResultPaging
{
public:
    // Reads the rows again (a table's default query, a query window's text).
    virtual void Execute() = 0;
    virtual void StartLimit() = 0;
    virtual void PrevLimit() = 0;
    virtual void NextLimit() = 0;
    virtual void EndLimit() = 0;
    // The page's offset, its size and the rows of the whole result (negative while not known);
    // left as they are while there is no result.
    virtual void GetLimitState(std::int64_t& nOffset, int& nLimit, std::int64_t& nTotal) = 0;

protected:
    virtual ~ISQLResultPaging() = default;
};

class ISQLDocument : public QM::SDK::IDocument, public ISQLResultPaging
{
protected:
    ~ISQLDocument() override = default;
};

class CDbDeskDocument : public Win::CDocument,
                        public ISQLDocument,
                        public QM::SDK::IComponentsStorage1<ISQLDocument>
{
public:
    explicit CDbDeskDocument(QM::SDK::IApplication* pApplication);
    ~CDbDeskDocument() override;

    // The class library owns the document.
    void Release() override {}

    // IDocument
    QM::SDK::IStandartView* GetActiveView() override;
    // Brings the document's frame to the front.
    void Activate() override;
    std::wstring GetTitle() override;
    std::wstring GetPathName() override;
    void UpdateAllViews() override { Win::CDocument::UpdateAllViews(nullptr); }
    bool Close() override;
    bool IsModified() override { return false; }
    void Reserved9() override {}
    void Save() override {}
    bool WriteToFile(const std::wstring&) override { return false; }
    bool Rename(const std::wstring&) override { return true; }
    void Reserved13(int) override {}
    bool IsHiddenClosed() override { return false; }
    void HoldDocument(QM::SDK::IStandartDocument*) override {}
    bool IsDirty(int) override { return false; }
    void SetDirty(int, bool) override {}
    bool IsDelegatedSave() override { return false; }
    bool IsDirtyInHeld(int) override { return false; }
    void Reserved20(int) override {}
    void NotifyFrameCreating(QM::SDK::IChildFrame* pFrame) override;
    bool IsAuxiliary() override { return false; }
    bool IsSpecialDocument() override { return true; }
    std::wstring GetTabToolTip() override { return Win::CDocument::GetTitle(); }
    void SetBackground(int) override {}

    // ISQLDocument: nothing here (the table document pages its rows).
    void Execute() override {}
    void StartLimit() override {}
    void PrevLimit() override {}
    void NextLimit() override {}
    void EndLimit() override {}
    void GetLimitState(std::int64_t&, int&, std::int64_t&) override {}

    // The component storage keeps nothing: an added component is let go, asking for one by
    // name raises QM::Base::CNotImplementedYetError.
    void AddComponent(ComponentPtr) override {}
    void RemoveComponent(const std::wstring&) override {}
    ComponentPtr GetComponent(const std::wstring& sName) override;
    std::vector<ComponentPtr> GetComponents(const std::wstring&) override { return {}; }

    // Whether the document may close now (a question may be asked).
    virtual bool CanClose() { return true; }

    QM::SDK::IApplication* GetApplication() const { return m_pApplication; }
    QM::SDK::IChildFrame* GetFrame() const { return m_pFrame; }

protected:
    // A plain assignment: no file checks, no recent-files entry, the title kept.
    void AssignPath(const std::wstring& sPath);

    QM::SDK::IApplication* m_pApplication;
    QM::SDK::IChildFrame* m_pFrame = nullptr;
};

} // namespace DbDesk
