// Image loading of every skin format (PNG, BMP, ICO, GIF): the decoder the
// controls use, and the picture control's GIF block walker with each frame
// cut out and decoded on its own.
#include <cstdint>
#include <cstdlib>

#include "ui/controls/CTPicture.h"
#include "ui/framework/CSurface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CSurface surface;
    if (surface.LoadData(data, size))
        surface.PremultiplyAlpha();

    CTPicture::GifLayout layout;
    if (CTPicture::WalkGif(data, size, layout)) {
        for (const CTPicture::GifLayout::Block& block : layout.frames) {
            // Every frame the walk finds lies inside the input.
            if (block.imageOffset + block.imageLength > size || block.controlOffset + block.controlLength > size ||
                block.imageOffset < layout.headerBytes)
                abort();
        }
    }

    CTPicture picture;
    picture.LoadMemory(data, size);
    return 0;
}
