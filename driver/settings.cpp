/*
 * Defines the one global RunSettings object named settings.
 */
#include "driver/settings.h"

// As a namespace-scope object, it is built before main runs.
RunSettings settings;
