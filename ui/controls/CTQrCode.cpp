/*
 * Paints a QR matrix on a white control with a whole number of pixels per module, centred, with
 * room left for the quiet zone.
 */
#include "ui/controls/CTQrCode.h"

#include <algorithm>
#include <utility>

namespace {
constexpr int quietModules = 4;
}

void CTQrCode::SetMatrix(QrMatrix value)
{
    matrix = std::move(value);
    Invalidate();
}

int CTQrCode::ModulePixels(int width, int height) const
{
    if (matrix.size <= 0)
        return 0;
    // For example 21 modules in 200 by 150 pixels: 150 / (21 + 8) = 5 pixels a module. The quiet
    // zone is only reserved, and the white fill shows it.
    return std::min(width, height) / (matrix.size + 2 * quietModules);
}

void CTQrCode::OnPaint(CPainter& painter)
{
    const CSize client = ClientSize();
    painter.FillRect({0, 0, client.width, client.height}, Rgb(255, 255, 255));
    const int module = ModulePixels(client.width, client.height);
    if (module == 0)
        return;
    const int side = matrix.size * module;
    const int left = (client.width - side) / 2;
    const int top = (client.height - side) / 2;
    for (int y = 0; y < matrix.size; ++y)
        for (int x = 0; x < matrix.size; ++x)
            if (matrix.Dark(x, y))
                painter.FillRect({left + x * module, top + y * module, module, module}, Rgb(0, 0, 0));
}
