#include "Plugins/Drupal/Components/DrupalParts.h"

namespace Drupal
{

void FillDrupalParts(SDrupalParts&)
{
    // Each feature sets its factories here as it lands; the modules bar shows an empty tree and
    // the commands of later features do nothing until then.
}

} // namespace Drupal
