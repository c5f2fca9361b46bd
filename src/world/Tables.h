// Lookup tables built once at start-up, so that the frame loop works in
// integers only.
#pragma once

#include "state/Program.h"

void BuildTrigTables(TableSet& Tables);
void BuildSkyDistances(TableSet& Tables);
void BuildShadeDisc(TableSet& Tables);
