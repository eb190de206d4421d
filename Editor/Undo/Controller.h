#pragma once
// The controller: the editor's core of one open document. It owns the
// document buffer and the undo stack and makes the edit views of the document.

#include "Editor/DocBufferNew.h"
#include "Editor/Undo/UndoRedo.h"
#include "Interface/Editor/IController.h"

#include <functional>
#include <string>

namespace QM::SDK
{
class IApplication;
} // namespace QM::SDK

namespace QM::Editor
{

class IClipboard;
class ISettings;

// What a controller needs of the editor component that made it: to be told
// when it goes, and the application it hands to the views it makes. The editor
// component implements it; it registers as a live object, so a controller can
// tell whether its editor still exists without reading freed memory.
class IControllerOwner
{
public:
    IControllerOwner() { Win::MarkAlive(this); }
    IControllerOwner(const IControllerOwner&) = delete;
    IControllerOwner& operator=(const IControllerOwner&) = delete;
    virtual ~IControllerOwner()
    {
        m_nValid = QM::Base::kValidDestroyed;
        Win::MarkDead(this);
    }

    // Unlinks the controller from the editor's list of live controllers.
    virtual void OnRemoveController(IController* pController) = 0;
    // The application the editor component was initialised with.
    virtual QM::SDK::IApplication* GetApp() = 0;
    // What every view of every document shares.
    virtual ISettings* GetSettings() = 0;
    virtual IClipboard* GetClipboard() = 0;
    // The editor context menu at a screen point.
    virtual void ShowContextMenu(Win::POINT pt) = 0;

    int m_nValid = QM::Base::kValidAlive;
};

class CController : public IController
{
public:
    // How an edit view is made: the edit view registers this once it exists, so
    // that the controller, which every document has, does not depend on it.
    using TViewEditFactory =
        std::function<IViewEdit*(CController* pController, IWnd* pWnd, QM::SDK::IApplication* pApp,
                                 QM::SDK::ICodeColapsingManager* pManager)>;
    static void SetViewEditFactory(TViewEditFactory fnFactory);

    // Raises CAccessViolation, with nothing left behind, when the editor is dead.
    CController(const std::wstring& sText, IControllerOwner* pEditor);
    CController(CDocLines&& lines, IControllerOwner* pEditor);
    CController(const CController&) = delete;
    CController& operator=(const CController&) = delete;

    // IController
    void Release() override;
    IDocBuffer* GetDocBuffer() override;
    IFontColorBuffer* GetTextBuffer() override;
    IViewEdit* CreateViewEdit(IWnd* pWnd, QM::SDK::ICodeColapsingManager* pManager) override;
    IUndoRedo* GetUndoRedo() override;
    void SetUndoFlag(int nFlag) override;
    void SetText(const std::wstring& sText) override;

    // The stack as its class, for the editor component.
    CUndoRedo& GetUndoStack() { return m_undo; }
    // The editor is going: from now on the controller never calls it back, even
    // should another object be made where the editor was.
    void OnEditorGone() { m_pEditor = nullptr; }
    // The editor that made the controller; CAccessViolation when it is gone.
    IControllerOwner* GetOwner(int nLine);

private:
    // Only Release frees a controller.
    ~CController() override;

    CDocBufferNew m_buffer;
    CUndoRedo m_undo;
    IControllerOwner* m_pEditor = nullptr;
    int m_nUndoFlag = 0;
};

} // namespace QM::Editor

namespace QM::Base
{

inline bool IsAlive(const QM::Editor::IControllerOwner* p)
{
    return p && Win::IsMarkedAlive(p) && p->m_nValid == kValidAlive;
}

} // namespace QM::Base
