// The one content producer of images: fonts first, then the HUD and title
// images, then animations.
#include "tools/content.h"
#include "tools/content_images.h"

void ContentImages(DataArchive& archive)
{
    ContentFontImages(archive);
    ContentHudImages(archive);
    ContentAnimations(archive);
}
