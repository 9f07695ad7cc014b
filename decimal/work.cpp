// The work area the four operations share; it starts zeroed.
#include "decimal/work.h"

dec_work_area dec_work;
