#pragma once
// Paints the Volt brackets without a partner in the invalid-code colours.

#include "Lib/pluginkit/template/GuestBracketValidator.h"

class CVoltCodeValidator : public QM::PluginKit::CGuestBracketValidator
{
public:
    explicit CVoltCodeValidator(QM::SDK::IApplication* pApp)
        : CGuestBracketValidator(pApp, L"Volt", L"CVoltCodeValidator")
    {
    }
};
