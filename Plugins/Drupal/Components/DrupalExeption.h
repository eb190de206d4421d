#pragma once
// The Drupal plug-in's one error: what ends one of its operations (a site creation, a lookup in
// the menu-path index, a loader added too late). Its message is "Critical error: " and the text,
// shown as it stands. The name keeps the spelling other code and plug-ins know it by.

#include "Lib/pluginkit/PluginException.h"

namespace Drupal
{

class CDrupalExeption : public QM::PluginKit::CPluginException
{
public:
    using CPluginException::CPluginException;
};

} // namespace Drupal
