#pragma once
// What the debugger's settings need of the engine's installation (the preparation that the
// debugger component owns): installing the engine, PHP's extension folder, and the file that
// holds the engine's "[QMStepper]" section.

#include "Interface/Base/Exception.h"

#include <functional>
#include <optional>
#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Stepper
{

// A failed installation step. Its message is meant for the user, so it carries no prefix of
// its own.
class CStepperPreparativeExeption : public QM::Base::CWorkError
{
public:
    CStepperPreparativeExeption(const std::wstring& sText, int nLine, const std::string& sFile)
    {
        Init(sText, nLine, sFile);
    }
    CStepperPreparativeExeption(const CStepperPreparativeExeption&) = default;
};

class IStepperPreparative
{
public:
    // Installs the engine of the chosen build; raises CStepperPreparativeExeption on failure.
    virtual void Prepare(QM::SDK::IApplication* pApp) = 0;
    // PHP's extension folder; raises CStepperPreparativeExeption when it cannot be told.
    virtual std::wstring GetExtensionDir() = 0;
    // The same, with nothing where no folder can be told, as every start finds on a machine whose
    // php.ini names none while the settings look for their PHP; other failures still raise.
    virtual std::optional<std::wstring> FindExtensionDir()
    {
        try
        {
            return GetExtensionDir();
        }
        catch (const CStepperPreparativeExeption&)
        {
            return std::nullopt;
        }
    }
    // FindExtensionDir in two halves, for a question answered off the window's thread: what the
    // settings hold is read here and now (raising as FindExtensionDir does), and the search given
    // back, which any thread may run, then finds the folder, asking the PHP program it is handed
    // (empty: none) where php.ini names none. By default the search gives FindExtensionDir's
    // answer of now, whatever it is handed.
    using TExtensionDirSearch = std::function<std::optional<std::wstring>(const std::wstring& sPhp)>;
    virtual TExtensionDirSearch ExtensionDirSearch()
    {
        return [sDir = FindExtensionDir()](const std::wstring&) { return sDir; };
    }
    // The file that holds (or will hold) the engine's section; raises
    // CStepperPreparativeExeption when it cannot be told.
    virtual std::wstring GetSectionFile() = 0;
    // Whether the last installation changed what PHP's built-in server reads when it starts, so
    // that a server of the IDE's that runs must start again; true once.
    virtual bool TakeServerRestart() { return false; }

protected:
    virtual ~IStepperPreparative() = default;
};

// The owner of the settings (the debugger component): the preparation, or null while there is none.
class IStepperPreparativeOwner
{
public:
    virtual IStepperPreparative* GetStepperPreparative() = 0;

protected:
    virtual ~IStepperPreparativeOwner() = default;
};

} // namespace QM::Stepper
