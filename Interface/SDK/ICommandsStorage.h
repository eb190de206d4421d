#pragma once
// The command storage of the main frame: every command placed in a menu, context menu or
// toolbar is registered here and receives a command identifier. Commands registered with
// their image are numbered from kFirstImageCommandId (20000) plus their index, commands of
// temporary menus (no image, no hot keys) from kFirstTemporaryCommandId (35000) plus theirs.
// Commands are never removed within a run, only withdrawn, so identifiers stay stable.
//
// Components reach the storage through IMainFrame::GetCommandsStorage. User-interface thread
// only.

#include "Interface/SDK/ICommand.h"

#include <string>
#include <vector>

namespace QM::SDK
{

class IChildFrame;

constexpr int kFirstImageCommandId = 20000;
constexpr int kFirstTemporaryCommandId = 35000;

// What a registration answers: the image index in the shared toolbar image list (-1 for
// none), the command identifier (0: not found) and the transparent colour (-1 for none).
struct SCommandRecord
{
    int m_nImage = -1;
    int m_nId = 0;
    int m_nTransparentColor = -1;
    friend bool operator==(const SCommandRecord&, const SCommandRecord&) = default;
};

// The work of a multi-command for one child frame.
class IMultiCommandHandler
{
public:
    virtual ~IMultiCommandHandler() = default;

    virtual void Execute(IChildFrame* pKey, int nArg) = 0;
    virtual void UpdateUI(IChildFrame* pKey, Win::CCmdUI* pCmdUI) = 0;
    // Must equal the command name of the multi-command it is added to.
    virtual std::wstring GetCommandName() = 0;
    // The handler's child frame is being destroyed; the multi-command forgets the handler.
    virtual void Detach() = 0;
};

// AddHandler with a handler whose command name differs from the multi-command's. No data.
class CNoMatchCommandClassException
{
};

// One command identifier whose work is done by a handler per child frame, so that one menu
// entry acts on whichever document frame is active.
class IMultiCommandManager
{
public:
    // Keeps the earlier handler when the key already has one. The handler is not owned.
    // CNoMatchCommandClassException when the command names differ (nothing is stored).
    virtual void AddHandler(IChildFrame* pKey, IMultiCommandHandler* pHandler) = 0;

protected:
    virtual ~IMultiCommandManager() = default;
};

// Carries the validity word, so that menus and toolbars can check the storage they were given.
class ICommandsStorage : public QM::Base::IBase
{
public:
    // CreateMultiCommand with an identifier that is already taken. No data.
    class CIdAlreadyExistsException
    {
    };

    // The first image command, in index order, whose caption equals the text exactly; null
    // when none does. Temporary commands are not searched.
    virtual ICommand* FindCommand(const std::wstring& sCaption) = 0;
    // The image commands in index order (the storage keeps them).
    virtual std::vector<ICommand*> GetCommands() = 0;
    // Registers a command with its image and hot keys; the storage owns it from now on. When
    // an equal command (same command name, caption and owner frame) is registered already,
    // the passed one is released and pCmd points to the registered one. nReserved is unused.
    virtual SCommandRecord AddCommand(ICommand*& pCmd, int nReserved) = 0;
    // Releases every temporary command; their numbering starts again.
    virtual void ReleaseAll() = 0;
    // Registers a temporary command: no image, no hot keys, no equality check.
    virtual SCommandRecord AddCommandNoImage(ICommand*& pCmd) = 0;
    // A multi-command under the identifier, owned by the storage; CIdAlreadyExistsException
    // when the identifier is taken.
    virtual IMultiCommandManager* CreateMultiCommand(const std::vector<SHotKey>& vHotKeys,
                                                     const std::wstring& sCaption, Win::HICON hIcon,
                                                     Win::CBitmap* pBitmap, int nCommandId,
                                                     const std::wstring& sCommandName) = 0;

protected:
    ~ICommandsStorage() override = default;
};

} // namespace QM::SDK
