#pragma once
// The one running program of the code-model host tests: the tests of every source of the
// program share it (two programs in one process would fight over the single-instance socket).

#include "Quillmere/tests/RunningHost.h"

namespace CodeModelHost
{
QM_RUNNING_HOST("qm_codemodel_host");
} // namespace CodeModelHost
