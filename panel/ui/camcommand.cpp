/*
 * Forwards an image command to the controller for camera 1 when a controller exists.
 */
#include "camcommand.h"

#include "globals.h"

#ifdef HAVE_VOREL_PANEL_CONTROL
#include "controller.h"
#endif

void sendImageAdjust(int cmd)
{
#include "globals.h"

#ifdef HAVE_VOREL_PANEL_CONTROL
    if (gController)
        gController->cam_img_adjust(cmd, 1);
#else
    (void)cmd;
#endif
}
