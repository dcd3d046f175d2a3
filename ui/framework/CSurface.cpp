/*
 * Holds one QImage in Impl and reads images from files or memory through one bounded decoder,
 * which rejects oversized input and returns an empty image on any failure. The image's device
 * pixel ratio, 1 or 2, sets the scale. Sizes and pixel queries work in layout pixels, dividing or
 * multiplying device coordinates by Scale(). LoadFile takes the @2x variant from ScreenPath when
 * the screen needs it and stamps its ratio. The pixel edits first convert the image to ARGB32.
 */
#include "ui/framework/CSurface.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QFile>
#include <QImageReader>

#include "ui/framework/QtBridge.h"

namespace {

// Pictures of the skin are small; anything claiming more is not one of ours.
constexpr int maxSide = 8192;
// Both loaders check this before decoding: LoadFile against the file's size, LoadData against the
// buffer length.
constexpr qint64 maxFileBytes = 64 * 1024 * 1024;

QImage Decode(QIODevice& device)
{
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    // This reads only the header and can be invalid when the format gives no size, so the decoded
    // image is checked again below.
    QSize size = reader.size();
    if (size.isValid() && (size.width() > maxSide || size.height() > maxSide))
        return {};
    QImage image;
    if (!reader.read(&image) || image.isNull() || image.width() > maxSide || image.height() > maxSide)
        return {};
    // An opaque picture is kept in the window's own pixel format: painting it is
    // a copy, where a straight-alpha one is converted pixel by pixel, on Qt's
    // thread pool for a whole background, at every paint.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

} // namespace

CSurface::CSurface() : impl(std::make_unique<Impl>()) {}

CSurface::CSurface(int width, int height, Colour fill) : CSurface(width, height, fill, 1) {}

CSurface::CSurface(int width, int height, Colour fill, int scale) : impl(std::make_unique<Impl>())
{
    // Rejected dimensions or scales leave the image null, so the surface reports IsEmpty.
    if (width <= 0 || height <= 0 || scale < 1 || scale > 2)
        return;
    // For example, 100x50 at scale 2 allocates 200x100 device pixels, and Width() still returns
    // 100.
    impl->image = QImage(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
    impl->image.setDevicePixelRatio(scale);
    impl->image.fill(ToQColor(fill));
}

CSurface::CSurface(const CSurface& other) : impl(std::make_unique<Impl>(*other.impl)) {}

// Copies the other's Impl contents into this object's own Impl, so impl never changes owner.
CSurface& CSurface::operator=(const CSurface& other)
{
    *impl = *other.impl;
    return *this;
}

CSurface::CSurface(CSurface&& other) noexcept : impl(std::make_unique<Impl>())
{
    // The moved-from surface receives the fresh Impl's null image and stays usable but empty; move
    // assignment instead hands it this surface's previous image.
    std::swap(impl->image, other.impl->image);
}

CSurface& CSurface::operator=(CSurface&& other) noexcept
{
    std::swap(impl->image, other.impl->image);
    return *this;
}

CSurface::~CSurface() = default;

bool CSurface::IsEmpty() const { return impl->image.isNull(); }
int CSurface::Width() const { return impl->image.width() / Scale(); }
int CSurface::Height() const { return impl->image.height() / Scale(); }
// Any ratio above 1.5 counts as 2 and anything else as 1, matching the two scales the constructors
// allow.
int CSurface::Scale() const { return impl->image.devicePixelRatio() > 1.5 ? 2 : 1; }

int CSurface::ScreenScale()
{
    return qApp && qApp->devicePixelRatio() > 1.0 ? 2 : 1;
}

std::string CSurface::ScreenPath(const std::string& path, int& scale)
{
    scale = 1;
    if (ScreenScale() == 1)
        return path;
    const std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        dot = path.size();
    std::string doubled = path.substr(0, dot) + "@2x" + path.substr(dot);
    if (!QFile::exists(QString::fromStdString(doubled)))
        return path;
    scale = 2;
    return doubled;
}

bool CSurface::LoadFile(const std::string& path)
{
    // Cleared first, so any early return leaves the surface empty.
    impl->image = QImage();
    int scale = 1;
    QFile file(QString::fromStdString(ScreenPath(path, scale)));
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileBytes)
        return false;
    impl->image = Decode(file);
    impl->image.setDevicePixelRatio(scale);
    return !impl->image.isNull();
}

bool CSurface::LoadData(const uint8_t* data, std::size_t size)
{
    impl->image = QImage();
    if (!data || size == 0 || size > std::size_t(maxFileBytes))
        return false;
    // The bytes are not copied, so the caller's data must stay valid while Decode runs; the buffer
    // does not outlive this call.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    impl->image = Decode(buffer);
    return !impl->image.isNull();
}

void CSurface::PremultiplyAlpha()
{
    QImage& image = impl->image;
    if (image.isNull() || image.format() == QImage::Format_ARGB32_Premultiplied)
        return;
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            QRgb p = line[x];
            int a = qAlpha(p);
            // Integer division rounds down: red 200 at alpha 128 gives 25600 / 255, so 100.
            line[x] = qRgba(qRed(p) * a / 255, qGreen(p) * a / 255, qBlue(p) * a / 255, a);
        }
    }
    // This only relabels the format; the pixels were already multiplied above.
    image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
}

void CSurface::MakeTransparent(Colour colour)
{
    QImage& image = impl->image;
    if (image.isNull())
        return;
    image = image.convertToFormat(QImage::Format_ARGB32);
    // Only RGB is compared, ignoring alpha, and a match becomes 0, which is transparent black.
    const QRgb key = ToQColor(colour).rgb() & RGB_MASK;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & RGB_MASK) == key)
                line[x] = 0;
    }
}

Colour CSurface::PixelColour(int x, int y) const
{
    // Maps layout to device pixels: at scale 2, (3,4) reads device pixel (6,8).
    x *= Scale();
    y *= Scale();
    if (!impl->image.valid(x, y))
        return 0;
    QColor c = impl->image.pixelColor(x, y);
    return Rgb(c.red(), c.green(), c.blue());
}

int CSurface::PixelAlpha(int x, int y) const
{
    x *= Scale();
    y *= Scale();
    return impl->image.valid(x, y) ? qAlpha(impl->image.pixel(x, y)) : 0;
}

int CSurface::CountColour(const CRect& area, Colour colour) const
{
    int count = 0;
    for (int y = area.y; y < area.Bottom(); ++y)
        for (int x = area.x; x < area.Right(); ++x)
            if (x >= 0 && y >= 0 && x < Width() && y < Height() && PixelColour(x, y) == colour)
                ++count;
    return count;
}

bool CSurface::SavePng(const std::string& path) const
{
    // An empty surface returns false without writing a file.
    return !impl->image.isNull() && impl->image.save(QString::fromStdString(path), "PNG");
}
