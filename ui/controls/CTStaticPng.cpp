/*
 * Makes the static notify its parent and read as a link, once.
 */
#include "ui/controls/CTStaticPng.h"

void CTStaticPng::MakeClickable()
{
    if (clickable)
        return;
    clickable = true;
    SetNotify(true);
    SetAccessibleRole(RoleLink);
}
