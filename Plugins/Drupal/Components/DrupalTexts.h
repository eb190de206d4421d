#pragma once
// A text of the plug-in's messages as the user's language has it.

#include "Lib/pluginkit/Texts.h"

namespace Drupal
{

using QM::PluginKit::Tr;

} // namespace Drupal
