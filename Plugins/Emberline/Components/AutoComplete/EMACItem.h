#pragma once
// The Emberline plug-in's completion entries: a name with the plug-in's icon that, chosen,
// replaces the whole word around the caret as one undo step; and the one factory that makes
// them with that icon. User-interface thread.

#include "Lib/pluginkit/WordACItem.h"

#include <memory>
#include <string>

class CEMACItemBase : public QM::PluginKit::CWordACItem
{
public:
    CEMACItemBase(std::wstring sText, Win::HICON hIcon, QM::SDK::IApplication* pApp)
        : CWordACItem(std::move(sText), hIcon, pApp, L"EM", L"Base")
    {
    }
};

class CEMACItemFactory : public QM::PluginKit::CWordItemFactory<CEMACItemBase>
{
public:
    // Keeps the application and makes the entries' icon from the plug-in's picture 24003, white
    // as its transparent colour. Without the picture the entries have no icon.
    void Init(QM::SDK::IApplication* pApp) { CWordItemFactory::Init(pApp, L"Emberline", 24003); }
};
