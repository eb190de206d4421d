#include "Editor/Undo/Controller.h"

#include "Interface/Base/Check.h"
#include "Logger/Logger.h"

#include <utility>

namespace QM::Editor
{

namespace
{

constexpr const char* kControllerSource = "Components/Controller/Controller";

CController::TViewEditFactory& ViewEditFactory()
{
    static CController::TViewEditFactory fnFactory;
    return fnFactory;
}

void CheckEditor(IControllerOwner* pEditor, int nLine)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pEditor), nLine, kControllerSource);
}

} // namespace

void CController::SetViewEditFactory(TViewEditFactory fnFactory)
{
    ViewEditFactory() = std::move(fnFactory);
}

CController::CController(const std::wstring& sText, IControllerOwner* pEditor)
    : m_buffer(sText), m_undo(pEditor)
{
    // A throw here unwinds the buffer and the stack made above.
    CheckEditor(pEditor, 16);
    m_pEditor = pEditor;
}

CController::CController(CDocLines&& lines, IControllerOwner* pEditor)
    : m_buffer(std::move(lines)), m_undo(pEditor)
{
    CheckEditor(pEditor, 16);
    m_pEditor = pEditor;
}

CController::~CController() = default;

void CController::Release()
{
    // Release runs from the host document's destructor, where a throw would end
    // the program: a dead editor is simply not told, and the controller goes
    // whatever the editor answers.
    QM::Log::CLogIt::Inc();
    if (QM::Base::IsAlive(m_pEditor))
    {
        try
        {
            m_pEditor->OnRemoveController(this);
        }
        catch (const QM::Base::CException& e)
        {
            QM::Log::CMessageWriter(kControllerSource, 46, e.GetMessage());
        }
    }
    else
    {
        QM::Log::CMessageWriter(kControllerSource, 46, std::string("controller released after its editor"));
    }
    delete this;
}

IDocBuffer* CController::GetDocBuffer()
{
    return &m_buffer;
}

IFontColorBuffer* CController::GetTextBuffer()
{
    return &m_buffer;
}

IViewEdit* CController::CreateViewEdit(IWnd* pWnd, QM::SDK::ICodeColapsingManager* pManager)
{
    CheckEditor(m_pEditor, 40);
    QM::SDK::IApplication* pApp = m_pEditor->GetApp();
    const TViewEditFactory& fnFactory = ViewEditFactory();
    if (!fnFactory)
        throw QM::Base::CNotImplementedYetError(40, kControllerSource);
    return fnFactory(this, pWnd, pApp, pManager);
}

IControllerOwner* CController::GetOwner(int nLine)
{
    CheckEditor(m_pEditor, nLine);
    return m_pEditor;
}

IUndoRedo* CController::GetUndoRedo()
{
    return &m_undo;
}

void CController::SetUndoFlag(int nFlag)
{
    m_nUndoFlag = nFlag;
    m_undo.SetUndoFlag(nFlag);
}

void CController::SetText(const std::wstring& sText)
{
    m_buffer.SetText(sText);
    m_undo.Reset();
}

} // namespace QM::Editor
