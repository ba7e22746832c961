/*
 * Defines the two process-wide objects that hold counting state and side reports.
 */
#include "app/core/count_state.h"

CountState g_countState;
SideReports g_sideReports;
