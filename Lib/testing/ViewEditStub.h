#pragma once
// For test fakes of an edit view: the operations a fake does not need,
// answered with nothing. A fake derives from this instead of IViewEdit and
// implements only what its tests reach.

#include "Interface/Editor/IViewEdit.h"

namespace QM::Testing
{

class CViewEditStub : public QM::Editor::IViewEdit
{
public:
    QM::Editor::IWnd* GetWnd() override { return nullptr; }
    QM::Editor::ITextSettings* GetTextSettings() override { return nullptr; }
    void SetCodeColapsingManager(QM::SDK::ICodeColapsingManager*) override {}
    QM::Editor::IClipboard* GetClipboard() override { return nullptr; }
    int ShowACList(const std::vector<std::shared_ptr<QM::Editor::IACItem>>&) override { return 0; }
    QM::Editor::IURBase* CreateURBase() override { return nullptr; }
    QM::Editor::IUndoRedoRecord* CreateURInsert(const QM::Editor::SViewRange&, const std::wstring&,
                                                bool) override
    {
        return nullptr;
    }
    QM::Editor::IUndoRedoRecord* CreateURDelete(const QM::Editor::SViewRange&) override { return nullptr; }
    QM::Editor::IUndoRedoRecord* CreateURBlockInsert(const QM::Editor::SViewRange&,
                                                     const std::wstring&) override
    {
        return nullptr;
    }
    int ShowContextMenu(int, int) override { return 0; }
    QM::Editor::IAutoFillManager* GetAutoFillManager() override { return nullptr; }
    void NotifyChanged() override { sigChanged(); }
    QM::Editor::CTextProcessorState* GetTextProcessorState() override { return nullptr; }
    void Refresh() override {}
    void SetDocument(QM::SDK::IDocument*) override {}
};

} // namespace QM::Testing
