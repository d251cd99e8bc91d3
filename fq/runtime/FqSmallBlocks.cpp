// Fq.dll's operator new and delete are its small blocks: building and painting an element makes dozens
// of blocks.
#include "common/SmallBlocksOperatorNew.h"
