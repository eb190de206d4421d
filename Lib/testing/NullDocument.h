#pragma once
// For tests: a document that answers every operation with nothing, named by a
// path. Tests derive from it and override what the code under test asks for.
// TBase is QM::SDK::IDocument, or a storage of QM::SDK::IStandartDocument for
// code that needs the editor controller of a text document.

#include "Interface/SDK/IDocument.h"

#include <string>

namespace QM::Testing
{

template <class TBase = QM::SDK::IDocument> class CNullDocument : public TBase
{
public:
    explicit CNullDocument(std::wstring sPath = std::wstring()) : m_sPath(std::move(sPath)) {}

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
    bool IsSpecialDocument() override { return false; }
    std::wstring GetTabToolTip() override { return m_sPath; }
    void SetBackground(int) override {}

protected:
    std::wstring m_sPath;
};

// A text document with nothing but its controller (which the test supplies).
class CNullStandartDocument : public CNullDocument<QM::SDK::CStorageImpl<QM::SDK::IStandartDocument>>
{
public:
    using CNullDocument::CNullDocument;

    std::wstring GetSourceAddress() override { return {}; }
    QM::Editor::IController* GetController() override { return nullptr; }
    QM::SDK::IFileType* GetFileType() override { return nullptr; }
    void SetFileType(QM::SDK::IFileType*) override {}
    QM::Encoding::IEnc* GetEncoding() override { return nullptr; }
    std::wstring GetLineBreak() override { return L"\n"; }
    std::wstring GetExtraInfo() override { return {}; }
    void SetExtraInfo(const std::wstring&) override {}
    void SetLineBreak(const std::wstring&) override {}
    void ReloadFromDisk() override {}
};

} // namespace QM::Testing
