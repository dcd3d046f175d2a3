#pragma once

#include <cstdint>
#include <vector>

#include "ui/framework/CStatic.h"

// A QR code's modules, row by row, `size` by `size`; true is dark.
struct QrMatrix {
    int size = 0;
    std::vector<bool> dark;
    bool Dark(int x, int y) const { return dark[std::size_t(y) * std::size_t(size) + std::size_t(x)]; }
};

// Draws a QR code crisp: whole pixels a module, as large as the control
// allows with the four-module quiet zone around it, centred on white.
class CTQrCode : public CStatic {
public:
    CTQrCode() { ownerPaint = true; }

    void SetMatrix(QrMatrix value);
    // Pixels a module takes in a control of `width` by `height`; 0 when the
    // code does not fit.
    int ModulePixels(int width, int height) const;

    QrMatrix matrix;

    void OnPaint(CPainter& painter) override;
};
