/*
 * Gives the base graph object an empty Draw, so a plain object draws nothing.
 */
#include "graph/GraphObject.h"

void CGraphObject::Draw(CDCEx* /*pDC*/) {}
