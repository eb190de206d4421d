#pragma once
// The Tortel plug-in's completion entries: a name with the plug-in's icon that, chosen, replaces
// the whole word around the caret as one undo step; and the one factory, held by the document
// hook-up, that makes them with that icon. User-interface thread.

#include "Lib/pluginkit/WordACItem.h"

#include <memory>
#include <string>

class CTortelItemBase : public QM::PluginKit::CWordACItem
{
public:
    CTortelItemBase(std::wstring sText, Win::HICON hIcon, QM::SDK::IApplication* pApp)
        : CWordACItem(std::move(sText), hIcon, pApp, L"Tortel", L"Base")
    {
    }
};

class CTortelACItemFactory : public QM::PluginKit::CWordItemFactory<CTortelItemBase>
{
public:
    // Keeps the application and makes the entries' icon from the plug-in's picture 2000, white
    // as its transparent colour. Without the picture the entries have no icon.
    void Init(QM::SDK::IApplication* pApp) { CWordItemFactory::Init(pApp, L"Tortel", 2000); }
};
