#pragma once
// The kit's hook that gives the files a code-model run parses on its workers the menu-path
// parser, under Drupal's factory name.

#include "Lib/pluginkit/WorkerDocumentsHook.h"

namespace Drupal
{

class CWorkerDocumentsHook final : public QM::PluginKit::CWorkerDocumentsHook
{
public:
    explicit CWorkerDocumentsHook(Step fnStep)
        : QM::PluginKit::CWorkerDocumentsHook(std::move(fnStep), L"DrupalWorkerDocumentsHook")
    {
    }
};

} // namespace Drupal
