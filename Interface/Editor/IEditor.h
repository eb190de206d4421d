#pragma once
// The editor component, found in the application's component storage under
// "IEditor".

#include "Interface/SDK/Component.h"
#include "Lib/buffer/DocText.h"
#include "Win/Liveness.h"

#include <boost/signals2/signal.hpp>

#include <string>

namespace QM::SDK
{
class IApplication;
class IContextMenu;
} // namespace QM::SDK

namespace QM::Editor
{

class IBookmarkManager;
class IClipboard;
class ICompareFilesManager;
class IController;
class ISettings;
class IViewEdit;

class IEditor : public QM::SDK::IComponent1<QM::SDK::IApplication>
{
public:
    // Fired at the end of filling the editor context menu.
    boost::signals2::signal<void(QM::SDK::IContextMenu*)> sigFillEditorCtxMenu;
    int m_nValid = 10;

    IEditor() { Win::MarkAlive(this); }
    IEditor(const IEditor&) = delete;
    IEditor& operator=(const IEditor&) = delete;

    // The controller of a document whose initial text is sText.
    virtual IController* CreateController(const std::wstring& sText) = 0;
    // The controller of a document whose text was split into lines beforehand (off the
    // user-interface thread, for a large file). An editor that takes only text gets it joined.
    virtual IController* CreateControllerOfLines(CDocLines&& lines)
    {
        std::wstring sText;
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            lines[i]->AppendText(sText);
            if (i + 1 < lines.size())
                sText += QM::Base::LineBreakText(lines[i]->m_eLineBreak, L"\n");
        }
        lines.clear();
        return CreateController(sText);
    }
    virtual IViewEdit* GetActiveViewEdit() = 0;
    virtual IBookmarkManager* GetBookmarkManager() = 0;
    virtual IClipboard* GetClipboard() = 0;
    virtual ISettings* GetSettings() = 0;
    virtual ICompareFilesManager* GetCompareFilesManager() = 0;

    ~IEditor() override
    {
        m_nValid = 100;
        Win::MarkDead(this);
    }
};

} // namespace QM::Editor

namespace QM::Base
{

// The editor is tested through the live-object table: commands kept by the host may outlive it.
inline bool IsAlive(const QM::Editor::IEditor* p)
{
    return p && Win::IsMarkedAlive(p) && p->m_nValid == 10;
}

} // namespace QM::Base
