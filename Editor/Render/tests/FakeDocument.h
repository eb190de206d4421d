#pragma once
// A document that only has a path: the renderer asks nothing else of it.

#include "Interface/SDK/IDocument.h"

class CFakeDocument : public QM::SDK::IDocument
{
public:
    explicit CFakeDocument(std::wstring sPath) : m_sPath(std::move(sPath)) {}

    void Release() override {}
    QM::SDK::IStandartView* GetActiveView() override { return nullptr; }
    void Activate() override {}
    std::wstring GetTitle() override { return m_sPath; }
    std::wstring GetPathName() override { return m_sPath; }
    void UpdateAllViews() override {}
    bool Close() override { return true; }
    bool IsModified() override { return false; }
    void Reserved9() override {}
    void Save() override {}
    bool WriteToFile(const std::wstring&) override { return false; }
    bool Rename(const std::wstring&) override { return false; }
    void Reserved13(int) override {}
    bool IsHiddenClosed() override { return false; }
    void HoldDocument(QM::SDK::IStandartDocument*) override {}
    bool IsDirty(int) override { return false; }
    void SetDirty(int, bool) override {}
    bool IsDelegatedSave() override { return false; }
    bool IsDirtyInHeld(int) override { return false; }
    void Reserved20(int) override {}
    void NotifyFrameCreating(QM::SDK::IChildFrame*) override {}
    bool IsAuxiliary() override { return false; }
    int Reserved23() override { return 0; }
    std::wstring GetTabToolTip() override { return m_sPath; }
    void SetBackground(int) override {}

private:
    std::wstring m_sPath;
};
