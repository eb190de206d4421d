#pragma once
// "Move Line Up" and "Move Line Down": host commands that swap the caret's line with its
// neighbour in the active edit view.

#include "Interface/SDK/ICommand.h"

namespace QM::SDK
{
class IApplication;
}

namespace QM::Editor
{

// What the two commands share: the application, bound once the editor fills its menus.
class CMoveLineContext
{
public:
    void Bind(QM::SDK::IApplication* pApp) { m_pApp = pApp; }
    // Act on the active edit view; do nothing without one, or before Bind.
    void MoveLineUp() { Move(false); }
    void MoveLineDown() { Move(true); }

private:
    void Move(bool bDown);

    QM::SDK::IApplication* m_pApp = nullptr;
};

class CMoveLineUpCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CMoveLineUpCmd(CMoveLineContext& context) : CEmptyCmd(L"Move Line Up"), m_context(context) {}
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    std::wstring GetCommandName() override { return L"CMoveLineUpCmd"; }
    std::wstring GetCategory() override { return L"Edit"; }
    void Execute(int) override { m_context.MoveLineUp(); }

private:
    CMoveLineContext& m_context;
};

class CMoveLineDownCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CMoveLineDownCmd(CMoveLineContext& context) : CEmptyCmd(L"Move Line Down"), m_context(context) {}
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override;
    std::wstring GetCommandName() override { return L"CMoveLineDownCmd"; }
    std::wstring GetCategory() override { return L"Edit"; }
    void Execute(int) override { m_context.MoveLineDown(); }

private:
    CMoveLineContext& m_context;
};

} // namespace QM::Editor
