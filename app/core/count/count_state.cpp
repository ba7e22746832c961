/*
 * Holds the one definition of each global that count_state.h declares extern.
 */
#include "app/core/count/count_state.h"

CountState g_countState;
SideReports g_sideReports;
