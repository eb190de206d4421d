#pragma once
// The editor of the running host as the commands of the "&Tools" menu see it,
// with the active edit view chosen by the test: a view of SEditView, or none.

#include "Editor/Components/View/tests/ViewTestWnd.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/IApplication.h"

#include <string>

namespace QM::Editor::Test
{

// The selection of the view as document positions, "x1,y1-x2,y2", start first.
inline std::wstring SelectedDocRange(SEditView& view)
{
    SViewRange sel = view.Selection()->GetSel();
    sel.Normalize();
    const SDocRange doc = sel.GetDocRange();
    const auto a = doc.begin.GetPos();
    const auto b = doc.end.GetPos();
    return std::to_wstring(a.x) + L"," + std::to_wstring(a.y) + L"-" + std::to_wstring(b.x) + L"," +
           std::to_wstring(b.y);
}

class CActiveViewEditor : public IEditor
{
public:
    void InitComponent(QM::SDK::IApplication*) override {}
    std::wstring GetComponentName() override { return L"IEditor"; }
    IController* CreateController(const std::wstring& sText) override
    {
        return HostEditor().CreateController(sText);
    }
    // As the host answers without an active edit view.
    IViewEdit* GetActiveViewEdit() override
    {
        if (m_pView == nullptr)
            throw QM::SDK::CNoSuchActiveViewEditException();
        return m_pView;
    }
    IBookmarkManager* GetBookmarkManager() override { return HostEditor().GetBookmarkManager(); }
    IClipboard* GetClipboard() override { return HostEditor().GetClipboard(); }
    ISettings* GetSettings() override { return HostEditor().GetSettings(); }
    ICompareFilesManager* GetCompareFilesManager() override { return HostEditor().GetCompareFilesManager(); }

    IViewEdit* m_pView = nullptr;
};

} // namespace QM::Editor::Test
