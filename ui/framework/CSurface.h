#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ui/framework/Geometry.h"

// An off-screen image of 32-bit pixels with alpha. Decoding never fails loudly:
// an unreadable, truncated or hostile file gives an empty surface.
class CSurface {
public:
    CSurface();
    CSurface(int width, int height, Colour fill);
    // Width x height layout pixels of `scale` x `scale` pixels each, as on a
    // screen of that device pixel ratio.
    CSurface(int width, int height, Colour fill, int scale);
    CSurface(const CSurface& other);
    CSurface& operator=(const CSurface& other);
    CSurface(CSurface&&) noexcept;
    CSurface& operator=(CSurface&&) noexcept;
    ~CSurface();

    bool IsEmpty() const;
    // In layout pixels: a picture of twice the size for a 2x screen measures
    // what its ordinary one does.
    int Width() const;
    int Height() const;
    int Scale() const;
    CSize Size() const { return {Width(), Height()}; }

    // Decodes an image file (PNG, BMP, ICO, one GIF image...) with straight alpha;
    // images without alpha are opaque. False, and empty, when it cannot. On a
    // screen of device pixel ratio above 1 it takes the file's picture at twice
    // the size, "name@2x.ext" beside it, when there is one.
    bool LoadFile(const std::string& path);
    bool LoadData(const uint8_t* data, std::size_t size);

    // Multiplies blue, green and red by alpha / 255, rounded down, and marks
    // the surface premultiplied, so it is drawn with per-pixel alpha.
    void PremultiplyAlpha();

    // Pixels of exactly `colour` become fully transparent.
    void MakeTransparent(Colour colour);

    // 2 when the screen's device pixel ratio is above 1, else 1: the scale
    // pictures are drawn at.
    static int ScreenScale();
    // The file to load for `path` on this screen and its scale: the @2x one
    // when the screen wants it and it exists, else `path` at 1.
    static std::string ScreenPath(const std::string& path, int& scale);

    // At a layout pixel (its top-left device pixel).
    Colour PixelColour(int x, int y) const;
    int PixelAlpha(int x, int y) const;
    // Pixels of `colour` (exact) in a rectangle.
    int CountColour(const CRect& area, Colour colour) const;

    bool SavePng(const std::string& path) const;

    struct Impl;
    Impl& Data() const { return *impl; }

private:
    std::unique_ptr<Impl> impl;
};
