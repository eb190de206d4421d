#pragma once
// For tests of any deliverable: the controller of a host text document over the editor's real
// document buffer, and a text document that has nothing else. The host's text documents come
// with their own issue; code that asks a document only for its controller runs on these.

#include "Editor/DocBufferNew.h"
#include "Interface/Editor/IController.h"
#include "Lib/testing/NullDocument.h"

#include <string>

namespace QM::Editor::Test
{

class CBufferController : public IController
{
public:
    explicit CBufferController(const std::wstring& sText) : m_buffer(sText) {}
    void Release() override {}
    IDocBuffer* GetDocBuffer() override { return &m_buffer; }
    IFontColorBuffer* GetTextBuffer() override { return &m_buffer; }
    IViewEdit* CreateViewEdit(IWnd*, QM::SDK::ICodeColapsingManager*) override { return nullptr; }
    IUndoRedo* GetUndoRedo() override { return nullptr; }
    void SetUndoFlag(int) override {}
    void SetText(const std::wstring& sText) override { m_buffer.SetText(sText); }

    CDocBufferNew m_buffer;
};

class CBufferDocument : public QM::Testing::CNullStandartDocument
{
public:
    CBufferDocument(const std::wstring& sPath, const std::wstring& sText)
        : CNullStandartDocument(sPath), m_controller(sText)
    {
    }
    IController* GetController() override { return &m_controller; }

    CDocBufferNew& Buffer() { return m_controller.m_buffer; }

    CBufferController m_controller;
};

} // namespace QM::Editor::Test
