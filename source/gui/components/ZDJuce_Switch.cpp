/*
 * Sets the defaults: vertical, not continuous, and learnable.
 */
#include "ZDJuce_Switch.h"

ZDJuce_Switch::ZDJuce_Switch()
{
    vertical = true;
    continuous = false;
    learnable = true;
}
